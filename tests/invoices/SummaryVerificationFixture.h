/*
 * Drives the summary verification dialog with real key presses and clicks against seeded invoices
 * and batches. prepare stores the units, grants, invoices and existing batches; a test then calls
 * query to choose the taxpayer and record to enter a range, and reads the result from the batch
 * tree or straight from the tables. Invoice dates hang on the month before the current one, so the
 * data moves with the calendar. rangeLine builds the same kind of line without the dialog, for a
 * second console that records in parallel.
 */
#pragma once

#include "invoices/SummaryVerification.h"
#include "invoices/TForm_fpby_hzcy.h"
#include "platform/grid/ResultGrid.h"
#include "shell/CommonRoutines.h"
#include "tests/support/AnotherConsole.h"
#include "tests/support/GridTotals.h"
#include "tests/support/RealClicks.h"
#include "tests/taxpayers/TaxpayerTestSupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace testing_support {

// The summary verification dialog against the stand-in bus. The taxpayer issued invoices 1 to 20
// of one code in the previous month (number n on day n; number 5 voided) and 1 to 3 of another;
// it already has a detail batch of that month (one line, the other code's number 2) and a summary
// batch of today that the central system accepted.
class SummaryVerificationTest : public testing_support::TaxpayerDialogTest<invoices::TForm_fpby_hzcy>
{
protected:
    static inline const QString kTaxpayer = QStringLiteral("141010100000001");
    static inline const QString kNoApprovalTaxpayer = QStringLiteral("141010100000002");
    static inline const QString kElsewhere = QStringLiteral("141010200000003");
    static inline const QString kKindName = QStringLiteral("建筑安装业窗口发票");
    static inline const QString kCode = QStringLiteral("241010900111");
    static inline const QString kOtherCode = QStringLiteral("241010900222");

    void prepare() override
    {
        // Two units belong to the console's own office and the third to another office.
        addUnit(kTaxpayer, QStringLiteral("甲建筑公司"), kOwnOffice);
        addUnit(kNoApprovalTaxpayer, QStringLiteral("乙建筑公司"), kOwnOffice);
        addUnit(kElsewhere, QStringLiteral("丙建筑公司"), kOtherOffice);
        // All three get the grant for kind 261, so they differ in office and approval but not in
        // qualification.
        for (const QString &id : {kTaxpayer, kNoApprovalTaxpayer, kElsewhere})
            insertRow(QStringLiteral("dy_kpzg"), {{QStringLiteral("rdwdh"), QStringLiteral("RD") + id},
                                                  {QStringLiteral("qy_id"), id},
                                                  {QStringLiteral("fplxbm"), QStringLiteral("261")},
                                                  {QStringLiteral("syzt"), QStringLiteral("01")}});
        insertRow(QStringLiteral("dy_sm"), {{QStringLiteral("smbm"), QStringLiteral("0201")},
                                            {QStringLiteral("smmc"), QStringLiteral("建筑业")}});
        // Only kTaxpayer receives an approval, which ties paper kind 000261 to online kind 261 and
        // item 0201.
        insertRow(QStringLiteral("dy_yphd"), {{QStringLiteral("wdh_yphd"), QStringLiteral("HD1")},
                                              {QStringLiteral("qy_id"), kTaxpayer},
                                              {QStringLiteral("zgfpbm"), QStringLiteral("000261")},
                                              {QStringLiteral("fplxbm"), QStringLiteral("261")},
                                              {QStringLiteral("smbm"), QStringLiteral("0201")}});
        // The number is also the day of issue, and 20 exists in every month. Amounts are 1000
        // times the number except for number 3, whose 1234.5 brings in a fraction.
        for (int n = 1; n <= 20; ++n)
            invoice(kCode, n, n == 3 ? 1234.5 : 1000.0 * n, n == 5 ? "02" : "01");
        for (int n = 1; n <= 3; ++n)
            invoice(kOtherCode, n, 10.0, "01");

        const QString month =
            QStringLiteral("%1%2").arg(period.year).arg(period.month, 2, 10, QLatin1Char('0'));
        // A detail batch is labelled with the six-digit month and a summary batch with the
        // eight-digit day. The last argument is the submitted mark, 0 here and 1 for the batch
        // already sent.
        batch(QStringLiteral("BYDETAIL"), month, "0");
        // A detail line names a single invoice and has no end number or range count, unlike the
        // summary line below, which covers 1 to 10 with a count of 10.
        insertRow(QStringLiteral("fp_fpbymx"), {{QStringLiteral("wdh_byzb"), QStringLiteral("BYDETAIL")},
                                                {QStringLiteral("wdxh"), 1},
                                                {QStringLiteral("fpdm"), kOtherCode},
                                                {QStringLiteral("fphm"), QStringLiteral("00000002")},
                                                {QStringLiteral("syfs"), QStringLiteral("1")}});
        batch(QStringLiteral("BYSENT"), today(), "1");
        // The code of this line has no seeded invoices, so the sent batch does not overlap the
        // ranges the tests record.
        insertRow(QStringLiteral("fp_fpbymx"), {{QStringLiteral("wdh_byzb"), QStringLiteral("BYSENT")},
                                                {QStringLiteral("wdxh"), 1},
                                                {QStringLiteral("fpdm"), QStringLiteral("241010900999")},
                                                {QStringLiteral("fphm"), QStringLiteral("00000001")},
                                                {QStringLiteral("fpzh"), QStringLiteral("00000010")},
                                                {QStringLiteral("fpfs"), 10}});
    }

    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }
    // Pads to eight digits, so 7 becomes 00000007 and text order agrees with number order.
    static QString number(int n) { return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')); }
    // n must be a day of the previous month; a larger value gives an invalid date.
    QDate issueDay(int n) const { return QDate(period.year, period.month, n); }

    // The taxpayer's summary line of numbers `first` to `last` of the code, as the dialog records it.
    invoices::SummaryLine rangeLine(int first, int last) const
    {
        invoices::SummaryLine line;
        line.taxpayerId = kTaxpayer;
        line.kindCode = QStringLiteral("261");
        line.approval = {QStringLiteral("000261"), QStringLiteral("0201"), QStringLiteral("02")};
        line.code = kCode;
        line.firstNumber = number(first);
        line.lastNumber = number(last);
        // Both ends count, so 5 to 12 gives 8.
        line.count = QString::number(last - first + 1);
        // A fixed amount, not the sum of the invoices in the range.
        line.amount = QStringLiteral("1.00");
        // Because numbers and days coincide, the range 5 to 12 covers the 5th to the 12th.
        line.periodStart = issueDay(first);
        line.periodEnd = issueDay(last);
        return line;
    }

    // Code and number together form the document key, so each pair can be inserted once. The
    // verification flag starts at 01, and n also sets the issue day.
    void invoice(const QString &code, int n, double amount, const char *state, const char *kind = "261")
    {
        insertRow(QStringLiteral("fp_fptkzb"),
                  {{QStringLiteral("kpwdh"), code + number(n)},
                   {QStringLiteral("qy_id"), kTaxpayer},
                   {QStringLiteral("kprq"),
                    platform::DbSession::dateTimeValue(QDateTime(issueDay(n), QTime(10, 0)))},
                   {QStringLiteral("fplxbm"), QString::fromLatin1(kind)},
                   {QStringLiteral("fpdm"), code},
                   {QStringLiteral("fphm"), number(n)},
                   {QStringLiteral("kpje"), amount},
                   {QStringLiteral("fpztbj"), QString::fromLatin1(state)},
                   {QStringLiteral("cjbj"), QStringLiteral("01")}});
    }

    // Stores only the batch header; its lines are inserted separately under the same key.
    void batch(const QString &key, const QString &label, const char *submitted)
    {
        insertRow(QStringLiteral("fp_fpbyzb"), {{QStringLiteral("wdh_byzb"), key},
                                                {QStringLiteral("qy_id"), kTaxpayer},
                                                {QStringLiteral("fplxbm"), QStringLiteral("261")},
                                                {QStringLiteral("ssrq"), label},
                                                {QStringLiteral("bybj"), QString::fromLatin1(submitted)}});
    }

    // Types the taxpayer id and moves on with Enter, chooses the kind and presses the query button.
    void query(const QString &id, const QString &kindName = kKindName)
    {
        QLineEdit *qyid = edit("ed_qyid");
        // A fatal assertion in a helper leaves only the helper, so the calling test would go on
        // without a query having been made.
        ASSERT_TRUE(testing_support::focusForRealClicks(form.get(), qyid));
        qyid->clear();
        QTest::keyClicks(qyid, id);
        QTest::keyClick(qyid, Qt::Key_Return);
        auto *kinds = control<QComboBox>("cbb_fplx");
        // findText gives -1 for a name that is not in the list, and that clears the selection
        // instead of keeping the previous kind.
        kinds->setCurrentIndex(kinds->findText(kindName));
        QTest::mouseClick(button("sb_find"), Qt::LeftButton);
    }

    // Types a range into the number edits as the operator does, moving on with Enter.
    void typeRange(int first, int last)
    {
        // Start before end, with Enter after each, so the dialog sees the edits in the order an
        // operator would fill them.
        for (const auto &[name, value] : {std::pair{"ed_fpcyqh", first}, std::pair{"ed_fpcyzh", last}}) {
            QLineEdit *field = edit(name);
            field->setFocus(Qt::TabFocusReason);
            field->clear();
            // Typed without leading zeros, as 5 and not 00000005.
            QTest::keyClicks(field, QString::number(value));
            QTest::keyClick(field, Qt::Key_Return);
        }
    }

    // Expects query to have been called first, since it fills in only the range and then saves.
    void record(int first, int last)
    {
        typeRange(first, last);
        QTest::mouseClick(button("sb_save"), Qt::LeftButton);
    }

    // Null while the tree has no top-level item. listedDays allows for that, but clickBatch needs
    // the root and the child to be there.
    QTreeWidgetItem *root() { return control<QTreeWidget>("tv_byml")->topLevelItem(0); }
    // The day labels of the batches the tree lists.
    QStringList listedDays()
    {
        QStringList days;
        if (QTreeWidgetItem *top = root())
            for (int i = 0; i < top->childCount(); ++i)
                days << top->child(i)->text(0);
        return days;
    }
    void clickBatch(int index)
    {
        auto *tree = control<QTreeWidget>("tv_byml");
        QTreeWidgetItem *node = root()->child(index);
        // The item's rectangle is in viewport coordinates, so the click has to go to the viewport
        // and not to the tree widget.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    }

    QString column(const QString &sql, const QVariantMap &binds = {})
    {
        const QVariant value = db().scalar(sql, binds);
        // The marker keeps an invalid result apart from an empty string in a failed comparison.
        return value.isValid() ? value.toString() : QStringLiteral("<none>");
    }
    // The verification flags of the code's invoices 1 to 20, one character each ("1" or "2").
    QString flags(const QString &code = kCode)
    {
        // Sorting by the padded number puts invoice n at position n. After 5 to 12 are recorded
        // the text reads 11112222222211111111.
        QSqlQuery q = db().exec(QStringLiteral("select cjbj from fp_fptkzb where fpdm=:dm order by fphm"),
                                {{QStringLiteral("dm"), code}});
        QString all;
        while (q.next())
            all += q.value(0).toString().right(1);
        return all;
    }
    // Counts the lines of all batches, so it already gives 2 before a test records anything.
    int lineCount() { return db().scalar(QStringLiteral("select count(*) from fp_fpbymx")).toInt(); }

    // Fixed when the fixture is constructed, before prepare uses it, so all invoice dates of a
    // test share one month.
    const shell::YearMonth period = shell::previousMonth(QDate::currentDate());
};

} // namespace testing_support
