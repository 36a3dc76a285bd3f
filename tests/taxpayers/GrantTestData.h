/*
 * Supplies what tests of the grant dialogs start from. A test fills a GrantRow with the fields it
 * cares about, grantValues turns that into a full set of columns with fixed values for the rest,
 * and the caller inserts the result. A separate helper puts a report template into a test
 * installation.
 */
#pragma once

#include "tests/taxpayers/TaxpayerTestSupport.h"

#include <QDir>
#include <QFile>

namespace testing_support {

// Grants written as the grant dialog writes them, for the dialogs that change and list them.
struct GrantRow
{
    QString grantNo;
    QString taxpayer;
    QString kind;
    QString limit; // kpxebm
    QDate grantDate;
    QDate from;
    QDate to;
    // The last two members may be left off a braced list; the status is then 01.
    QString status = QStringLiteral("01");
    QString printerNo;
};

// The skzzh and skfwh values are built from the last three characters of the grant number, so
// RD201 gives SK201 and FW201. Grants in one test need different endings if these two must differ.
inline QVariantMap grantValues(const GrantRow &g)
{
    return {{QStringLiteral("rdwdh"), g.grantNo},
            {QStringLiteral("qy_id"), g.taxpayer},
            {QStringLiteral("fplxbm"), g.kind},
            {QStringLiteral("kpxebm"), g.limit},
            {QStringLiteral("skzzh"), QStringLiteral("SK") + g.grantNo.right(3)},
            {QStringLiteral("skfwh"), QStringLiteral("FW") + g.grantNo.right(3)},
            {QStringLiteral("rdrq"), platform::DbSession::dateValue(g.grantDate)},
            {QStringLiteral("yxrqq"), platform::DbSession::dateValue(g.from)},
            {QStringLiteral("yxrqz"), platform::DbSession::dateValue(g.to)},
            {QStringLiteral("mkpfs"), 25},
            {QStringLiteral("syzt"), g.status},
            {QStringLiteral("czybm"), QStringLiteral("NQ00001")},
            {QStringLiteral("ykpje"), 50000},
            {QStringLiteral("yzfje"), 2000},
            {QStringLiteral("syfwybj"), QStringLiteral("0")},
            {QStringLiteral("printno"), g.printerNo}};
}

// Copies a template of report/ into the test installation.
inline void installTemplate(const QString &installationDir, const QString &name)
{
    // QFile::copy creates no folders, so report has to exist before the copy.
    QDir(installationDir).mkpath(QStringLiteral("report"));
    QFile::copy(qEnvironmentVariable("TARNXT_SOURCE_DIR") + QStringLiteral("/report/") + name,
                QDir(installationDir).filePath(QStringLiteral("report/") + name));
}

} // namespace testing_support
