/*
 * Drives the verification dialog through its widgets and reads the outcome from the database. A
 * test adds invoices for a taxpayer, looks it up with query(), creates a month's batch with
 * generate(), and picks and submits it with selectBatch() and submit(); rows() and batchFlag()
 * then show what was stored. Months are counted back from today, so the data moves with the
 * calendar, and one running number supplies the invoices of all taxpayers.
 */
#pragma once

#include "invoices/TForm_fpby.h"
#include "platform/grid/ResultGrid.h"
#include "shell/CommonRoutines.h"
#include "tests/support/RealClicks.h"
#include "tests/taxpayers/TaxpayerTestSupport.h"

#include <QComboBox>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTreeWidget>

namespace testing_support {

// The detail verification dialog over a taxpayer of the operator's office that issues
// construction invoices and holds a usage approval of them (paper kind 000261, tax item 0201).
class DetailVerificationTest : public TaxpayerDialogTest<invoices::TForm_fpby>
{
protected:
    static inline const QString kTaxpayer = QStringLiteral("141010100000011");
    static inline const QString kCode = QStringLiteral("141011420001");
    static inline const QString kConstruction = QStringLiteral("建筑安装业窗口发票");

    void prepare() override
    {
        insertRow(QStringLiteral("dy_sm"), {{QStringLiteral("smbm"), QStringLiteral("0201")},
                                            {QStringLiteral("smmc"), QStringLiteral("建筑业")}});
        addTaxpayer(kTaxpayer, QStringLiteral("甲建筑公司"));
    }

    // A registered taxpayer that may issue construction invoices, with its usage approval.
    void addTaxpayer(const QString &id, const QString &name, bool approved = true)
    {
        addUnit(id, name, kOwnOffice);
        addKind(id, "261");
        if (approved)
            approve(id);
    }
    void addKind(const QString &id, const char *kind)
    {
        // The key joins id and kind, so one taxpayer can hold several kinds, but adding the same
        // kind twice repeats the key.
        insertRow(QStringLiteral("dy_kpzg"), {{QStringLiteral("rdwdh"), id + QLatin1String(kind)},
                                              {QStringLiteral("qy_id"), id},
                                              {QStringLiteral("fplxbm"), QString::fromLatin1(kind)},
                                              {QStringLiteral("syzt"), QStringLiteral("01")}});
    }
    void approve(const QString &id)
    {
        // The key is "HD" and the id, which gives room for one approval per taxpayer.
        insertRow(QStringLiteral("dy_yphd"), {{QStringLiteral("wdh_yphd"), QStringLiteral("HD") + id},
                                              {QStringLiteral("qy_id"), id},
                                              {QStringLiteral("zgfpbm"), QStringLiteral("000261")},
                                              {QStringLiteral("fplxbm"), QStringLiteral("261")},
                                              {QStringLiteral("szbm"), QStringLiteral("02")},
                                              {QStringLiteral("smbm"), QStringLiteral("0201")}});
    }

    // Adds an invoice with the next number of the code; returns the number. `state` is fpztbj
    // ("01" valid, "02" voided), `verified` cjbj.
    QString invoice(const QString &id, const QDateTime &issued, double amount, const char *state = "01",
                    const char *redLetter = "", const char *kind = "261", const char *verified = "01",
                    const QString &remark = QString())
    {
        ++m_invoiceNo;
        // The first invoice is FP1 with number "00000001". The counter is shared by all taxpayers
        // and kinds, so no number repeats under the one invoice code.
        const QString number = QStringLiteral("%1").arg(m_invoiceNo, 8, 10, QLatin1Char('0'));
        insertRow(QStringLiteral("fp_fptkzb"),
                  {{QStringLiteral("kpwdh"), QStringLiteral("FP%1").arg(m_invoiceNo)},
                   {QStringLiteral("qy_id"), id},
                   {QStringLiteral("kprq"), platform::DbSession::dateTimeValue(issued)},
                   {QStringLiteral("fplxbm"), QString::fromLatin1(kind)},
                   {QStringLiteral("fpdm"), kCode},
                   {QStringLiteral("fphm"), number},
                   {QStringLiteral("kpje"), amount},
                   {QStringLiteral("fpztbj"), QString::fromLatin1(state)},
                   {QStringLiteral("chbj"), QString::fromLatin1(redLetter)},
                   {QStringLiteral("cjbj"), QString::fromLatin1(verified)},
                   {QStringLiteral("bz1"), remark}});
        return number;
    }
    // `count` valid invoices of 100 each on the second day of the month.
    void invoices(const QString &id, const shell::YearMonth &month, int count)
    {
        // The invoices are a second apart from 09:00:00, which gives them a definite order in
        // time; QTime wraps at midnight, so up to 54000 of them keep distinct, rising times.
        for (int n = 0; n < count; ++n)
            invoice(id, QDateTime(QDate(month.year, month.month, 2), QTime(9, 0).addSecs(n)), 100);
    }

    // Looks the taxpayer up as the operator does: types the id and clicks 查询.
    void query(const QString &id)
    {
        // A failed assertion leaves only this helper, not the calling test, which goes on without
        // a lookup.
        ASSERT_TRUE(focusForRealClicks(form.get(), edit("ed_qyid")));
        edit("ed_qyid")->setText(id);
        QTest::mouseClick(button("sb_find"), Qt::LeftButton);
    }
    void generate(const shell::YearMonth &month)
    {
        // A spin box clamps a value outside its range, so the month must be one the dialog offers.
        // The click is made by code and does nothing while the button is disabled.
        control<QSpinBox>("se_year")->setValue(month.year);
        control<QSpinBox>("se_month")->setValue(month.month);
        button("sb_save")->click();
    }
    QTreeWidget *tree() { return control<QTreeWidget>("tv_byml"); }
    // The batch nodes' captions.
    QStringList batchCaptions()
    {
        QStringList out;
        // A tree without a root yields an empty list, the same as a root without batches.
        if (QTreeWidgetItem *root = tree()->topLevelItem(0)) {
            for (int i = 0; i < root->childCount(); ++i)
                out << root->child(i)->text(0);
        }
        return out;
    }
    // Selects the node of the month's batch; returns the key it carries (empty: no node).
    QString selectBatch(const shell::YearMonth &month)
    {
        // Year and two-digit month, as in "202403" for March 2024; the captions are compared with
        // it exactly.
        const QString label =
            QStringLiteral("%1%2").arg(month.year).arg(month.month, 2, 10, QLatin1Char('0'));
        QTreeWidgetItem *root = tree()->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i) {
            if (root->child(i)->text(0) == label) {
                // Makes the node current as a side effect, which submit() depends on. Without a
                // match the earlier selection stays as it was.
                tree()->setCurrentItem(root->child(i));
                return root->child(i)->data(0, Qt::UserRole).toString();
            }
        }
        return QString();
    }
    void submit(const shell::YearMonth &month)
    {
        // Stops before the click when the month has no batch, so that another selected batch isn't
        // submitted instead.
        ASSERT_FALSE(selectBatch(month).isEmpty());
        button("sb_out")->click();
    }

    // Every row of a query, its fields joined by "|" (null and empty alike).
    QStringList rows(const QString &sql, const QVariantMap &binds = {})
    {
        // The rows come in the query's own order, so a comparison of several needs an order by. A
        // row of "01", null and 3 reads "01||3".
        QSqlQuery q = db().exec(sql, binds);
        QStringList out;
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i)
                fields << q.value(i).toString();
            out << fields.join(QLatin1Char('|'));
        }
        return out;
    }
    QString batchFlag(const shell::YearMonth &month, const QString &id = kTaxpayer)
    {
        return column(QStringLiteral("select bybj from fp_fpbyzb where qy_id=:q and ssrq=:s"),
                      {{QStringLiteral("q"), id},
                       {QStringLiteral("s"),
                        QStringLiteral("%1%2").arg(month.year).arg(month.month, 2, 10, QLatin1Char('0'))}});
    }

    // Worked out once per fixture object, so a test that runs past midnight at a month's end keeps
    // the same month throughout.
    const shell::YearMonth lastMonth = shell::previousMonth(QDate::currentDate());
    shell::YearMonth monthsBack(int n) const
    {
        // Zero gives lastMonth itself. In March 2024, 2 goes from February over January to
        // December 2023; day 1 is used because it exists in every month.
        shell::YearMonth m = lastMonth;
        for (int i = 0; i < n; ++i)
            m = shell::previousMonth(QDate(m.year, m.month, 1));
        return m;
    }
    QDateTime inMonth(const shell::YearMonth &m, int day, QTime time = QTime(10, 0)) const
    {
        // The day must exist in that month: 30 in a February makes an invalid date.
        return QDateTime(QDate(m.year, m.month, day), time);
    }

    int m_invoiceNo = 0;
};

} // namespace testing_support
