/*
 * Runs the list and detail queries for invoices and projects against seeded rows and compares what
 * comes back. In the two list tests each case starts from a March 2014 filter, changes it through
 * a small function and names the rows expected. The helper listed() executes the built query with
 * its binds and gathers one column. Results are compared in sequence, so a wrong sort order fails
 * a case just as a wrong condition does.
 */
#include "invoices/ProjectQueries.h"
#include "tests/invoices/ProjectQueryFixture.h"

#include <QSqlQuery>

#include <functional>

namespace {

using namespace project_queries;
using invoices::ProjectListFilter;
using invoices::WindowInvoiceFilter;

class ProjectQueriesTest : public ProjectQueryTest
{
protected:
    // The values of `column` over the rows of the statement, in the list's order.
    QStringList listed(const platform::QueryBuilder &query, const QString &order, int column)
    {
        // The sort order is handed over separately from the conditions, and the values travel as
        // binds. `column` is the position in the select list, counted from 0, so adding a column
        // in front of it shifts what the callers read. A null comes out as an empty string.
        QSqlQuery rows = db().exec(query.statement(order), query.binds());
        QStringList values;
        while (rows.next())
            values.append(rows.value(column).toString());
        return values;
    }
};

TEST_F(ProjectQueriesTest, WindowInvoiceListNarrowsByItsConditions)
{
    struct Case
    {
        const char *what;
        std::function<void(WindowInvoiceFilter &)> change;
        QStringList numbers;
    };
    // The expected order is not that of the invoice numbers: 00000003 stands between the other
    // two. In the four-part conditions the first pair is the fuzzy choice with its text and the
    // second the exact one. A condition narrows the list only when it is both chosen (not -1) and
    // filled in, as the last two cases show.
    const Case cases[] = {
        {"the window unit's invoices of March, up to 23:59:59.999",
         [](auto &) {},
         {"00000001", "00000003", "00000002"}},
        {"valid only", [](auto &f) { f.status = 1; }, {"00000001", "00000002"}},
        {"voided only", [](auto &f) { f.status = 2; }, {"00000003"}},
        {"one operator", [](auto &f) { f.operatorName = u("李四"); }, {"00000002"}},
        {"payer contains",
         [](auto &f) {
             f.conditions.fuzzyIndex = 0;
             f.conditions.fuzzyText = u("丙");
         },
         {"00000001", "00000003", "00000002"}},
        {"project name contains nothing listed",
         [](auto &f) {
             f.conditions.fuzzyIndex = 1;
             f.conditions.fuzzyText = u("滨江");
         },
         {}},
        {"invoice number",
         [](auto &f) {
             f.conditions = {-1, {}, 0, QStringLiteral("00000003")};
         },
         {"00000003"}},
        {"exact condition chosen but left empty",
         [](auto &f) {
             f.conditions = {-1, {}, 1, {}};
         },
         {"00000001", "00000003", "00000002"}},
        {"fuzzy text without a chosen condition",
         [](auto &f) {
             f.conditions = {-1, u("丙"), -1, {}};
         },
         {"00000001", "00000003", "00000002"}},
    };
    for (const Case &c : cases) {
        // A new filter for each case keeps one case's change out of the next.
        WindowInvoiceFilter filter;
        filter.from = QDate(2014, 3, 1);
        filter.to = QDate(2014, 3, 31);
        filter.windowUnit = kWindowUnit;
        c.change(filter);
        EXPECT_EQ(listed(invoices::windowInvoiceQuery(filter), invoices::windowInvoiceOrder(), 2), c.numbers)
            << c.what;
    }
    EXPECT_EQ(invoices::windowOperatorNames(db(), kWindowUnit), (QStringList{u("张三"), u("李四")}));
}

TEST_F(ProjectQueriesTest, ProjectAndFinalAccountsListsNarrowByTheirConditions)
{
    struct Case
    {
        const char *what;
        // Gets the office list as well, because the jurisdiction is passed to the queries beside
        // the filter and is not part of it.
        std::function<void(ProjectListFilter &, shell::OfficeList &)> change;
        QStringList projects;
        QStringList accounts;
    };
    // Both lists are checked with the same filter, and the final accounts expected are fewer.
    // Extending the range to 1 April adds P003 and P004 to the projects but only P003 to the
    // accounts.
    const Case cases[] = {
        {"March up to 23:59:50.999, both offices", [](auto &, auto &) {}, {"P001", "P002"}, {"P002"}},
        {"to April",
         [](auto &f, auto &) { f.to = QDate(2014, 4, 1); },
         {"P001", "P002", "P003", "P004"},
         {"P002", "P003"}},
        {"query jurisdiction of the first office",
         [](auto &, auto &o) { o = shell::OfficeList({kOffice1}); },
         {"P001"},
         {}},
        {"one office by name",
         [](auto &f, auto &) {
             f.allOffices = false;
             f.officeName = u("二分局");
         },
         {"P002"},
         {"P002"}},
        {"origin: at the tax office", [](auto &f, auto &) { f.origin = 2; }, {"P001"}, {"P002"}},
        {"origin: by the taxpayer", [](auto &f, auto &) { f.origin = 1; }, {"P002"}, {"P002"}},
        {"unit name contains",
         [](auto &f, auto &) {
             // April is included so that the name has several matches to find. Within March it
             // would leave P001 alone and no final accounts at all.
             f.to = QDate(2014, 4, 1);
             f.conditions.fuzzyIndex = 1;
             f.conditions.fuzzyText = u("甲");
         },
         {"P001", "P003", "P004"},
         {"P003"}},
        {"owner contains",
         [](auto &f, auto &) {
             f.conditions.fuzzyIndex = 2;
             f.conditions.fuzzyText = u("丁");
         },
         {"P002"},
         {"P002"}},
        {"taxpayer id",
         [](auto &f, auto &) {
             f.conditions = {-1, {}, 0, kTaxpayer1};
         },
         {"P001"},
         {}},
        {"project code",
         [](auto &f, auto &) {
             f.conditions = {-1, {}, 1, QStringLiteral("P002")};
         },
         {"P002"},
         {"P002"}},
        {"a quote stays a value",
         [](auto &f, auto &) {
             // Pasted into the statement, this text would close the literal and make the condition
             // true for every row. As a bound value it is searched for as it stands and matches
             // nothing.
             f.conditions = {0, QStringLiteral("' or '1'='1"), -1, {}};
         },
         {},
         {}},
    };
    for (const Case &c : cases) {
        ProjectListFilter filter;
        filter.from = QDate(2014, 3, 1);
        filter.to = QDate(2014, 3, 31);
        shell::OfficeList offices({kOffice1, kOffice2});
        c.change(filter, offices);
        EXPECT_EQ(listed(invoices::projectListQuery(filter, offices), invoices::projectListOrder(), 2),
                  c.projects)
            << c.what;
        // The final-accounts expectations are written without a restriction by origin. With origin
        // 2 the project list gives P001, yet P002 is expected here, so the choice is taken back
        // first.
        filter.origin = 0;
        EXPECT_EQ(listed(invoices::finalAccountsQuery(filter, offices), invoices::finalAccountsOrder(), 2),
                  c.accounts)
            << c.what;
    }
}

TEST_F(ProjectQueriesTest, ProjectDetailShowsProjectsWithAndWithoutAKind)
{
    const auto entered = invoices::findProjectDetail(db(), kTaxpayer1, QStringLiteral("P001"));
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->name, u("阳光大厦"));
    // A project without a kind must still be found, with the kind left empty; a query that
    // insisted on a matching kind would lose it.
    EXPECT_TRUE(entered->kind.isEmpty());
    EXPECT_TRUE(entered->generalContractor);
    EXPECT_FALSE(entered->subContractor);
    const auto classed = invoices::findProjectDetail(db(), kTaxpayer2, QStringLiteral("P002"));
    ASSERT_TRUE(classed);
    EXPECT_EQ(classed->kind, u("住宅"));
    EXPECT_EQ(classed->budget, QStringLiteral("8000.5"));
    // P001 exists, but under the other taxpayer: number and code have to match together.
    EXPECT_FALSE(invoices::findProjectDetail(db(), kTaxpayer2, QStringLiteral("P001")));
    EXPECT_EQ(invoices::enabledProjectKinds(db()), (QStringList{u("住宅"), u("厂房")}));

    // Every line of every invoice of the project, valid and voided, with its issuer.
    const platform::QueryBuilder lines =
        invoices::projectInvoiceLinesQuery(kTaxpayer1, QStringLiteral("P001"));
    QStringList items = listed(lines, invoices::projectInvoiceLinesOrder(), 3);
    // Here the content counts and not the sequence, so both lists are sorted the same way before
    // they are compared.
    items.sort();
    QStringList expected{u("主体工程"), u("土方工程"), u("零星工程"), u("装修工程"), u("四月工程款")};
    expected.sort();
    EXPECT_EQ(items, expected);
    // Column 6 holds the issuer, which for this project's single line is the taxpayer itself.
    EXPECT_EQ(listed(invoices::projectInvoiceLinesQuery(kTaxpayer2, QStringLiteral("P002")),
                     invoices::projectInvoiceLinesOrder(), 6),
              QStringList{kTaxpayer2});
}

} // namespace
