/*
 * Fills a database with invoice records of two tax offices and drives the query window over them,
 * so that tests can check what it lists, foots and prints. SetUp inserts the rows first, then
 * connects an application context and fills in its login by hand, with just one of the two offices
 * in the query jurisdiction. A test calls open() before using a helper that works on controls,
 * since these search the window it creates. click() returns after the grids' totals have arrived,
 * so footers can be read right after it.
 */
#pragma once

#include "invoices/TForm_fpcx_kpsj.h"
#include "platform/db/DbSession.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridModel.h"
#include "shell/AppContext.h"
#include "tests/realestate/RealEstateFixture.h"
#include "tests/support/GridTotals.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/WindowChecks.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace invoice_data {

inline QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// The real-estate developer's office and a second office outside the operator's query
// jurisdiction, with one taxpayer (kOutsider); March 2014 holds receipts, stock rolls, voids and
// surrenders of both offices, some at the edges of the month's last day. Each row's number names it.
class InvoiceDataQueryTest : public testing_support::RealEstateTest
{
protected:
    static constexpr const char *kOffice2 = "14402000000";
    static constexpr const char *kOffice2Name = "城西税务分局";
    static constexpr const char *kOutsider = "144000000000201";

    void SetUp() override
    {
        RealEstateTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // checked here before rows go to a database that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        add("dy_swjg", {{"swjgbm", kOffice2}, {"swjgmc", u(kOffice2Name)}, {"swjgjb", 3}});
        add("dy_kpdw", {{"qy_id", kOutsider}, {"dwmc", u("城西商贸有限公司")}, {"swjgbm", kOffice2}});

        // Rows 2 and 4 stand on either side of the month's end, at 31 March 23:59:55 and 1 April
        // 00:00:00. The three dated in March add up to 100 + 50 + 25 = 175 invoices; the fourth
        // would add 30.
        received("00000001", "400", kDeveloper, "00000001", "00000100", 100, at(2014, 3, 5, 10, 0));
        received("00000002", "361", kOtherDeveloper, "00000001", "00000050", 50, at(2014, 3, 31, 23, 59, 55));
        received("00000003", "361", kOutsider, "00000001", "00000025", 25, at(2014, 3, 10, 9, 0));
        received("00000004", "400", kDeveloper, "00000101", "00000130", 30, at(2014, 4, 1, 0, 0));

        // The stock count is given apart from the number range and may be lower: K2 covers 50
        // numbers with 20 left, K4 covers 10 with 5 left and K3 covers 10 with none.
        stock("K1", "400", kDeveloper, "00000001", "00000100", 100, at(2014, 3, 5, 10, 0), "00");
        stock("K2", "361", kOtherDeveloper, "00000001", "00000050", 20, at(2014, 3, 20, 9, 0), "01");
        stock("K3", "361", kDeveloper, "00000051", "00000060", 0, at(2014, 3, 21, 9, 0), "02");
        stock("K4", "361", kDeveloper, "00000061", "00000070", 5, at(2014, 3, 31, 23, 59, 55), "01");
        stock("K5", "400", kOutsider, "00000001", "00000040", 40, at(2014, 3, 6, 9, 0), "00");

        // The amounts tell which rows a total took in: 10000 + 2000 for kDeveloper and 500 for
        // kOtherDeveloper make 12500, and kOutsider's 800 would raise it to 13300.
        voided("Z1", kDeveloper, u(kDeveloperName), "361", kSaleInvoiceVoided, 10000, at(2014, 3, 1, 10, 0),
               u("退房"));
        voided("Z2", kOtherDeveloper, u("宏图置业有限公司"), "400", "00000020", 500, at(2014, 3, 15, 9, 0),
               u("填错"));
        voided("Z3", kOutsider, u("城西商贸有限公司"), "361", kSaleInvoiceVoided, 800, at(2014, 3, 16, 9, 0),
               u("重开"));
        voided("Z4", kDeveloper, u(kDeveloperName), "400", "00000021", 2000, at(2014, 3, 31, 23, 59, 55),
               u("填错"));

        surrendered("TK001", kDeveloper, "400", "344011400001", "00000101", "00000150", 50,
                    at(2014, 3, 5, 9, 0), u("停业"));
        surrendered("TK002", kOutsider, "361", "244011400009", "00000001", "00000010", 10,
                    at(2014, 3, 6, 9, 0), u("注销"));

        // Dated 1 February and issued by the outsider, so both its month and its office set it
        // apart from the March rows of the operator's office.
        addInvoice(u("KP0201"), u(kOutsider), u("400"), u("344011400009"), u("00000031"), u("01"),
                   {{u("skdwmc"), u("城西商贸有限公司")},
                    {u("fkdw"), u("钱九")},
                    {u("kprq"), platform::DbSession::dateValue(QDate(2014, 2, 1))},
                    {u("kpje"), 999.0}});

        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        // A failed connection ends SetUp here; gtest then leaves out the test body but still runs
        // TearDown.
        ASSERT_TRUE(context->connectMainDatabase());
        context->login().currentOperatorCode = u(kWindowOperator);
        context->login().currentOperatorUnit = u(kWindowUnit);
        context->login().taxUnitCode = QStringLiteral("1440");
        context->login().canQuery = true;
        // Leaving kOffice2 out of this list is what puts kOutsider's rows beyond the operator's
        // jurisdiction.
        context->login().queryOffices = shell::OfficeList({u(kOffice)});
    }
    void TearDown() override
    {
        // The window was built on the context, so it goes first. Both resets also work on null
        // pointers, which is the case when SetUp stopped early.
        window.reset();
        context.reset();
        RealEstateTest::TearDown();
    }

    static QVariant at(int y, int m, int d, int h, int min, int s = 0)
    {
        return platform::DbSession::dateTimeValue(QDateTime(QDate(y, m, d), QTime(h, min, s)));
    }
    // Column names are plain ASCII, while Chinese values come in through u(). A column named twice
    // keeps its last value, since the map replaces on insert.
    void add(const char *table, const std::initializer_list<std::pair<const char *, QVariant>> &values)
    {
        QVariantMap row;
        for (const auto &v : values)
            row.insert(QString::fromLatin1(v.first), v.second);
        insertRow(QString::fromLatin1(table), row);
    }
    void received(const char *voucher, const char *kind, const char *unit, const char *first,
                  const char *last, int count, const QVariant &when)
    {
        // The record key is the voucher with LR before it, as in LR00000001, so two rows with one
        // voucher would share a key.
        add("fp_fplr", {{"fplrwdh", QByteArray("LR") + voucher},
                        {"pzhm", voucher},
                        {"fplxbm", kind},
                        {"qy_id", unit},
                        {"fpdm", "344011400001"},
                        {"fpqh", first},
                        {"fpzh", last},
                        {"lrfs", count},
                        {"lrrq", when}});
    }
    void stock(const char *key, const char *kind, const char *unit, const char *first, const char *last,
               int inStock, const QVariant &when, const char *state)
    {
        // The key doubles as the voucher number. fpdqhm takes the first number of the range even
        // for a partly used roll: K2 has 20 of 50 left and still carries 00000001.
        add("fp_fpkc", {{"kcwdh", key},
                        {"pzhm", key},
                        {"fplxbm", kind},
                        {"qy_id", unit},
                        {"fpdm", "344011400001"},
                        {"fpqh", first},
                        {"fpzh", last},
                        {"kcfs", inStock},
                        {"lrrq", when},
                        {"fpzt", state},
                        {"fpdqhm", first}});
    }
    void voided(const char *key, const char *unit, const QString &unitName, const char *kind,
                const char *number, double amount, const QVariant &when, const QString &reason)
    {
        // Z1 refers to an invoice key KPZ1, but this helper writes the void row alone and no
        // invoice under that key.
        add("fp_fptkzf", {{"zfwdh", key},
                          {"qy_id", unit},
                          {"kpwdh", QByteArray("KP") + key},
                          {"kpdwmc", unitName},
                          {"fplxbm", kind},
                          {"fpdm", "244011400001"},
                          {"fphm", number},
                          {"zfrq", when},
                          {"kpje", amount},
                          {"zfbz", reason}});
    }
    void surrendered(const char *document, const char *unit, const char *kind, const char *code,
                     const char *first, const char *last, int count, const QVariant &when,
                     const QString &reason)
    {
        add("fp_fpjx", {{"qy_id", unit},
                        {"tkdh", document},
                        {"fplxbm", kind},
                        {"fpdm", code},
                        {"fpqh", first},
                        {"fpzh", last},
                        {"tkfs", count},
                        {"tkrq", when},
                        {"bz", reason}});
    }

    // The dialog on the offscreen platform, on the tab `tab`.
    invoices::TForm_fpcx_kpsj *open(int tab = 0)
    {
        // The new window is built before the assignment destroys the old one. Control pointers
        // taken from an earlier window dangle after a second open().
        window = std::make_unique<invoices::TForm_fpcx_kpsj>(*context);
        window->show();
        QApplication::setActiveWindow(window.get());
        control<QTabWidget>("pc_kpsj")->setCurrentIndex(tab);
        return window.get();
    }
    template <typename T> T *control(const char *name)
    {
        T *found = window->findChild<T *>(QString::fromLatin1(name));
        // Non-fatal, because gtest's ASSERT macros need a function returning void; a wrong name is
        // reported here and null goes back to the caller.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void setDates(const char *from, const char *to, const QDate &first, const QDate &last)
    {
        control<QDateEdit>(from)->setDate(first);
        control<QDateEdit>(to)->setDate(last);
    }
    void choose(const char *combo, const QString &text)
    {
        auto *c = control<QComboBox>(combo);
        const int index = c->findText(text);
        ASSERT_GE(index, 0) << combo << " " << text.toStdString();
        c->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so it is sent by hand for the handlers connected to it.
        emit c->activated(index);
    }
    void click(const char *button)
    {
        QPushButton *pressed = control<QPushButton>(button);
        QTest::mouseClick(pressed, Qt::LeftButton);
        // The grids count beside their first page; the checks read the whole result.
        for (platform::ResultGrid *grid : pressed->window()->findChildren<platform::ResultGrid *>())
            testing_support::waitForTotals(*grid);
    }
    QString printedText() { return testing_support::printedText(window.get()); }
    static QStringList shownColumn(const platform::ResultGrid *grid, int column)
    {
        return testing_support::shownColumn(grid, column);
    }
    static void doubleClickRow(platform::ResultGrid *grid, int row, int column)
    {
        testing_support::doubleClickRow(grid, row, column);
    }

    // Declared before the context that is given it, so it is destroyed after the context.
    testing_support::RecordingPrompter prompter;
    std::unique_ptr<shell::AppContext> context;
    std::unique_ptr<invoices::TForm_fpcx_kpsj> window;
};

} // namespace invoice_data
