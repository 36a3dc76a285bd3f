/*
 * Fills the test database with two registered taxpayers and the rows a receipt depends on: a
 * grant, people, a voucher counter and staged purchases. SetUp builds this state through small
 * insert helpers, and derived fixtures and tests call the same helpers to add further rows. Rows
 * of one taxpayer are tied together by the id passed to the helpers. SetUp stores no receipt, so a
 * test that needs one calls received itself.
 */
#pragma once

#include "platform/db/DbSession.h"
#include "tests/support/TestDatabase.h"

#include <QDate>

namespace testing_support {

// A registered taxpayer qualified for the window invoice kind, with one active and one inactive
// invoicing person, a voucher counter at 17 and two staged purchase records; another taxpayer
// with one staged record.
class StockDatabaseTest : public DatabaseTest
{
protected:
    static QString taxpayer() { return QStringLiteral("410101000012345"); }
    static QString otherTaxpayer() { return QStringLiteral("410101000099999"); }
    static QString windowKindName() { return QStringLiteral("建筑安装业窗口发票"); }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp ends that function but not this one, so
        // without this check the inserts would run against a database that was not prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        insertRow(QStringLiteral("dy_kpdw"),
                  {{QStringLiteral("qy_id"), taxpayer()},
                   {QStringLiteral("dwmc"), QStringLiteral("某某建筑安装有限公司")},
                   {QStringLiteral("swjgbm"), QStringLiteral("14101010000")}});
        insertRow(QStringLiteral("dy_kpdw"), {{QStringLiteral("qy_id"), otherTaxpayer()},
                                              {QStringLiteral("dwmc"), QStringLiteral("另一公司")},
                                              {QStringLiteral("swjgbm"), QStringLiteral("14101010000")}});
        qualify(taxpayer(), QStringLiteral("261"), QStringLiteral("RD1"));
        person(QStringLiteral("QY00001"), QStringLiteral("王开票"), taxpayer(), QStringLiteral("01"));
        person(QStringLiteral("QY00002"), QStringLiteral("赵停用"), taxpayer(), QStringLiteral("02"));
        // The counter holds the next voucher to hand out, so the first receipt written takes
        // 00000017 and leaves 18 here.
        insertRow(QStringLiteral("dy_pzdtb"),
                  {{QStringLiteral("dtbm"), QStringLiteral("1")}, {QStringLiteral("pzbh"), 17}});
        // Two rows for one taxpayer and one for the other let a test see that clearing by taxpayer
        // takes both of the former and spares the latter.
        stage(taxpayer(), QStringLiteral("00000001"));
        stage(taxpayer(), QStringLiteral("00000051"));
        stage(otherTaxpayer(), QStringLiteral("00000101"));
    }

    // The document number tells grants apart, so one taxpayer may hold the same kind twice under
    // different documents.
    void qualify(const QString &id, const QString &kind, const QString &document)
    {
        insertRow(QStringLiteral("dy_kpzg"), {{QStringLiteral("rdwdh"), document},
                                              {QStringLiteral("qy_id"), id},
                                              {QStringLiteral("fplxbm"), kind}});
    }

    // The login column is the code in lower case, so QY00001 gets qy00001. Status 01 marks a
    // person offered for invoicing and 02 one who is not.
    void person(const QString &code, const QString &name, const QString &id, const QString &status)
    {
        insertRow(QStringLiteral("dy_czy"), {{QStringLiteral("czybm"), code},
                                             {QStringLiteral("czydlm"), code.toLower()},
                                             {QStringLiteral("czymc"), name},
                                             {QStringLiteral("qy_id"), id},
                                             {QStringLiteral("czyzt"), status},
                                             {QStringLiteral("swczy"), QStringLiteral("0")}});
    }

    void stage(const QString &id, const QString &first)
    {
        insertRow(QStringLiteral("tax_fplr"), {{QStringLiteral("qy_id"), id},
                                               {QStringLiteral("fpzldm"), QStringLiteral("000261")},
                                               {QStringLiteral("fpdm"), QStringLiteral("241010900111")},
                                               {QStringLiteral("fpqh"), first}});
    }

    // A stored receipt (and its roll) of the window kind, received by `id`.
    void received(const QString &voucher, const QString &id, const QString &code, const QString &first,
                  const QString &last, const QDate &date = QDate(2024, 5, 6), const QString &state = "00")
    {
        // The record and its roll share every column but the roll's own ones.
        QVariantMap row{{QStringLiteral("pzhm"), voucher},
                        {QStringLiteral("fplxbm"), QStringLiteral("261")},
                        {QStringLiteral("qy_id"), id},
                        {QStringLiteral("fpdm"), code},
                        {QStringLiteral("fpqh"), first},
                        {QStringLiteral("fpzh"), last},
                        {QStringLiteral("lrrq"), platform::DbSession::dateValue(date)}};
        // The copy is taken before either table's own columns are added, so neither insert names a
        // column of the other table.
        QVariantMap record = row;
        record.insert(QVariantMap{{QStringLiteral("fplrwdh"), QStringLiteral("LR") + voucher},
                                  {QStringLiteral("lrfs"), 1}});
        insertRow(QStringLiteral("fp_fplr"), record);
        // The roll gets the same LR number as the record, and its current number starts at the
        // first of the range. Both counts stay 1 whatever the range, so 100 to 199 is also stored
        // with 1.
        row.insert(QVariantMap{{QStringLiteral("kcwdh"), QStringLiteral("LR") + voucher},
                               {QStringLiteral("kcfs"), 1},
                               {QStringLiteral("fpzt"), state},
                               {QStringLiteral("fpdqhm"), first}});
        insertRow(QStringLiteral("fp_fpkc"), row);
    }

    // Also reads single values such as the voucher counter; a result that does not convert to a
    // number gives 0.
    qint64 count(const QString &sql) { return db().scalar(sql).toLongLong(); }
};

} // namespace testing_support
