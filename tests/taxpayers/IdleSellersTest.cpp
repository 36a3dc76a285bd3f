#include "taxpayers/IdleSellers.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridModel.h"
#include "taxpayers/TForm_xxbdc_3no.h"
#include "tests/support/AnotherConsole.h"
#include "tests/taxpayers/RealEstateDialogTest.h"

#include <QDateEdit>
#include <QTableView>

namespace {

using platform::DbSession;

// The fixture's developer last invoiced on 20 May 2014; the second developer never did. The
// developer gets a second normal "361" grant and a cancelled one of another kind.
class IdleSellersTest : public testing_support::RealEstateDialogTest
{
protected:
    void SetUp() override
    {
        RealEstateDialogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addGrant(QStringLiteral("RD-2"), QStringLiteral("361"), QStringLiteral("01"));
        addGrant(QStringLiteral("RD-3"), QStringLiteral("400"), QStringLiteral("03"));
    }
    void addGrant(const QString &key, const QString &kind, const QString &state)
    {
        insertRow(QStringLiteral("dy_kpzg"), {{QStringLiteral("rdwdh"), key},
                                              {QStringLiteral("qy_id"), QString::fromLatin1(kDeveloper)},
                                              {QStringLiteral("fplxbm"), kind},
                                              {QStringLiteral("syzt"), state}});
    }
    // The listed taxpayer ids of the grid, in order.
    static QStringList listed(platform::ResultGrid *grid)
    {
        QStringList ids;
        for (int row = 0; row < grid->rowCount(); ++row)
            ids.append(grid->model()->rawValue(row, 0).toString());
        return ids;
    }
    QString states(const QString &taxpayer)
    {
        QStringList found;
        QSqlQuery rows = db().exec(QStringLiteral("select syzt from dy_kpzg where qy_id=:id order by rdwdh"),
                                   {{QStringLiteral("id"), taxpayer}});
        while (rows.next())
            found.append(rows.value(0).toString());
        return found.join(QLatin1Char(','));
    }
};

TEST_F(IdleSellersTest, HundredDayListIsBuiltFromTheLatestInvoice)
{
    const QString developer = QString::fromLatin1(kDeveloper);
    const QString other = QString::fromLatin1(kOtherDeveloper);
    const struct
    {
        QDate cutoff;
        QStringList expected;
    } cases[] = {
        // 100 days before 28 August is 20 May at 00:00: an invoice of that day is not after it.
        {QDate(2014, 8, 28), {developer, developer, other}},
        {QDate(2014, 8, 27), {other}},
    };
    for (const auto &c : cases) {
        taxpayers::TForm_xxbdc_3no form(*context);
        show(&form);
        EXPECT_FALSE(child<QPushButton>(&form, "bb_tk")->isEnabled());
        child<QDateEdit>(&form, "dt_sj")->setDate(c.cutoff);
        click(&form, "bsSkinButton1");
        auto *grid = child<platform::ResultGrid>(&form, "DBGridEh1");
        EXPECT_EQ(listed(grid), c.expected) << c.cutoff.toString(Qt::ISODate).toStdString();
        EXPECT_TRUE(child<QPushButton>(&form, "bb_tk")->isEnabled());
        // The latest invoice date, empty for a seller that never invoiced.
        EXPECT_TRUE(grid->model()->rawValue(grid->rowCount() - 1, 3).isNull());
        if (grid->rowCount() > 1) {
            EXPECT_EQ(DbSession::toDateTime(grid->model()->rawValue(0, 3)),
                      QDateTime(QDate(2014, 5, 20), QTime(0, 0)));
        }
        click(&form, "bb_quit");
        EXPECT_EQ(column(QStringLiteral("select count(*) from fh_3no")), QStringLiteral("0"));
    }
}

TEST_F(IdleSellersTest, StopSuspendsExactlyTheNormalGrantsOfTheUnitsLeft)
{
    // Another console's list, which this window must neither show nor empty nor suspend.
    insertRow(QStringLiteral("fh_3no"), {{QStringLiteral("id"), 100},
                                         {QStringLiteral("czy"), QStringLiteral("NQ00009")},
                                         {QStringLiteral("qy_id"), QString::fromLatin1(kWindowUnit)}});
    insertRow(QStringLiteral("dy_kpzg"), {{QStringLiteral("rdwdh"), QStringLiteral("RD-W")},
                                          {QStringLiteral("qy_id"), QString::fromLatin1(kWindowUnit)},
                                          {QStringLiteral("fplxbm"), QStringLiteral("261")},
                                          {QStringLiteral("syzt"), QStringLiteral("01")}});

    taxpayers::TForm_xxbdc_3no form(*context);
    show(&form);
    child<QDateEdit>(&form, "dt_sj")->setDate(QDate(2014, 8, 28));
    click(&form, "bsSkinButton1");
    auto *grid = child<platform::ResultGrid>(&form, "DBGridEh1");
    ASSERT_EQ(grid->rowCount(), 3);
    // Spare the second developer (the last row).
    grid->view()->setCurrentIndex(grid->view()->model()->index(2, 1));
    click(&form, "bb_notk");
    EXPECT_EQ(listed(grid), QStringList({QString::fromLatin1(kDeveloper), QString::fromLatin1(kDeveloper)}));

    click(&form, "bb_tk");
    EXPECT_EQ(prompter.last(), QStringLiteral("停开成功！"));
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_FALSE(child<QPushButton>(&form, "bb_tk")->isEnabled());
    // Every normal grant of the developer is suspended; the cancelled one (RD-3) stays cancelled.
    EXPECT_EQ(states(QString::fromLatin1(kDeveloper)), QStringLiteral("02,03,02"));
    EXPECT_EQ(states(QString::fromLatin1(kOtherDeveloper)), QStringLiteral("01"));
    EXPECT_EQ(states(QString::fromLatin1(kWindowUnit)), QStringLiteral("01"));

    click(&form, "bb_quit");
    EXPECT_EQ(column(QStringLiteral("select czy from fh_3no")), QStringLiteral("NQ00009"));
}

// Another console lists its work list at the same moment and holds its save open: both lists
// are kept whole, each row under a number of its own that the database gave it.
TEST_F(IdleSellersTest, AnotherConsoleListingAtTheSameTimeKeepsBothLists)
{
    testing_support::AnotherConsole other(params());
    ASSERT_TRUE(other.hold([](DbSession &session) {
        platform::ScopedTransaction transaction(session);
        taxpayers::listIdleSellers(session, QStringLiteral("NQ00009"), QDate(2014, 8, 28));
        transaction.commit();
    })) << other.error().toStdString();

    taxpayers::TForm_xxbdc_3no form(*context);
    show(&form);
    child<QDateEdit>(&form, "dt_sj")->setDate(QDate(2014, 8, 28));
    other.commitAfter(std::chrono::milliseconds(400));
    click(&form, "bsSkinButton1");
    EXPECT_TRUE(other.finish()) << other.error().toStdString();
    EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.last().toStdString();
    EXPECT_EQ(child<platform::ResultGrid>(&form, "DBGridEh1")->rowCount(), 3);
    EXPECT_EQ(column(QStringLiteral("select count(*) from fh_3no")), QStringLiteral("6"));
    EXPECT_EQ(column(QStringLiteral("select count(distinct id) from fh_3no")), QStringLiteral("6"));
}

// A stop that fails says so with the reason, and the list stays for another try.
TEST_F(IdleSellersTest, AFailedStopSaysWhy)
{
    taxpayers::TForm_xxbdc_3no form(*context);
    show(&form);
    child<QDateEdit>(&form, "dt_sj")->setDate(QDate(2014, 8, 28));
    click(&form, "bsSkinButton1");
    db().exec(QStringLiteral("alter table dy_kpzg rename to dy_kpzg_away"));
    click(&form, "bb_tk");
    db().exec(QStringLiteral("alter table dy_kpzg_away rename to dy_kpzg"));
    EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("停开失败！\n"))) << prompter.last().toStdString();
    EXPECT_GT(prompter.last().size(), QStringLiteral("停开失败！\n").size());
    EXPECT_EQ(child<platform::ResultGrid>(&form, "DBGridEh1")->rowCount(), 3);
    EXPECT_TRUE(child<QPushButton>(&form, "bb_tk")->isEnabled());
    EXPECT_EQ(states(QString::fromLatin1(kDeveloper)), QStringLiteral("01,03,01"));
}

} // namespace
