/*
 * Drives the comparison register dialog over five booked rows of the current month, spread over
 * four taxpayers and two offices. `prepare()` books the rows and sets the login's offices; the
 * tests then set the filters, press the find button and read the list back from the grid's view
 * model. The sign of `jg` decides which radio button lists a row, and the office decides whether
 * it survives the picker. The second test carries the filtered list on into a PDF and checks its
 * text, so the search has to come before the print.
 */
#include "platform/grid/ResultGrid.h"
#include "platform/report/ReportPreview.h"
#include "taxpayers/ComparisonKinds.h"
#include "taxpayers/TForm_sjbd_swjg.h"
#include "taxpayers/TForm_sjbdqc.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/WindowChecks.h"
#include "tests/taxpayers/GrantTestData.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// The ids ascend in the order the grid is expected to list them, and their last digits differ, so
// the short code 2 can stand for `kOver` alone.
const QString kUnder = QStringLiteral("141000000000001");
const QString kOver = QStringLiteral("141000000000002");
const QString kEven = QStringLiteral("141000000000003");
const QString kElsewhere = QStringLiteral("141000000000004");
// Read once for the whole run, so the year and month written to the booked rows agree. The tests
// set no month in the form.
const QDate kToday = QDate::currentDate();

class ComparisonRegisterTest : public testing_support::TaxpayerDialogTest<taxpayers::TForm_sjbdqc>
{
protected:
    void prepare() override
    {
        context->login().taxUnitCode = QStringLiteral("1410");
        context->login().queryOffices = shell::OfficeList({kOwnOffice, kOtherOffice});
        context->login().operateOffices = shell::OfficeList({kOwnOffice});
        // The operator's record names just the own office, although the login above lists both for
        // queries. The picker test depends on that difference: five rows before the picker, four
        // after.
        db().exec(QStringLiteral("update dy_czy set cxswjg=:c where czybm=:b"),
                  {{QStringLiteral("c"), kOwnOffice + QLatin1Char(',')}, {QStringLiteral("b"), kOperator}});
        addUnit(kUnder, QStringLiteral("甲公司"), kOwnOffice);
        addUnit(kOver, QStringLiteral("乙公司"), kOwnOffice);
        addUnit(kEven, QStringLiteral("丙公司"), kOwnOffice);
        addUnit(kElsewhere, QStringLiteral("丁公司"), kOtherOffice);
        // Signs matter here: the negative rows appear under `rb_1`, the positive one under `rb_2`,
        // and the zero of `kEven` under `rb_3` alone. `kUnder` has two kinds, so the kind filter
        // can split one taxpayer.
        const struct
        {
            QString id;
            const char *kind;
            double jg;
        } rows[] = {{kUnder, "261", -500},
                    {kUnder, "400", -20},
                    {kOver, "261", 100},
                    {kEven, "261", 0},
                    {kElsewhere, "261", -50}};
        // The rows share the document number BD1, so the running number 1 to 5 is what tells them
        // apart.
        int line = 0;
        for (const auto &r : rows)
            insertRow(QStringLiteral("fp_kpsjbdmx"),
                      {{QStringLiteral("wdh"), QStringLiteral("BD1")},
                       {QStringLiteral("wdxh"), ++line},
                       {QStringLiteral("qy_id"), r.id},
                       {QStringLiteral("nd"), QString::number(kToday.year())},
                       {QStringLiteral("yf"), taxpayers::twoDigitMonth(kToday.month())},
                       {QStringLiteral("kpje"), 100000.5},
                       {QStringLiteral("sbje"), 2500},
                       {QStringLiteral("sbyye"), 50000},
                       {QStringLiteral("djje"), 0},
                       {QStringLiteral("fplxbm"), QString::fromLatin1(r.kind)},
                       {QStringLiteral("sl"), 0.03},
                       {QStringLiteral("jg"), r.jg}});
    }

    // Joins the displayed texts of columns 0 and 5, the taxpayer and the invoice kind, so a row
    // compares as one string and the order is checked too.
    QStringList listed()
    {
        QStringList ids;
        QAbstractItemModel *model = control<platform::ResultGrid>("DBGridEh_qc")->view()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            ids << model->index(r, 0).data().toString() + QLatin1Char('/') +
                       model->index(r, 5).data().toString();
        return ids;
    }
    // Types with key clicks so the form sees the edit as it does the operator's. An empty text
    // still clears the field and runs the search.
    void typeId(const QString &text)
    {
        QLineEdit *id = edit("ed_qyid");
        id->setFocus();
        id->clear();
        QTest::keyClicks(id, text);
        QTest::mouseClick(button("sb_find"), Qt::LeftButton);
    }
};

// Each filter narrows the booked rows of the month; rows are ordered by taxpayer.
TEST_F(ComparisonRegisterTest, ListsTheBookedRowsOfTheMonthByFilter)
{
    EXPECT_FALSE(button("sb_print")->isEnabled());
    EXPECT_TRUE(control<QRadioButton>("rb_3")->isChecked());
    const QString c = QStringLiteral("/建筑安装业窗口发票");
    const QString s = QStringLiteral("/社会服务业发票");
    const struct
    {
        const char *radio;
        QString kind;
        QString id;
        QStringList expected;
    } cases[] = {
        {"rb_3", QString(), QString(), {kUnder + c, kUnder + s, kOver + c, kEven + c, kElsewhere + c}},
        {"rb_1", QString(), QString(), {kUnder + c, kUnder + s, kElsewhere + c}},
        {"rb_2", QString(), QString(), {kOver + c}},
        {"rb_3", QStringLiteral("社会服务业发票"), QString(), {kUnder + s}},
        // A short code is completed and, once its name is shown, narrows to that taxpayer.
        {"rb_3", QString(), QStringLiteral("2"), {kOver + c}},
        // A full id is not looked up, so the name stays empty and every taxpayer is listed.
        {"rb_2", QString(), kUnder, {kOver + c}},
    };
    // Each pass sets the radio button, the kind and the id afresh, so no case inherits a filter
    // from the one before.
    for (const auto &t : cases) {
        SCOPED_TRACE(t.radio + (QLatin1Char(' ') + t.kind + QLatin1Char(' ') + t.id).toStdString());
        control<QRadioButton>(t.radio)->setChecked(true);
        auto *kinds = control<QComboBox>("cbb_fplx");
        kinds->setCurrentIndex(kinds->findText(t.kind));
        typeId(t.id);
        EXPECT_EQ(listed(), t.expected);
        EXPECT_EQ(button("sb_print")->isEnabled(), !t.expected.isEmpty());
    }
    typeId(QStringLiteral("2"));
    EXPECT_EQ(edit("ed_qyid")->text(), kOver);
    EXPECT_EQ(edit("ed_qymc")->text(), QStringLiteral("乙公司"));
}

// Confirming the office picker unchanged narrows the list to the operator's query offices; the
// printout shows what the grid lists.
TEST_F(ComparisonRegisterTest, OfficePickerNarrowsAndThePrintoutShowsTheList)
{
    button("sb_find")->click();
    ASSERT_EQ(listed().size(), 5);

    // Queued before the click because the picker is modal: `click()` does not return until it
    // closes, and the timer fires inside the picker's own event loop.
    QTimer::singleShot(0, [] {
        auto *picker = qobject_cast<taxpayers::TForm_sjbd_swjg *>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        picker->findChild<QPushButton *>(QStringLiteral("sb_close"))->click();
    });
    button("sb_swjg")->click();
    button("sb_find")->click();
    EXPECT_EQ(listed().size(), 4);
    EXPECT_FALSE(listed().join(QLatin1Char(',')).contains(kElsewhere));

    testing_support::installTemplate(installationDir(), QStringLiteral("report_sjbd_qc.rls"));
    // With `rb_1` the list keeps the two rows of 甲公司 (-500 and -20) and drops the +100 of 乙公司,
    // whose absence from the printout is checked below.
    control<QRadioButton>("rb_1")->setChecked(true);
    button("sb_find")->click();
    button("sb_print")->click();
    auto *preview = testing_support::openedPreview(form);
    ASSERT_NE(preview, nullptr);
    const QString pdf = QDir(installationDir()).filePath(QStringLiteral("sjbd_qc.pdf"));
    QString error;
    ASSERT_TRUE(preview->exportPdf(pdf, &error)) << error.toStdString();
    const QString text = report_test::pdfText(pdf);
    for (const char *expected : {"开票申报数据比对清册", "甲公司", "141000000000001", "申报情况", "-500"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("乙公司")));
    preview->close();
}

} // namespace
