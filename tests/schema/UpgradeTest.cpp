/*
 * Checks that schema::upgradeSchema() brings a database of the previous release to the current
 * version without losing rows, and that a refused or failed run leaves it as it was. The fixture
 * lays down the previous release's tables, a test adds rows or changes the steps, runs the upgrade
 * and compares text snapshots of the schema taken before and after. The same tests serve the
 * embedded database and the shared server, and the snapshot asks each through its own catalog.
 * Versions count from 0, a database without a version record, and each step that commits raises
 * the recorded version to its own number.
 */
#include "schema/Upgrade.h"
#include "schema/Schema.h"
#include "tests/support/AnotherConsole.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>

#include <chrono>
#include <ostream>
#include <utility>

// Structures show as text when they differ.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using platform::DbSession;

// Gives each row as its columns joined by "|", a null as an empty string. The rows are sorted here
// as text, so results compare equal whatever order the database returns them in; it also means
// that "17|..." comes before "3|...".
QStringList rows(DbSession &db, const QString &sql)
{
    QStringList result;
    QSqlQuery query = db.exec(sql);
    while (query.next()) {
        QStringList columns;
        for (int i = 0; i < query.record().count(); ++i)
            columns.append(query.value(i).toString());
        result.append(columns.join(QLatin1Char('|')));
    }
    result.sort();
    return result;
}

// Everything of a database's schema that the console depends on: the columns with their types,
// keys and defaults, the indexes with their definitions, and on the shared server the constraints,
// the tables' storage settings and the procedures. Also how many rows each table holds.
QStringList structure(DbSession &db)
{
    // Each line starts with a name from the catalog, so a difference between two snapshots points
    // at the object concerned. The position of a column is not selected: a column the upgrade
    // appends matches the same column placed elsewhere in a new table.
    QStringList tables;
    QStringList result;
    if (db.backend() == platform::DbBackend::Postgres) {
        tables = rows(db, QStringLiteral("select table_name from information_schema.tables"
                                         " where table_schema=current_schema()"));
        result +=
            rows(db, QStringLiteral("select table_name, column_name, data_type, character_maximum_length,"
                                    " numeric_precision, numeric_scale, is_nullable, column_default,"
                                    " is_identity, identity_generation from information_schema.columns"
                                    " where table_schema=current_schema()"));
        result += rows(db, QStringLiteral("select indexname, indexdef from pg_indexes"
                                          " where schemaname=current_schema()"));
        result += rows(db, QStringLiteral("select conname, pg_get_constraintdef(c.oid) from pg_constraint c"
                                          " join pg_namespace n on n.oid=c.connamespace"
                                          " where n.nspname=current_schema()"));
        // Only relations with settings of their own are listed, so a setting that one database has
        // and the other lacks shows as an extra line.
        result += rows(db, QStringLiteral("select relname, array_to_string(reloptions, ',') from pg_class c"
                                          " join pg_namespace n on n.oid=c.relnamespace"
                                          " where n.nspname=current_schema() and reloptions is not null"));
        // The source text is compared, so a procedure that works alike but is written differently
        // still counts as a difference.
        result += rows(db, QStringLiteral("select proname, prosrc from pg_proc p"
                                          " join pg_namespace n on n.oid=p.pronamespace"
                                          " where n.nspname=current_schema()"));
    } else {
        tables = rows(db, QStringLiteral("select name from sqlite_master where type='table'"));
        // arg() fills both %1 places with the table name: once as a value that labels the line,
        // once as the table whose columns are read.
        for (const QString &table : std::as_const(tables))
            result += rows(db, QStringLiteral("select '%1', name, type, \"notnull\", dflt_value, pk"
                                              " from pragma_table_info('%1')")
                                   .arg(table));
        result += rows(db, QStringLiteral("select name, sql from sqlite_master where type='index'"));
    }
    // The counts make rows a step adds or drops visible, such as "dy_bcsd=2". Rows changed in
    // place leave the snapshot as it was, so tests that care about contents read them separately.
    for (const QString &table : std::as_const(tables))
        result.append(table + QLatin1Char('=') +
                      db.scalar(QStringLiteral("select count(*) from %1").arg(table)).toString());
    return result;
}

class UpgradeTest : public testing_support::DatabaseTest
{
protected:
    // SetUp() creates the older tables itself, so these tests must not begin with the current
    // schema.
    bool wantsSchema() const override { return false; }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp() returns from that function alone, so it is
        // checked here before the database is used.
        if (!IsSkipped() && !HasFatalFailure())
            testing_support::createPreviousReleaseSchema(db());
    }

    bool hasTable(const QString &table)
    {
        return db().backend() == platform::DbBackend::Postgres
                   ? db().exists(QStringLiteral("select 1 from information_schema.tables"
                                                " where table_schema=current_schema() and table_name=:t"),
                                 {{QStringLiteral("t"), table}})
                   : db().exists(QStringLiteral("select 1 from sqlite_master where name=:t"),
                                 {{QStringLiteral("t"), table}});
    }

    // The schema a new installation gets, created beside the upgraded one on the embedded
    // database, in place of it on the shared server.
    QStringList newInstallation()
    {
        // On the shared server this destroys the upgraded schema, so a caller has to take its
        // snapshot before calling. Afterwards db() is the new installation there, while on the
        // embedded database it is still the upgraded one.
        if (db().backend() == platform::DbBackend::Postgres) {
            db().exec(QStringLiteral("drop schema public cascade"));
            db().exec(QStringLiteral("create schema public"));
            schema::createSchema(db());
            return structure(db());
        }
        platform::ConnectionParams fresh = params();
        fresh.database = QDir(installationDir()).filePath(QStringLiteral("new.db"));
        DbSession session(QStringLiteral("new_installation"));
        session.configure(fresh);
        // An ASSERT needs a function returning void, so a failed open is reported here and the
        // function goes on.
        EXPECT_TRUE(session.open()) << session.lastError().toStdString();
        schema::createSchema(session);
        return structure(session);
    }
};

} // namespace

TEST_F(UpgradeTest, ThePreviousReleaseComesToWhatANewInstallationHas)
{
    EXPECT_EQ(schema::storedSchemaVersion(db()), 0);

    const schema::UpgradeReport report = schema::upgradeSchema(db());

    EXPECT_EQ(report.from, 0);
    EXPECT_EQ(report.to, schema::currentSchemaVersion());
    // Starting from 0, every step runs and reports one change, so the number of changes equals the
    // version reached.
    EXPECT_EQ(report.changes.size(), schema::currentSchemaVersion());
    EXPECT_EQ(schema::storedSchemaVersion(db()), schema::currentSchemaVersion());
    // The order matters: newInstallation() may replace the schema that this snapshot describes.
    const QStringList upgraded = structure(db());
    const QStringList created = newInstallation();
    // The differences are collected in both directions, so a failure prints the lines that differ
    // and not two whole schemas. As the snapshots hold row counts, the rows that a new
    // installation starts with have to be there after an upgrade too.
    QStringList missing;
    QStringList extra;
    for (const QString &line : created)
        if (!upgraded.contains(line))
            missing.append(line);
    for (const QString &line : upgraded)
        if (!created.contains(line))
            extra.append(line);
    EXPECT_TRUE(missing.isEmpty()) << missing.join('\n').toStdString();
    EXPECT_TRUE(extra.isEmpty()) << extra.join('\n').toStdString();

    // A new installation records the current version, and the next start changes nothing.
    EXPECT_EQ(schema::storedSchemaVersion(db()), schema::currentSchemaVersion());
    // Whichever of the two databases db() now is, its recorded version is current, so no step is
    // left to run.
    const schema::UpgradeReport again = schema::upgradeSchema(db());
    EXPECT_EQ(again.from, schema::currentSchemaVersion());
    EXPECT_TRUE(again.changes.isEmpty());
}

TEST_F(UpgradeTest, TheBureausRowsStayAndTheDatabaseNumbersTheIdleSellersAfterThem)
{
    insertRow(QStringLiteral("dy_report"), {{QStringLiteral("bbmm"), QStringLiteral("layout")}});
    // The ids have a gap and end at 17, which tells numbering after the highest id apart from
    // numbering by the count of rows: the next one must be 18, not 3.
    for (int id : {3, 17})
        insertRow(QStringLiteral("fh_3no"), {{QStringLiteral("id"), id},
                                             {QStringLiteral("czy"), QStringLiteral("NQ00001")},
                                             {QStringLiteral("qy_id"), QStringLiteral("410101000012345")}});
    insertRow(QStringLiteral("dy_wdh"),
              {{QStringLiteral("czybm"), QStringLiteral("NQ00001")}, {QStringLiteral("wdh"), 41}});

    schema::upgradeSchema(db());

    // The row was inserted without an id and has id 1 after the upgrade.
    EXPECT_EQ(rows(db(), QStringLiteral("select id, bbmm from dy_report")),
              QStringList{QStringLiteral("1|layout")});
    // No id is given, so the database has to supply it. The expected list below is in text order:
    // 17, 18, 3.
    db().exec(QStringLiteral("insert into fh_3no (czy, qy_id) values ('NQ00002', '410101000054321')"));
    EXPECT_EQ(rows(db(), QStringLiteral("select id, czy from fh_3no")),
              (QStringList{QStringLiteral("17|NQ00001"), QStringLiteral("18|NQ00002"),
                           QStringLiteral("3|NQ00001")}));
    EXPECT_EQ(rows(db(), QStringLiteral("select sdbm from dy_bcsd")),
              (QStringList{QStringLiteral("czybm"), QStringLiteral("tax_dm")}));
    if (db().backend() == platform::DbBackend::Postgres) {
        // The counter of an operator goes on from where it stood; a new operator's starts at 1.
        EXPECT_EQ(db().scalar(QStringLiteral("select get_wdh('NQ00001')")).toInt(), 42);
        EXPECT_EQ(db().scalar(QStringLiteral("select get_wdh('NQ00009')")).toInt(), 1);
    }
}

// Rows a new unique index would refuse stop the upgrade before it changes anything, with their
// list; rows the index allows (nulls, a day's summary batches) do not.
TEST_F(UpgradeTest, DuplicatesStopTheUpgradeWithTheirListAndChangeNothing)
{
    const QString taxpayer = QStringLiteral("410101000012345");
    for (int copy = 0; copy < 2; ++copy) {
        // Two copies of each value make four rows. The six-digit month 202403 clashes with its
        // copy, while the eight-digit day 20240311 may repeat.
        for (const char *ssrq : {"202403", "20240311"})
            insertRow(QStringLiteral("fp_fpbyzb"),
                      {{QStringLiteral("wdh_byzb"), QStringLiteral("%1-%2").arg(ssrq).arg(copy)},
                       {QStringLiteral("qy_id"), taxpayer},
                       {QStringLiteral("fplxbm"), QStringLiteral("261")},
                       {QStringLiteral("ssrq"), QString::fromLatin1(ssrq)}});
        insertRow(QStringLiteral("dy_xxbdc_jayjz"), {{QStringLiteral("nd"), QStringLiteral("2024")},
                                                     {QStringLiteral("cbxmbm"), QStringLiteral("01")},
                                                     {QStringLiteral("fwjgbm"), QStringLiteral("02")}});
        // The key columns left out are null, and nulls do not clash in a unique index, so both
        // rows may stay.
        insertRow(QStringLiteral("dy_xxbdc_fsyjz"), {{QStringLiteral("nd"), QStringLiteral("2024")}});
        // The two layouts differ in bbmm and clash all the same: the key is the id, which would be
        // 1 for both.
        insertRow(QStringLiteral("dy_report"),
                  {{QStringLiteral("bbmm"), QStringLiteral("layout%1").arg(copy)}});
    }
    // Three rows differ in wdh_yphd but share qy_id and zgfpbm, so the list has to report 3 rows
    // for that key.
    for (int copy = 0; copy < 3; ++copy)
        insertRow(QStringLiteral("dy_yphd"), {{QStringLiteral("wdh_yphd"), QStringLiteral("HD%1").arg(copy)},
                                              {QStringLiteral("qy_id"), taxpayer},
                                              {QStringLiteral("zgfpbm"), QStringLiteral("000261")}});
    const QStringList before = structure(db());

    // The exception is caught by hand because its message is checked as well. One message has to
    // name every clashing table with its key and row count, so that all of them can be settled in
    // one go, and it also names the command to run afterwards.
    try {
        schema::upgradeSchema(db());
        ADD_FAILURE() << "the upgrade went through";
    } catch (const schema::UpgradeRefused &e) {
        const QString text = e.message();
        for (const char *clash : {"表 dy_yphd，键 qy_id=410101000012345，zgfpbm=000261：3 行",
                                  "表 fp_fpbyzb，键 qy_id=410101000012345，fplxbm=261，ssrq=202403：2 行",
                                  "表 dy_xxbdc_jayjz，键 nd=2024，cbxmbm=01，fwjgbm=02：2 行",
                                  "表 dy_report，键 id=1：2 行", "tarnxt_install --upgrade"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(clash))) << clash << "\n" << text.toStdString();
        // Rows that are allowed must not be listed, or the bureau would be asked to remove valid
        // data.
        EXPECT_FALSE(text.contains(QStringLiteral("dy_xxbdc_fsyjz"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("20240311"))) << text.toStdString();
    }
    EXPECT_EQ(structure(db()), before);
    EXPECT_EQ(schema::storedSchemaVersion(db()), 0);

    // Once the bureau has settled them, the upgrade goes through and keeps the rows it allows.
    db().exec(QStringLiteral("delete from dy_yphd where wdh_yphd<>'HD0'"));
    // Each statement removes one clash: here a single copy of the month goes, and below one of the
    // two equal warning values moves to 2023, so that both rows are kept under different keys.
    db().exec(QStringLiteral("delete from fp_fpbyzb where wdh_byzb='202403-1'"));
    db().exec(QStringLiteral(
        "update dy_xxbdc_jayjz set nd='2023' where wdh=(select min(wdh) from dy_xxbdc_jayjz)"));
    db().exec(QStringLiteral("delete from dy_report where bbmm='layout1'"));
    EXPECT_EQ(schema::upgradeSchema(db()).to, schema::currentSchemaVersion());
    // Of the four rows one month copy was deleted, which leaves 4 - 1 = 3, with both day batches
    // among them.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fp_fpbyzb")).toInt(), 3);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from dy_xxbdc_fsyjz")).toInt(), 2);
}

TEST_F(UpgradeTest, ADatabaseOfANewerProgramIsRefusedUntouched)
{
    schema::upgradeSchema(db());
    db().exec(QStringLiteral("update dy_sjkbb set bbh=:v"),
              {{QStringLiteral("v"), schema::currentSchemaVersion() + 1}});
    // Taken after the version was raised, so the comparison covers what the refused call does and
    // not the test's own update.
    const QStringList before = structure(db());

    try {
        schema::upgradeSchema(db());
        ADD_FAILURE() << "a newer database was opened";
    } catch (const schema::UpgradeRefused &e) {
        EXPECT_EQ(e.message(), QStringLiteral("数据库版本 %1 高于本程序所支持的版本 %2，请先升级本程序")
                                   .arg(schema::currentSchemaVersion() + 1)
                                   .arg(schema::currentSchemaVersion()));
    }
    EXPECT_EQ(structure(db()), before);
}

// A step that fails rolls back alone; the next start goes on from the last step that committed.
TEST_F(UpgradeTest, AnInterruptedUpgradeIsCompletedByTheNextRun)
{
    // The power goes off after the first step's last statement, before it commits.
    const QStringList before = structure(db());
    std::vector<schema::UpgradeStep> steps = schema::upgradeSteps();
    // The original function is copied out before its place is taken. The replacement calls this
    // copy; calling steps.front().run instead would make it call itself.
    const auto firstStep = steps.front().run;
    steps.front().run = [firstStep](platform::DbSession &session) {
        firstStep(session);
        throw platform::DbError(QStringLiteral("the power went off"));
    };
    EXPECT_THROW(schema::upgradeSchema(db(), steps), platform::DbError);
    // The step had made all its changes when it threw, so an equal snapshot shows that table
    // changes are rolled back together with rows.
    EXPECT_EQ(structure(db()), before);
    EXPECT_EQ(schema::storedSchemaVersion(db()), 0);

    // A later step, failing on its first run, after the real ones.
    steps = schema::upgradeSteps();
    const int next = int(steps.size()) + 1;
    bool failOnce = true;
    steps.push_back({next, QStringLiteral("下一步"), [&failOnce](platform::DbSession &session) {
                         // The table is created before the failure so that there is something to
                         // roll back. Had it stayed, the second run would fail on creating it
                         // again.
                         session.exec(QStringLiteral("create table dy_next (id integer)"));
                         // std::exchange returns the old value and stores false: the first run
                         // throws, the next one goes through.
                         if (std::exchange(failOnce, false))
                             throw platform::DbError(QStringLiteral("the server went away"));
                     }});
    EXPECT_THROW(schema::upgradeSchema(db(), steps), platform::DbError);
    // The real steps committed one by one, so the version stands at the last of them although the
    // call as a whole threw.
    EXPECT_EQ(schema::storedSchemaVersion(db()), next - 1);
    EXPECT_FALSE(hasTable(QStringLiteral("dy_next")));

    const schema::UpgradeReport report = schema::upgradeSchema(db(), steps);
    EXPECT_EQ(report.from, next - 1);
    // The target is the last step of the list passed in, which here lies one above the program's
    // own version.
    EXPECT_EQ(report.to, next);
    EXPECT_EQ(report.changes, QStringList{QStringLiteral("版本 %1：下一步").arg(next)});
    EXPECT_TRUE(hasTable(QStringLiteral("dy_next")));
}

// A step that finds its changes already made (a version recorded behind what the database holds)
// runs again without failing and leaves the schema as it found it. The first step starts the
// record of versions: a database without it is the release before them.
TEST_F(UpgradeTest, EveryStepRunsAgainOnADatabaseThatHasItsChanges)
{
    schema::upgradeSchema(db());
    const QStringList upgraded = structure(db());
    // Going down from the newest version reruns one more step each round. With a current version
    // of 5, for example, round 4 records 3 and runs steps 4 and 5, which is 5 - 4 + 1 = 2 changes.
    for (int version = schema::currentSchemaVersion(); version >= 2; --version) {
        SCOPED_TRACE(version);
        db().exec(QStringLiteral("update dy_sjkbb set bbh=:v"), {{QStringLiteral("v"), version - 1}});
        const schema::UpgradeReport report = schema::upgradeSchema(db());
        EXPECT_EQ(report.to, schema::currentSchemaVersion());
        EXPECT_EQ(report.changes.size(), schema::currentSchemaVersion() - version + 1);
        // The snapshot includes row counts, so a step that inserted its starting rows a second
        // time would be caught too.
        EXPECT_EQ(structure(db()), upgraded);
    }
}

// Two consoles starting at once: the second waits for the first one's step and then finds it
// done; each later step is run by whichever takes its lock first.
TEST_F(UpgradeTest, TwoProgramsUpgradingAtOnceRunEachStepOnce)
{
    schema::UpgradeReport first;
    testing_support::AnotherConsole other(params());
    // The other console has run its upgrade code but keeps its work uncommitted, so the call below
    // meets a step in progress. The commit follows after 500 ms, while this program is waiting.
    ASSERT_TRUE(other.hold([&first](platform::DbSession &session) {
        first = schema::upgradeSchema(session);
    })) << other.error().toStdString();
    other.commitAfter(std::chrono::milliseconds(500));

    const schema::UpgradeReport second = schema::upgradeSchema(db());

    // The first report is read only after the other console has finished, as its upgrade may still
    // be adding to it until then.
    ASSERT_TRUE(other.finish()) << other.error().toStdString();
    // The first step is the held one's; after it either program may take the next. Between them
    // every step ran, and none twice.
    ASSERT_FALSE(first.changes.isEmpty());
    EXPECT_TRUE(first.changes.first().startsWith(QStringLiteral("版本 1：")));
    QStringList versions;
    // A change reads "版本 1：" followed by its title; the part before the colon is enough to
    // identify the step.
    for (const QString &change : first.changes + second.changes)
        versions.append(change.section(QStringLiteral("："), 0, 0));
    // The two programs may have taken turns, so the joined list has no fixed order. Both lists are
    // sorted as text, which puts "版本 10" before "版本 2" in each alike. A step run twice would
    // appear twice and make the lists differ.
    versions.sort();
    QStringList expected;
    for (int version = 1; version <= schema::currentSchemaVersion(); ++version)
        expected.append(QStringLiteral("版本 %1").arg(version));
    expected.sort();
    EXPECT_EQ(versions, expected);
    // Whichever program ran the last step, this one has to end at the current version.
    EXPECT_EQ(second.to, schema::currentSchemaVersion());
    // The two starting rows are there once; a second run of the step that inserts them would have
    // shown in this count.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from dy_bcsd")).toInt(), 2);
}
