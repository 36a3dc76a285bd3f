/*
 * Generates, lists and changes the cost warning values of a year, held in one table for the main
 * works and another for the auxiliary works; the WarningWorks argument picks the table. Generation
 * gives the enabled codes of a year the starting value 1, listing adds the names from the code
 * tables, and setWarningValue changes one row by the key the listing returned. Generation opens
 * its own transaction, while the other two open none.
 */
#include "realestate/WarningValues.h"

#include "platform/db/DbSession.h"
#include "shell/CommonRoutines.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

namespace realestate {

namespace {

using platform::DbSession;

const QString kEnabled = QStringLiteral("1");

// The statement must have a :bj placeholder and return the code as its first column. With no
// enabled code the list is empty, which is no error.
QStringList enabledCodes(DbSession &db, const QString &sql)
{
    QStringList codes;
    QSqlQuery q = db.exec(sql, {{QStringLiteral("bj"), kEnabled}});
    while (q.next())
        codes.append(q.value(0).toString());
    return codes;
}

// Looks by year alone, so codes enabled after a year was generated are not added to it by
// generating again.
bool yearExists(DbSession &db, WarningWorks works, const QString &year)
{
    return db.exists(works == WarningWorks::Main
                         ? QStringLiteral("select wdh from dy_xxbdc_jayjz where nd=:nd")
                         : QStringLiteral("select wdh from dy_xxbdc_fsyjz where nd=:nd"),
                     {{QStringLiteral("nd"), year}});
}

} // namespace

QString warningYearExistsText(const QString &year)
{
    return year + QStringLiteral("年的预警参数已存在！");
}

QString notAWarningYearText(const QString &year)
{
    return QStringLiteral("'%1' 不是有效的年度，请输入四位数字的年份！").arg(year);
}

// The check for an existing year cannot settle a race by itself: two consoles may both find the
// year free. The unique index then makes the later insert fail, and the catch block looks again to
// tell that case from a real error.
WarningGeneration generateWarningYear(DbSession &db, WarningWorks works, const QString &typedYear)
{
    const QString year = typedYear.trimmed();
    // Matched after trimming, so " 2024 " counts as 2024, while "24" or "2024a" is turned away
    // before the database is touched.
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (!fourDigits.match(year).hasMatch())
        return WarningGeneration::NotAYear;
    try {
        // Declared inside the try block so that it has ended before the catch block queries again;
        // PostgreSQL refuses further statements in a failed transaction until it is rolled back.
        platform::ScopedTransaction transaction(db);
        if (yearExists(db, works, year))
            return WarningGeneration::YearExists;
        if (works == WarningWorks::Main) {
            const QStringList items =
                enabledCodes(db, QStringLiteral("select cbxmbh from dy_cbxm where qybj=:bj order by cbxmbh"));
            const QStringList structures =
                enabledCodes(db, QStringLiteral("select jgbh from dy_fwjg where qybj=:bj order by jgbh"));
            // Every item is paired with every structure: 3 items and 2 structures give 6 rows. If
            // either list is empty no row is written, the result is still Generated, and the year
            // can be generated again later.
            for (const QString &item : items) {
                for (const QString &structure : structures) {
                    db.exec(QStringLiteral(
                                "insert into dy_xxbdc_jayjz(cbxmbm,fwjgbm,nd,yjcs) values(:xm,:jg,:nd,:cs)"),
                            {{QStringLiteral("xm"), item},
                             {QStringLiteral("jg"), structure},
                             {QStringLiteral("nd"), year},
                             {QStringLiteral("cs"), 1}});
                }
            }
        } else {
            const QStringList kinds =
                enabledCodes(db, QStringLiteral("select fsgcbm from dy_fsgc where qybj=:bj order by fsgcbm"));
            for (const QString &kind : kinds) {
                db.exec(
                    QStringLiteral("insert into dy_xxbdc_fsyjz(fsxmcb,nd,yjcs) values(:xm,:nd,:cs)"),
                    {{QStringLiteral("xm"), kind}, {QStringLiteral("nd"), year}, {QStringLiteral("cs"), 1}});
            }
        }
        transaction.commit();
        return WarningGeneration::Generated;
    } catch (const platform::DbError &) {
        // Another console's set of the year, committed while this one waited on the year's key,
        // is the year existing; anything else is the error it was.
        if (yearExists(db, works, year))
            return WarningGeneration::YearExists;
        throw;
    }
}

// The joins drop a value whose code is gone from its code table, but a code that was merely
// disabled since still shows, because qybj is not tested here.
QList<WarningValue> warningValues(DbSession &db, WarningWorks works)
{
    QList<WarningValue> values;
    if (works == WarningWorks::Main) {
        QSqlQuery q = db.exec(QStringLiteral(
            "select a.wdh,b.cbxmmc,c.jgmc,a.nd,a.yjcs from dy_xxbdc_jayjz a,dy_cbxm b,dy_fwjg c"
            " where a.cbxmbm=b.cbxmbh and a.fwjgbm=c.jgbh order by a.wdh"));
        while (q.next())
            values.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toString(), shell::generalNumber(q.value(4))});
    } else {
        // There is no structure column in this query, so the year and the value sit one position
        // earlier than for the main works.
        QSqlQuery q =
            db.exec(QStringLiteral("select a.wdh,b.fsgcmc,a.nd,a.yjcs from dy_xxbdc_fsyjz a,dy_fsgc b"
                                   " where a.fsxmcb=b.fsgcbm order by a.wdh"));
        while (q.next())
            values.append({q.value(0).toLongLong(), q.value(1).toString(), QString(), q.value(2).toString(),
                           shell::generalNumber(q.value(3))});
    }
    return values;
}

shell::NumberField warningValueField()
{
    return {QStringLiteral("预警值"), 18, 2, true};
}

// A value the field check refuses, such as -1, is thrown as a DbError with the reason, so callers
// handle it like a database failure, and no update is run.
bool setWarningValue(DbSession &db, WarningWorks works, qint64 key, double value)
{
    const shell::CheckedNumber checked = shell::checkNumber(value, warningValueField());
    if (!checked)
        throw platform::DbError(checked.reason);
    const QString sql = works == WarningWorks::Main
                            ? QStringLiteral("update dy_xxbdc_jayjz set yjcs=:cs where wdh=:wdh")
                            : QStringLiteral("update dy_xxbdc_fsyjz set yjcs=:cs where wdh=:wdh");
    // Writes the checked value rather than the raw argument. As wdh is the primary key, at most
    // one row can match, and an unknown key gives 0 and so false.
    return db.execAffected(sql, {{QStringLiteral("cs"), *checked.value}, {QStringLiteral("wdh"), key}}) == 1;
}

} // namespace realestate
