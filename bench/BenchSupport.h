#pragma once

#include "platform/DbSession.h"
#include "platform/Prompter.h"
#include "shell/AppContext.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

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
// The i-th office code of the filled data.
QString officeCode(int i);
// The i-th taxpayer id of the filled data.
QString taxpayerId(int i);
// Inserts `count` rows of `row(i)` into `table` in one transaction, a hundred rows a statement.
void insertMany(platform::DbSession &db, const QString &table, const QStringList &columns, int count,
                const std::function<QVariantList(int)> &row);
// The process's peak resident memory so far.
long peakMegabytes();
double median(QList<double> values);
// Lets the events run until the grid's footer is counted (the grid itself never waits).
bool waitForTotals(const platform::ResultGrid &grid, int msecs = 120000);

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
