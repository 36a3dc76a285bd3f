/*
 * Checks the database under the real-estate dialogs from two sides: that it has the columns and
 * indexes listed in the tables at the top, and that the rows inserted by the fixture agree with
 * each other. The list of links drives both the index test and the test for dangling rows, so a
 * new entry extends both at once. The last two tests pin row counts and agreement amounts, and
 * have to change together with the fixture's data. Table and column names are spliced into the SQL
 * text because names cannot be bound, while developer ids and keys are bound.
 */
#include "realestate/RealEstateCodes.h"
#include "tests/realestate/RealEstateFixture.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

using platform::DbBackend;

struct TableColumns
{
    const char *table;
    // A ready comma-separated select list; it goes into the statement as it stands, so a stray or
    // missing comma breaks the query.
    const char *columns;
};

// Every column the real-estate dialogs read, table by table, as the enterprise client writes them.
const TableColumns kTables[] = {
    {"dy_xxbdc",
     "wdh,fwdh,qy_id,sfdh,qdrq,gfrmc,zjhm,lxdh,gfrdz,fwdz,xqmc,qh,lh,sh,jzzmj,dj,yhzk,ysje,fwzj,zt,"
     "xgrq,lrrq"},
    {"dy_xxbdc_fckfmx", "wdh,fwdh,qy_id,kfxqmc,kfxqdz,qh,lh,fh,fclx,jzmj,dj,je,sybz,lrrq"},
    {"dy_xxbdc_tdsy", "wdh,qy_id,kfxqmc,qs,kfxqdz,tdmj,jzmj,lds,yyfsl,zfsl,cksl,ccssl,qtsl,kgrq,pzwh,lrrq"},
    {"dy_xxbdc_tdmx", "qy_id,pzwh,tdlylx,tdwz,tdmj,symj,pzrq,kfrq,lrrq"},
    {"dy_fcjymx",
     "gfrmc1,gfrmc2,gfrmc3,gfrzjhm1,gfrzjhm2,gfrzjhm3,sfrmc1,sfrmc2,sfrmc3,sfrzjhm1,sfrzjhm2,"
     "sfrzjhm3,xqmc,ldh,csh,fclx,jzmj,dj,fcje,fcdz,zjjgdm,zjjgmc,sl,se,wszh,wsrq,fcyj,fczh,lrrq"},
    {"dj_srmxb", "qy_id,rqyy,rqmm,srdj,thdj,zrdj,hjdj,lrrq"},
    {"hs_tdcb", "wdh,qy_id,xmmc,xqmc,qs,xmdz,xmzdmj,xmjzmj,tdje,lrrq,pgbz"},
    {"hs_jagcmx",
     "wdh_xm,qy_id,xmmc,lh,cbxmbm,fwjgbm,sgdw,htbh,htjzmj,kgrq,ysje,jsrq,jsjzmj,jsje,pzzj,lrrq,sybz"},
    {"hs_fsgcmx", "wdh_xmbm,qy_id,xmmc,fsgcbm,jzmj,htbh,kgrq,ysje,jssj,jsje,pzzj,lrrq,sybz"},
    {"dy_fwyt", "lxbm,ytmc,qybj"},
    {"dy_tdlylx", "tdlylxbm,tdlylxmc"},
    {"dy_cbxm", "cbxmbh,cbxmmc,qybj"},
    {"dy_fwjg", "jgbh,jgmc,qybj"},
    {"dy_fsgc", "fsgcbm,fsgcmc,qybj"},
};

// Reads as: table.column holds a value found in target.targetColumn. The index test uses only the
// first pair, the dangling-row test uses all four.
struct Link
{
    const char *table;
    const char *column;
    const char *target;
    const char *targetColumn;
};

// How the rows point at each other; every pointing column is the first column of an index.
const Link kLinks[] = {
    {"dy_xxbdc_fckfmx", "fwdh", "dy_xxbdc_tdsy", "wdh"},
    {"dy_xxbdc", "fwdh", "dy_xxbdc_fckfmx", "wdh"},
    {"fp_fptkzb", "fwdh", "dy_xxbdc", "wdh"},
    {"hs_jagcmx", "wdh_xm", "hs_tdcb", "wdh"},
    {"hs_fsgcmx", "wdh_xmbm", "hs_tdcb", "wdh"},
    {"dy_xxbdc_fckfmx", "fclx", "dy_fwyt", "lxbm"},
    {"dy_fcjymx", "fclx", "dy_fwyt", "lxbm"},
    {"dy_xxbdc_tdmx", "tdlylx", "dy_tdlylx", "tdlylxbm"},
    {"hs_jagcmx", "cbxmbm", "dy_cbxm", "cbxmbh"},
    {"hs_jagcmx", "fwjgbm", "dy_fwjg", "jgbh"},
    {"hs_fsgcmx", "fsgcbm", "dy_fsgc", "fsgcbm"},
};

// The developer's id on every table that carries it, the agreement number and the agreement's entry
// date (by which the agreement query takes a range of all developers) are indexed too.
const std::pair<const char *, const char *> kLookups[] = {
    {"dy_xxbdc", "qy_id"},        {"dy_xxbdc", "sfdh"},       {"dy_xxbdc", "lrrq"},
    {"dy_xxbdc_fckfmx", "qy_id"}, {"dy_xxbdc_tdsy", "qy_id"}, {"dy_xxbdc_tdmx", "qy_id"},
    {"dj_srmxb", "qy_id"},        {"hs_tdcb", "qy_id"},       {"hs_jagcmx", "qy_id"},
    {"hs_fsgcmx", "qy_id"},
};

class RealEstateDataTest : public testing_support::RealEstateTest
{
protected:
    // The leading column of every index of `table`, from the catalogue of the backend.
    QStringList leadingIndexColumns(const QString &table)
    {
        // Both catalogues give back the text of the create index statement, so one pattern serves
        // either backend and only the query differs.
        const bool postgres = db().backend() == DbBackend::Postgres;
        QSqlQuery q = db().exec(
            postgres ? QStringLiteral("select indexdef from pg_indexes where tablename=:t")
                     : QStringLiteral("select sql from sqlite_master where type='index' and tbl_name=:t"),
            {{QStringLiteral("t"), table}});
        QStringList leading;
        // Takes the name after the first parenthesis: "create index i on t (qy_id, lrrq)" gives
        // qy_id, and lrrq does not count because it is only the second column. Only an unquoted
        // lower-case name matches.
        static const QRegularExpression columns(QStringLiteral("\\(\\s*([a-z_0-9]+)"));
        while (q.next()) {
            const QRegularExpressionMatch match = columns.match(q.value(0).toString());
            // SQLite stores no text for the indexes it makes itself for primary keys and unique
            // constraints. Their null becomes an empty string, does not match and is left out, so
            // there a column needs an index created by a statement to be found.
            if (match.hasMatch())
                leading.append(match.captured(1));
        }
        return leading;
    }

    int count(const QString &sql, const QVariantMap &binds = {}) { return db().scalar(sql, binds).toInt(); }
};

TEST_F(RealEstateDataTest, EveryTableHoldsTheColumnsTheDialogsRead)
{
    // The condition 1=0 returns no rows but still makes the backend resolve every name, so the
    // test depends on the schema alone and not on the data. It relies on exec throwing when a
    // column is unknown.
    for (const TableColumns &t : kTables) {
        SCOPED_TRACE(t.table);
        EXPECT_NO_THROW(db().exec(QStringLiteral("select %1 from %2 where 1=0")
                                      .arg(QString::fromLatin1(t.columns), QString::fromLatin1(t.table))));
    }
}

TEST_F(RealEstateDataTest, LinksDeveloperAndAgreementNumberAreIndexed)
{
    for (const Link &link : kLinks) {
        // Names the pair in the failure message, since the expectation inside the loop reads the
        // same for each entry.
        SCOPED_TRACE(std::string(link.table) + "." + link.column);
        EXPECT_TRUE(
            leadingIndexColumns(QString::fromLatin1(link.table)).contains(QLatin1String(link.column)));
    }
    for (const auto &[table, column] : kLookups) {
        SCOPED_TRACE(std::string(table) + "." + column);
        EXPECT_TRUE(leadingIndexColumns(QString::fromLatin1(table)).contains(QLatin1String(column)));
    }
}

TEST_F(RealEstateDataTest, FixtureRowsPointAtRowsThatExist)
{
    // Two counts per link: the first proves that there are pointing rows at all, without which the
    // second, which expects no row lacking its target, would pass on an empty table.
    for (const Link &link : kLinks) {
        SCOPED_TRACE(std::string(link.table) + "." + link.column);
        const QString from = QString::fromLatin1(link.table);
        const QString column = QString::fromLatin1(link.column);
        const QString target = QString::fromLatin1(link.target);
        const QString targetColumn = QString::fromLatin1(link.targetColumn);
        // Invoices of other kinds point at other tables (a construction invoice at its project).
        const QString only =
            from == QLatin1String("fp_fptkzb") ? QStringLiteral(" and a.fplxbm='361'") : QString();
        EXPECT_GT(
            count(
                QStringLiteral("select count(*) from %1 a where a.%2 is not null%3").arg(from, column, only)),
            0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 a where a.%2 is not null%5 and not exists"
                                       " (select 1 from %3 b where b.%4=a.%2)")
                            .arg(from, column, target, targetColumn, only)),
                  0);
    }
}

TEST_F(RealEstateDataTest, FixtureHoldsACompleteDeveloper)
{
    // Bound for all the cases, including the three whose text has no :qyid: the 261 invoice
    // belongs to the window's unit, and the resale and house-kind tables are counted whole.
    const QVariantMap developer{{QStringLiteral("qyid"), QString::fromLatin1(kDeveloper)}};
    const struct
    {
        const char *sql;
        int expected;
    } cases[] = {
        {"select count(*) from dy_xxbdc_tdmx where qy_id=:qyid", 2},
        {"select count(*) from dy_xxbdc_tdsy where qy_id=:qyid", 2},
        {"select count(*) from dy_xxbdc_fckfmx where qy_id=:qyid", 4},
        {"select count(*) from dy_xxbdc where qy_id=:qyid", 3},
        {"select count(*) from dy_xxbdc where qy_id=:qyid and zt='02'", 1},
        {"select count(*) from fp_fptkzb where qy_id=:qyid and fplxbm='361' and fwdh='XS0001' and "
         "fpztbj='01'",
         2},
        {"select count(*) from fp_fptkzb where qy_id=:qyid and fplxbm='361' and fpztbj='02'", 1},
        {"select count(*) from fp_fptkzb where qy_id=:qyid and fplxbm='400'", 1},
        {"select count(*) from fp_fptkzb where fplxbm='261'", 1},
        {"select count(*) from dj_srmxb where qy_id=:qyid", 2},
        {"select count(*) from dy_fcjymx", 2},
        {"select count(*) from hs_tdcb where qy_id=:qyid", 2},
        {"select count(*) from hs_tdcb where qy_id=:qyid and pgbz='1'", 1},
        {"select count(*) from hs_jagcmx where qy_id=:qyid", 3},
        {"select count(*) from hs_fsgcmx where qy_id=:qyid", 2},
        {"select count(*) from dy_fwyt where qybj='01'", 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(count(QString::fromLatin1(c.sql), developer), c.expected);
    }
}

TEST_F(RealEstateDataTest, AgreementOfTheNamedDeveloperAndWhatItStillOwes)
{
    // The shared agreement number names one agreement per developer.
    for (const char *developer : {kDeveloper, kOtherDeveloper}) {
        // The agreement number alone would find two rows, XS0001 and XS0101. With the developer's
        // id there must be exactly one, which the second next() confirms.
        QSqlQuery q = db().exec(
            QStringLiteral("select wdh,fwzj,ysje,zt from dy_xxbdc where qy_id=:qyid and sfdh=:sfdh"),
            {{QStringLiteral("qyid"), QString::fromLatin1(developer)},
             {QStringLiteral("sfdh"), QString::fromLatin1(kSharedAgreementNumber)}});
        ASSERT_TRUE(q.next());
        // Compares pointers, not text; this works because the loop's list is built from kDeveloper
        // itself.
        EXPECT_EQ(q.value(0).toString(),
                  developer == kDeveloper ? QStringLiteral("XS0001") : QStringLiteral("XS0101"));
        EXPECT_TRUE(realestate::isValidAgreement(q.value(3).toString()));
        EXPECT_FALSE(q.next());
    }
    // Outstanding is the total less what was received, in cents: 300000.00 - 200000.00 gives
    // 10000000, and 337400.00 - 337400.00 gives 0. The returned agreement still yields 80000.00 -
    // 0.00 = 8000000, so the amount ignores the status and callers have to test validity
    // separately.
    const struct
    {
        const char *agreement;
        qint64 outstanding;
        bool valid;
    } cases[] = {
        {kAgreementPaying, 10000000, true}, {kAgreementPaid, 0, true}, {kAgreementReturned, 8000000, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.agreement);
        QSqlQuery q = db().exec(QStringLiteral("select fwzj,ysje,zt from dy_xxbdc where wdh=:wdh"),
                                {{QStringLiteral("wdh"), QString::fromLatin1(c.agreement)}});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(realestate::outstandingCents(q.value(0).toDouble(), q.value(1).toDouble()), c.outstanding);
        EXPECT_EQ(realestate::isValidAgreement(q.value(2).toString()), c.valid);
    }
}

} // namespace
