#pragma once

#include "platform/Prompter.h"
#include "platform/db/DbSession.h"
#include "shell/AppContext.h"

#include <QLabel>
#include <QList>
#include <QSqlQueryModel>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

// What every benchmark of a query window needs: its database, its filled tables and its figures.
namespace platform {
class ResultGrid;
}

namespace bench {

// The embedded database file in `dir`, or the server named by TARNXT_TEST_PG.
platform::ConnectionParams connection(const QString &backend, const QString &dir);
// An empty database for a benchmark to fill: the embedded file in `dir` removed, or the
// catalogue `catalogue` made anew on the shared server. Nothing, with the reason printed, when the
// server cannot be reached.
// Runs `measure(backend, runs)` on the backends `args` names ("sqlite", "postgres" or, by
// default, both; the shared server only when TARNXT_TEST_PG names one), `runs` from the second
// argument or `defaultRuns`. The exit status: any failure of a run.
int measureOnBackends(const QStringList &args, int defaultRuns,
                      const std::function<int(const QString &, int)> &measure);
// Writes the installation files of a console in `dir` that opens `params`; `extra` is appended to
// installation.ini.
void writeInstallation(const QString &dir, const platform::ConnectionParams &params,
                       const QString &extra = QString());
std::optional<platform::ConnectionParams> freshDatabase(const QString &backend, const QString &dir,
                                                        const QString &catalogue);
// Opens `db` on `params`; false, with the reason printed, when it cannot.
bool openSession(platform::DbSession &db, const platform::ConnectionParams &params);
// Binds to the prepared `query` those of `binds` whose placeholders `sql` names.
void bindNamed(QSqlQuery &query, const QString &sql, const QVariantMap &binds);
// The i-th office code of the filled data.
QString officeCode(int i);
// The i-th taxpayer id of the filled data.
QString taxpayerId(int i);
// What every filled query benchmark starts from: a fresh database (see freshDatabase) opened on
// `db` with the schema, `offices` tax offices and `taxpayers` taxpayers spread over them, the
// i-th named `taxpayerName` with i for %1. False, with the reason printed, when the database
// cannot be reached.
bool fillFirstTables(platform::DbSession &db, const QString &backend, const QString &dir,
                     const QString &catalogue, int offices, int taxpayers, const QString &taxpayerName);
// Inserts `count` rows of `row(i)` into `table` in one transaction, a hundred rows a statement.
void insertMany(platform::DbSession &db, const QString &table, const QStringList &columns, int count,
                const std::function<QVariantList(int)> &row);
// The process's peak resident memory so far.
long peakMegabytes();
double median(QList<double> values);
// Lets the events run until the grid's footer is counted (the grid itself never waits).
bool waitForTotals(const platform::ResultGrid &grid, int msecs = 120000);
// Lets the events run until the ladder of the grid's order, read after its count, is in.
bool waitForLadder(const platform::ResultGrid &grid, int msecs = 120000);
// Lets the events already due run out (the layouts, paints and measuring one program left for its
// event loop), so that they are not timed with whatever the other program does next.
void settle();
// The machine's load average over the last 1, 5 and 15 minutes, as the figures were taken under.
QString loadAverage();

// A statement as a window ran it, with its values.
struct RecordedStatement
{
    QString sql;
    QVariantMap binds;
};
// Runs `click` and returns the first statement with the grid's page limit that ran on `db`
// meanwhile: the window's first page, which the plain view then runs as it is, so that both read
// the same rows in the same order.
RecordedStatement recordFirstPage(platform::DbSession &db, const std::function<void()> &click);

// A plain Qt program's view of a query screen, the baseline of a query window: the window's own
// first page statement (recordFirstPage) run into a QSqlQueryModel under a QTableView of the
// window grid's size, columns and row height (the columns the window reads but does not show
// hidden), and the footer's aggregate statement into a QLabel below it. It has a connection of
// its own, opened with the console's session settings.
class PlainView
{
public:
    // `like` is the window grid's view, whose size, column widths and row height it copies.
    PlainView(const platform::ConnectionParams &params, const QTableView *like);
    bool connected() const { return m_connected; }

    struct Times
    {
        double rows = 0;   // ms from the click to the first rows painted
        double footer = 0; // ms from the click to the footer painted
        qint64 count = 0;  // the footer's count (the first column of the aggregate)
    };
    // What a click on the plain program's search button does: `pageSql` into the view, painted,
    // then `footerSql` into the label, painted. Both are given `binds` that they name.
    Times search(const QString &pageSql, const QString &footerSql, const QVariantMap &binds);

private:
    platform::DbSession m_db;
    bool m_connected = false;
    QWidget m_window;
    QTableView *m_view = nullptr;
    QLabel *m_footer = nullptr;
    QSqlQueryModel m_model;
    QList<int> m_widths;
};

// A plain Qt program's form comparable with a console window: as many labels, line edits, combo
// boxes and buttons as `like` in a grid of the same size. The baseline of a save adds its
// starting over (the edits emptied, the next number shown) and painting to the bare statements.
class PlainForm
{
public:
    explicit PlainForm(const QWidget &like);
    // Types into every edit, as the operator filled the form in (not timed).
    void fillIn();
    // Empties the edits, shows `number`, puts the focus on the first edit and lets it paint.
    void startOver(const QString &number);

private:
    QWidget m_window;
    QList<QLineEdit *> m_edits;
    QLabel *m_number = nullptr;
};

// The console over the filled database: its settings written into `dir` (on a server, the bench
// catalogue), connected, with the first `offices` filled offices as its query jurisdiction.
// Messages go to standard error and every question is answered yes.
class BenchConsole
{
public:
    // `catalogue` names the server's database; each benchmark fills its own.
    BenchConsole(const QString &backend, const QString &dir, int offices,
                 const QString &catalogue = QStringLiteral("tarnxt_bench"));
    // False, with the reason printed, when the database cannot be reached.
    bool connected() const { return m_connected; }
    shell::AppContext &context() { return *m_context; }

private:
    struct PrintingPrompter : platform::Prompter
    {
        void message(QWidget *, const QString &text, Icon) override;
        Answer question(QWidget *, const QString &, Icon) override { return Answer::Yes; }
    };
    PrintingPrompter m_prompter;
    std::unique_ptr<shell::AppContext> m_context;
    bool m_connected = false;
};

} // namespace bench
