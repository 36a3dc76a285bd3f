#include "realestate/TForm_xxbdc_plsc.h"
#include "tests/realestate/RealEstateWindowTest.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

using BatchReviewTest = realestate_windows::RealEstateWindowTest;

// The batch review shows the signing operator and the month so far, completes a short id when it is
// left, and neither lists nor writes anything: its search and save have no action.
TEST_F(BatchReviewTest, ShowsTheReviewerAndListsNothing)
{
    context->login().taxUnitCode = QStringLiteral("1440");
    open<realestate::TForm_xxbdc_plsc>();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(control<QLineEdit>("ed_czy")->text(), QStringLiteral("张三"));
    EXPECT_EQ(control<QDateEdit>("dtp_1")->date(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(control<QDateEdit>("dtp_2")->date(), today);
    EXPECT_EQ(control<QDateEdit>("dtp_pzrq")->date(), today);
    EXPECT_FALSE(control<QPushButton>("sb_apply")->isEnabled());

    auto *id = control<QLineEdit>("ed_qyid");
    id->setFocus();
    QTest::keyClicks(id, QStringLiteral("101"));
    click("sb_find");
    EXPECT_EQ(id->text(), QString::fromLatin1(kDeveloper));
    EXPECT_EQ(control<QTableWidget>("grid")->rowCount(), 0);
    EXPECT_FALSE(control<QPushButton>("sb_apply")->isEnabled());
}

} // namespace
