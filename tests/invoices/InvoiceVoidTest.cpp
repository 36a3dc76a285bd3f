/*
 * Checks looking up a window invoice and voiding it in the database: what the look-up reports,
 * which rows a void writes and what stays untouched when it is refused. The tests start from a
 * valid invoice of 1234.50 on a project with 3000.50 invoiced, and some add neighbours that must
 * not be affected. request() builds the input of a void, and snapshot() captures the tables before
 * and after, so a refusal shows as two equal lists. The last test runs a second session in its own
 * thread to have two consoles meet on one row.
 */
#include "invoices/InvoiceVoid.h"
#include "tests/invoices/WindowInvoiceTestData.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <thread>

namespace {

using invoices::VoidCandidate;
using invoices::VoidResult;
using platform::DbSession;

// Fixed so that the void's key and date are predictable: the day appears as 20150102 inside
// ZFNQ000012015010200001. It differs from the invoice's issue date, 10 March 2014, so the two
// cannot be mixed up unnoticed.
const QDate kToday(2015, 1, 2);

class InvoiceVoidTest : public testing_support::WindowInvoiceTest
{
protected:
    invoices::VoidRequest request(const QString &invoiceNumber = number(),
                                  const QString &invoiceCode = code()) const
    {
        invoices::VoidRequest r;
        r.windowUnit = windowUnit();
        r.operatorCode = operatorCode();
        r.code = invoiceCode;
        r.number = invoiceNumber;
        r.today = kToday;
        return r;
    }

    // Every row of the tables a void touches, as text, to see that nothing changed.
    QStringList snapshot()
    {
        // The queries are ordered by key, so two snapshots can be compared as lists. Two columns
        // of each row are kept, such as an invoice key and 01, so a change in another column would
        // not show.
        QStringList rows;
        for (const QString &sql : {QStringLiteral("select kpwdh,fpztbj from fp_fptkzb order by kpwdh"),
                                   QStringLiteral("select zfwdh,kpwdh from fp_fptkzf order by zfwdh"),
                                   QStringLiteral("select wdh,kpje from dy_jzazgc order by wdh"),
                                   QStringLiteral("select czybm,wdh from dy_wdh order by czybm")}) {
            QSqlQuery q = db().exec(sql);
            while (q.next())
                rows.append(q.value(0).toString() + QLatin1Char('|') + q.value(1).toString());
        }
        return rows;
    }
};

TEST_F(InvoiceVoidTest, LookUpShowsTheInvoiceOrSaysWhyNot)
{
    addInvoice(QStringLiteral("FPNQ000012014031000008"), code(), QStringLiteral("00000124"),
               QStringLiteral("02"), 10.0);
    // Kind 262 is accepted by the look-up, while voidWindowInvoice answers NotFound for it in
    // RefusedVoidsWriteNothing. The amount below one shows that 0.5 is written as .50, without a
    // leading zero.
    addInvoice(QStringLiteral("FPNQ000012014031000009"), code(), QStringLiteral("00000125"),
               QStringLiteral("01"), 0.5, QStringLiteral("262"));
    struct Case
    {
        const char *what;
        QString unit;
        QString number;
        VoidCandidate::State state;
        // Compared only when the state is Valid, so the other cases leave it empty.
        QString amountText;
    };
    const Case cases[] = {
        {"valid invoice", windowUnit(), number(), VoidCandidate::State::Valid,
         QStringLiteral("开票金额：1234.50")},
        {"another kind is found by the look-up", windowUnit(), QStringLiteral("00000125"),
         VoidCandidate::State::Valid, QStringLiteral("开票金额：.50")},
        {"voided invoice", windowUnit(), QStringLiteral("00000124"), VoidCandidate::State::Voided, QString()},
        {"another window unit", QStringLiteral("14402000000"), number(), VoidCandidate::State::NotFound,
         QString()},
        {"trailing blank typed", windowUnit(), number() + QLatin1Char(' '), VoidCandidate::State::Valid,
         QStringLiteral("开票金额：1234.50")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const VoidCandidate found = invoices::findVoidCandidate(db(), c.unit, code(), c.number);
        EXPECT_EQ(found.state, c.state);
        if (c.state == VoidCandidate::State::Valid) {
            EXPECT_EQ(invoices::voidAmountText(found.amount), c.amountText);
            // The invoices found as valid share their date and payer, so these texts stand here
            // and not in each case.
            EXPECT_EQ(invoices::voidIssueDateText(found.issueDate),
                      QStringLiteral("开票日期：2014年03月10日"));
            EXPECT_EQ(invoices::voidPayerText(found.payer), QStringLiteral("付款单位：乙房产公司"));
        }
    }
}

TEST_F(InvoiceVoidTest, VoidWritesExactlyItsRows)
{
    // A valid neighbour with the same invoice code; its status must stay 01 and its 500.0 must not
    // be taken off the project.
    addInvoice(QStringLiteral("FPNQ000012014031000008"), code(), QStringLiteral("00000124"),
               QStringLiteral("01"), 500.0);
    const VoidResult result = invoices::voidWindowInvoice(db(), request());
    ASSERT_EQ(result.outcome, VoidResult::Outcome::Voided) << result.error.toStdString();
    EXPECT_EQ(result.voidKey, QStringLiteral("ZFNQ000012015010200001"));

    EXPECT_EQ(status(invoiceKey()), QStringLiteral("02"));
    EXPECT_EQ(status(QStringLiteral("FPNQ000012014031000008")), QStringLiteral("01"));
    // 3000.5 less the voided 1234.5. Taking off the neighbour's 500.0 as well would give 1266.0.
    EXPECT_DOUBLE_EQ(projectInvoiced(), 1766.0);

    QSqlQuery rows =
        db().exec(QStringLiteral("select zfwdh,qy_id,kpwdh,kpdwmc,fkdw,fplxbm,fpdm,fphm,zfrq,zflxbm,"
                                 "kpje,czybm,zfbz from fp_fptkzf"));
    ASSERT_TRUE(rows.next());
    const QSqlRecord row = rows.record();
    EXPECT_EQ(row.value(QStringLiteral("zfwdh")).toString(), result.voidKey);
    EXPECT_EQ(row.value(QStringLiteral("qy_id")).toString(), windowUnit());
    EXPECT_EQ(row.value(QStringLiteral("kpwdh")).toString(), invoiceKey());
    EXPECT_EQ(row.value(QStringLiteral("kpdwmc")).toString(), QStringLiteral("甲建筑公司"));
    EXPECT_EQ(row.value(QStringLiteral("fkdw")).toString(), QStringLiteral("乙房产公司"));
    EXPECT_EQ(row.value(QStringLiteral("fplxbm")).toString(), QStringLiteral("261"));
    EXPECT_EQ(row.value(QStringLiteral("fpdm")).toString(), code());
    EXPECT_EQ(row.value(QStringLiteral("fphm")).toString(), number());
    EXPECT_EQ(DbSession::toDateTime(row.value(QStringLiteral("zfrq"))), QDateTime(kToday, QTime(0, 0)));
    // zflxbm is expected to be present but empty, while zfbz is null. Comparing with QString()
    // would hold for a null column too, so isNull is what tells the two apart.
    EXPECT_FALSE(row.value(QStringLiteral("zflxbm")).isNull());
    EXPECT_EQ(row.value(QStringLiteral("zflxbm")).toString(), QString());
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("kpje")).toDouble(), 1234.5);
    EXPECT_EQ(row.value(QStringLiteral("czybm")).toString(), operatorCode());
    EXPECT_TRUE(row.value(QStringLiteral("zfbz")).isNull());
    EXPECT_FALSE(rows.next());
}

TEST_F(InvoiceVoidTest, RefusedVoidsWriteNothing)
{
    addInvoice(QStringLiteral("FPNQ000012014031000008"), code(), QStringLiteral("00000124"),
               QStringLiteral("02"), 10.0);
    addInvoice(QStringLiteral("FPNQ000012014031000009"), code(), QStringLiteral("00000125"),
               QStringLiteral("01"), 10.0, QStringLiteral("262"));
    addInvoice(QStringLiteral("FPNQ000012014031000010"), code(), QStringLiteral("00000126"),
               QStringLiteral("01"), 10.0, QStringLiteral("261"), QStringLiteral("14402000000"));
    addInvoice(QStringLiteral("FPNQ000012014031000011"), code(), QStringLiteral("00000127"),
               QStringLiteral("01"), 10.0);
    // Points the invoice at a project key that is not there, so number, unit, kind and status are
    // all in order and the void fails on the project.
    db().exec(QStringLiteral("update fp_fptkzb set fwdh=:gone where kpwdh=:wdh"),
              {{QStringLiteral("gone"), QStringLiteral("JAGONE")},
               {QStringLiteral("wdh"), QStringLiteral("FPNQ000012014031000011")}});
    struct Case
    {
        const char *what;
        QString number;
        // The same in each case: invoice 00000126 is foreign because its row was added under
        // 14402000000, not because the request asks for another unit.
        QString unit;
        VoidResult::Outcome expected;
    };
    const Case cases[] = {
        {"unknown number", QStringLiteral("00000999"), windowUnit(), VoidResult::Outcome::NotFound},
        {"kind other than 261", QStringLiteral("00000125"), windowUnit(), VoidResult::Outcome::NotFound},
        {"invoice of another window unit", QStringLiteral("00000126"), windowUnit(),
         VoidResult::Outcome::NotFound},
        {"already voided", QStringLiteral("00000124"), windowUnit(), VoidResult::Outcome::AlreadyVoided},
        {"project no longer there", QStringLiteral("00000127"), windowUnit(), VoidResult::Outcome::Failed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = snapshot();
        invoices::VoidRequest r = request(c.number);
        r.windowUnit = c.unit;
        const VoidResult result = invoices::voidWindowInvoice(db(), r);
        EXPECT_EQ(result.outcome, c.expected);
        EXPECT_TRUE(result.voidKey.isEmpty());
        // For the Failed case this also means that a partial write was rolled back. A transaction
        // left open would carry over into the next case, which uses the same session.
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(db().inTransaction());
    }
}

TEST_F(InvoiceVoidTest, SecondVoidIsRefusedAndLowersNothing)
{
    ASSERT_EQ(invoices::voidWindowInvoice(db(), request()).outcome, VoidResult::Outcome::Voided);
    const QStringList afterFirst = snapshot();
    EXPECT_EQ(invoices::voidWindowInvoice(db(), request()).outcome, VoidResult::Outcome::AlreadyVoided);
    EXPECT_EQ(snapshot(), afterFirst);
    // Lowered once; a second lowering by 1234.5 would leave 531.5.
    EXPECT_DOUBLE_EQ(projectInvoiced(), 1766.0);
}

// Another console voids the invoice after this one has read it as valid: the status only changes
// from "01", so this console writes nothing and the project is lowered once.
TEST_F(InvoiceVoidTest, InvoiceVoidedMeanwhileByAnotherConsoleIsNotVoidedAgain)
{
    const QStringList before = snapshot();
    // The first console's void is imitated by its status change alone, kept uncommitted while the
    // second console starts.
    db().begin();
    db().exec(QStringLiteral("update fp_fptkzb set fpztbj='02' where kpwdh=:wdh"),
              {{QStringLiteral("wdh"), invoiceKey()}});

    VoidResult result;
    QString openError;
    std::thread console([&] {
        // A Qt database connection may be used only in the thread that created it, so the console
        // opens its own session under its own name.
        DbSession session(QStringLiteral("second_console"));
        session.configure(params());
        if (!session.open()) {
            // Handed to the main thread, since an ASSERT in here would leave only the lambda and
            // not the test.
            openError = session.lastError();
            return;
        }
        result = invoices::voidWindowInvoice(session, request());
    });
    // The second console waits for the row (or the embedded database's write lock) meanwhile.
    QThread::msleep(500);
    // Should the thread be slower than the pause, it reads 02 straight away and still answers
    // AlreadyVoided, so the expected outcome does not hang on the timing.
    db().commit();
    console.join();

    ASSERT_TRUE(openError.isEmpty()) << openError.toStdString();
    // The second console's save waits for the first one's to end, on the embedded file as well.
    EXPECT_EQ(result.outcome, VoidResult::Outcome::AlreadyVoided) << result.error.toStdString();
    QStringList expected = before;
    // The status is the one difference allowed: the imitated void adds no row to fp_fptkzf, so a
    // row found there would come from the second console.
    expected.replace(expected.indexOf(invoiceKey() + QStringLiteral("|01")),
                     invoiceKey() + QStringLiteral("|02"));
    EXPECT_EQ(snapshot(), expected);
    // The imitated void leaves the project alone, so the full 3000.5 shows that the second console
    // took nothing off; otherwise 1766.0 would remain.
    EXPECT_DOUBLE_EQ(projectInvoiced(), 3000.5);
}

} // namespace
