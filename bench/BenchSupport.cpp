/*
 * Gives the benchmarks their common ground: databases filled with predictable rows, a console
 * opened over them, and plain Qt counterparts to time it against. A fill goes through
 * fillFirstTables, which makes a fresh database, creates the schema and inserts rows by
 * insertMany; a BenchConsole later opens that database through installation files it writes into
 * the same directory. The page statement captured by recordFirstPage can be replayed by
 * PlainView::search. The window and waiting helpers run the Qt event loop, so they need a live
 * application object. Database failures surface either as false with the reason on standard error
 * or as a thrown DbError.
 */
#include "bench/BenchSupport.h"

#include "platform/db/PostgresKeywords.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridModel.h"
#include "schema/Schema.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

// Rows per insert statement. Placeholders grow with it: a table of 22 columns already binds 2,200
// values at once, and databases limit how many one statement may have.
constexpr int kBatch = 100;

void writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text.toUtf8());
}

} // namespace

platform::ConnectionParams connection(const QString &backend, const QString &dir)
{
    platform::ConnectionParams p;
    if (backend == QLatin1String("sqlite")) {
        p.driver = QStringLiteral("QSQLITE");
        p.database = QDir(dir).filePath(QStringLiteral("kelo_sever.db"));
        return p;
    }
    return platform::postgresParamsFromKeywords(qEnvironmentVariable("TARNXT_TEST_PG"));
}

int measureOnBackends(const QStringList &args, int defaultRuns,
                      const std::function<int(const QString &, int)> &measure)
{
    // args.at(0) is the program's own name, so the backend is the second entry and the run count
    // the third.
    const QString which = args.size() > 1 ? args.at(1) : QStringLiteral("both");
    const int runs = args.size() > 2 ? args.at(2).toInt() : defaultRuns;
    int status = 0;
    try {
        // Each backend is skipped only when the other one is named, so "both" passes this test and
        // the next.
        if (which != QLatin1String("postgres"))
            status |= measure(QStringLiteral("sqlite"), runs);
        if (which != QLatin1String("sqlite")) {
            // A missing server is reported but leaves the status alone, so a default run still
            // succeeds with SQLite only.
            if (qEnvironmentVariable("TARNXT_TEST_PG").isEmpty())
                std::fprintf(stderr, "postgres: TARNXT_TEST_PG names no server\n");
            else
                status |= measure(QStringLiteral("postgres"), runs);
        }
    } catch (const platform::DbError &e) {
        // A DbError ends the whole measurement: when SQLite throws, PostgreSQL is not tried.
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return status;
}

std::optional<platform::ConnectionParams> freshDatabase(const QString &backend, const QString &dir,
                                                        const QString &catalogue)
{
    platform::ConnectionParams params = connection(backend, dir);
    if (backend != QLatin1String("postgres")) {
        // Removing the file is enough, because SQLite makes an empty one when the database is next
        // opened.
        QFile::remove(params.database);
        return params;
    }
    // This session stays on the database the connection settings name, since PostgreSQL cannot
    // drop the database a session is connected to. Only the returned parameters point at the new
    // catalogue.
    platform::DbSession server(QStringLiteral("server"));
    if (!openSession(server, params))
        return std::nullopt;
    // A catalogue name is the benchmark's own constant, never a value from outside.
    server.exec(QStringLiteral("drop database if exists %1").arg(catalogue));
    server.exec(QStringLiteral("create database %1 encoding 'UTF8'").arg(catalogue));
    params.database = catalogue;
    return params;
}

QString officeCode(int i)
{
    // Pads to five digits, so 7 gives 24010000007. The fill and the console's jurisdiction both
    // use this function, which is what makes their codes match.
    return QStringLiteral("240100%1").arg(i, 5, 10, QLatin1Char('0'));
}

QString taxpayerId(int i)
{
    // Pads to seven digits, so 7 gives 240100000000007.
    return QStringLiteral("24010000%1").arg(i, 7, 10, QLatin1Char('0'));
}

bool openSession(platform::DbSession &db, const platform::ConnectionParams &params)
{
    db.configure(params);
    if (db.open())
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(db.lastError()));
    return false;
}

bool fillFirstTables(platform::DbSession &db, const QString &backend, const QString &dir,
                     const QString &catalogue, int offices, int taxpayers, const QString &taxpayerName)
{
    const std::optional<platform::ConnectionParams> fresh = freshDatabase(backend, dir, catalogue);
    if (!fresh || !openSession(db, *fresh))
        return false;
    if (db.backend() == platform::DbBackend::Sqlite) {
        // A throw-away file: no need to survive a crash while it is filled, and the indexes of a
        // million random dates want a cache that holds them.
        db.exec(QStringLiteral("pragma synchronous = off"));
        // A negative cache size counts in KiB: 524288 KiB is 512 MiB.
        db.exec(QStringLiteral("pragma cache_size = -524288"));
    }
    schema::createSchema(db);
    insertMany(db, QStringLiteral("dy_swjg"), {QStringLiteral("swjgbm"), QStringLiteral("swjgmc")}, offices,
               [](int i) {
                   return QVariantList{officeCode(i), QStringLiteral("第%1税务分局").arg(i)};
               });
    insertMany(db, QStringLiteral("dy_kpdw"),
               {QStringLiteral("qy_id"), QStringLiteral("dwmc"), QStringLiteral("swjgbm")}, taxpayers,
               [&](int i) {
                   // Taxpayers go round the offices in turn: with 20 offices, taxpayer 23 belongs
                   // to office 3. The office count must therefore be above zero whenever there are
                   // taxpayers.
                   return QVariantList{taxpayerId(i), taxpayerName.arg(i), officeCode(i % offices)};
               });
    return true;
}

void insertMany(platform::DbSession &db, const QString &table, const QStringList &columns, int count,
                const std::function<QVariantList(int)> &row)
{
    // Builds the text for a given number of rows: two rows of three columns end in "values
    // (?,?,?),(?,?,?)".
    const auto statement = [&](int rows) {
        QStringList tuples;
        for (int r = 0; r < rows; ++r) {
            QStringList marks;
            for (int c = 0; c < columns.size(); ++c)
                marks.append(QStringLiteral("?"));
            tuples.append(QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
        }
        return QStringLiteral("insert into %1 (%2) values %3")
            .arg(table, columns.join(QLatin1Char(',')), tuples.join(QLatin1Char(',')));
    };
    // Prepared once and run again for each full batch; only a shorter last batch needs a statement
    // of its own. 250 rows run the full one twice and then a partial one of 50.
    QSqlQuery full(db.database());
    full.prepare(statement(kBatch));
    platform::ScopedTransaction transaction(db);
    for (int start = 0; start < count; start += kBatch) {
        const int rows = std::min(kBatch, count - start);
        QSqlQuery partial(db.database());
        QSqlQuery &query = rows == kBatch ? full : partial;
        if (rows != kBatch)
            partial.prepare(statement(rows));
        for (int r = 0; r < rows; ++r) {
            // Values are bound by position, so row() must return exactly one value per column, in
            // the order of the columns. Positions start again from the first after each exec.
            for (const QVariant &value : row(start + r))
                query.addBindValue(value);
        }
        if (!query.exec())
            throw platform::DbError(
                QStringLiteral("insert into %1 failed: %2").arg(table, query.lastError().text()));
    }
    // Reached only when all batches went in, since a failed one throws above.
    transaction.commit();
}

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB. It is a high-water mark that does not fall when memory is
    // freed, so work done earlier in the process counts too.
    return usage.ru_maxrss / 1024;
}

// Sorts its own copy, so the caller's order of runs stays. The list must not be empty, and an even
// count gives the upper of the two middle values: 1, 2, 3, 4 gives 3.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Prints instead of opening a message box, which would hold the benchmark until someone closed it.
void BenchConsole::PrintingPrompter::message(QWidget *, const QString &text, Icon)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

void writeInstallation(const QString &dir, const platform::ConnectionParams &params, const QString &extra)
{
    QString ini = QStringLiteral("[database]\ndriver=%1\n").arg(params.driver);
    if (params.driver == QLatin1String("QSQLITE"))
        ini += QStringLiteral("file=%1\n").arg(params.database);
    else
        ini += QStringLiteral("port=%1\ncatalogue=%2\nlogin=%3\npassword=%4\n")
                   .arg(params.port)
                   .arg(params.database, params.user, params.password);
    // extra follows the keys of the [database] section, so lines without a section header of their
    // own belong to that section.
    writeFile(QDir(dir).filePath(QStringLiteral("installation.ini")), ini + extra);
    writeFile(QDir(dir).filePath(QStringLiteral("server.ini")),
              QStringLiteral("[connect]\nip=%1\n").arg(params.host));
}

BenchConsole::BenchConsole(const QString &backend, const QString &dir, int offices, const QString &catalogue)
{
    platform::ConnectionParams params = connection(backend, dir);
    if (backend == QLatin1String("postgres"))
        params.database = catalogue;
    // The context gets only the directory, so the connection has to be in the files there before
    // it is made.
    writeInstallation(dir, params);

    m_context = std::make_unique<shell::AppContext>(dir, m_prompter);
    m_connected = m_context->connectMainDatabase();
    // The context exists even when the connection fails, so context() can still be called, but the
    // query offices are then not set.
    if (!m_connected) {
        std::fprintf(stderr, "%s\n", qPrintable(m_context->db().lastError()));
        return;
    }
    QStringList codes;
    for (int i = 0; i < offices; ++i)
        codes.append(officeCode(i));
    m_context->login().queryOffices = shell::OfficeList(codes);
}

namespace {

// Runs the events until `done`, woken by each as a window's event loop is (not after a sleep,
// which held every answer back by up to a millisecond more); false when `msecs` passed first.
bool runEventsUntil(const std::function<bool()> &done, int msecs)
{
    const QDeadlineTimer deadline(msecs);
    QTimer wake; // only bounds each wait, for the deadline
    wake.start(50);
    // The condition is tested before the first wait, so one that already holds runs no events.
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Asked once more, so that a condition met in the last round counts even though the deadline
    // has passed.
    return done();
}

} // namespace

// Returns at once when no count is running, so the search must have been started before.
bool waitForTotals(const platform::ResultGrid &grid, int msecs)
{
    return runEventsUntil([&grid] { return !grid.isCounting(); }, msecs);
}

// Waits for a ladder to appear, so a result that gets none uses up the whole time limit and
// returns false. Call it only where a ladder is expected.
bool waitForLadder(const platform::ResultGrid &grid, int msecs)
{
    return runEventsUntil([&grid] { return !grid.model()->ladder().isEmpty(); }, msecs);
}

void settle()
{
    // A few rounds: what one round runs may post more (a layout its paint, a measuring its next
    // part).
    for (int round = 0; round < 20; ++round)
        QCoreApplication::processEvents();
}

RecordedStatement recordFirstPage(platform::DbSession &db, const std::function<void()> &click)
{
    RecordedStatement page;
    db.setStatementObserver([&page](const QString &sql, const QVariantMap &binds) {
        // Only the first match is kept; later pages read during the same click are ignored.
        if (page.sql.isEmpty() && sql.contains(QLatin1String(":grid_limit")))
            page = {sql, binds};
    });
    // The click must run its page statement before it returns, because the observer is taken off
    // right after.
    click();
    db.setStatementObserver(nullptr);
    if (page.sql.isEmpty())
        throw platform::DbError(QStringLiteral("the window read no first page"));
    return page;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    const QList<QByteArray> parts = file.readAll().split(' ');
    // The file reads like "0.52 0.48 0.40 2/345 6789"; the first three fields are the averages and
    // the rest is dropped.
    return parts.size() < 3 ? QStringLiteral("?")
                            : QString::fromLatin1(parts.at(0) + ' ' + parts.at(1) + ' ' + parts.at(2));
}

namespace {

// Shows `window` and lets it be exposed and painted, as a screen has it.
void showSettled(QWidget &window)
{
    window.show();
    // windowHandle() may be null until the window is shown, hence the double test. The rounds are
    // bounded, so a window that is never exposed cannot hang the benchmark.
    for (int i = 0; i < 100 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
        QApplication::processEvents();
    QApplication::processEvents();
}

} // namespace

void bindNamed(QSqlQuery &query, const QString &sql, const QVariantMap &binds)
{
    for (auto it = binds.cbegin(); it != binds.cend(); ++it) {
        // One set of values serves both the page and the footer statement, so values such as the
        // page limit are passed over where the statement does not name them.
        if (sql.contains(QLatin1Char(':') + it.key()))
            query.bindValue(QLatin1Char(':') + it.key(), it.value());
    }
}

// Copies what it needs from `like` here and keeps no pointer to it. The window is built even when
// the connection fails, so ask connected() before searching.
PlainView::PlainView(const platform::ConnectionParams &params, const QTableView *like)
    : m_db(QStringLiteral("plain-view"))
{
    m_connected = openSession(m_db, params);
    auto *layout = new QVBoxLayout(&m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new QTableView(&m_window);
    m_view->setModel(&m_model);
    m_view->verticalHeader()->setDefaultSectionSize(like->verticalHeader()->defaultSectionSize());
    m_view->verticalHeader()->setVisible(like->verticalHeader()->isVisible());
    m_view->setFixedSize(like->size());
    // Only remembered for now: the view has no columns to size until search() gives the model a
    // result.
    for (int c = 0; like->model() && c < like->model()->columnCount(); ++c)
        m_widths.append(like->columnWidth(c));
    m_footer = new QLabel(&m_window);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);
    showSettled(m_window);
}

PlainView::Times PlainView::search(const QString &pageSql, const QString &footerSql, const QVariantMap &binds)
{
    Times times;
    QElapsedTimer timer;
    timer.start();
    QSqlQuery page(m_db.database());
    page.prepare(pageSql);
    bindNamed(page, pageSql, binds);
    if (!page.exec())
        throw platform::DbError(page.lastError().text());
    // The model takes over the query and needs to move about in its rows, so unlike the footer's
    // it is not made forward-only.
    m_model.setQuery(std::move(page));
    // Columns past the copied widths are those the window reads without showing: with 12 widths
    // and 15 columns, the last three are hidden.
    for (int c = 0; c < m_model.columnCount(); ++c) {
        if (c < m_widths.size())
            m_view->setColumnWidth(c, m_widths.at(c));
        else
            m_view->setColumnHidden(c, true);
    }
    // The whole view painted, as the grid is (its row numbers, scroll bars and headers with
    // the rows): painting the rows alone left the view's layout to after the clock stopped.
    m_window.repaint();
    times.rows = timer.nsecsElapsed() / 1e6;

    QSqlQuery footer(m_db.database());
    footer.setForwardOnly(true);
    footer.prepare(footerSql);
    bindNamed(footer, footerSql, binds);
    // An aggregate without grouping gives exactly one row, so finding none is treated as a failure
    // too.
    if (!footer.exec() || !footer.next())
        throw platform::DbError(footer.lastError().text());
    QStringList figures;
    const int width = footer.record().count();
    for (int c = 0; c < width; ++c)
        figures.append(footer.value(c).toString());
    // The footer statement must therefore have its count as the first column.
    times.count = footer.value(0).toLongLong();
    m_footer->setText(figures.join(QStringLiteral("    ")));
    m_footer->repaint();
    // The timer was not restarted, so this figure includes the time for the rows.
    times.footer = timer.nsecsElapsed() / 1e6;
    return times;
}

PlainForm::PlainForm(const QWidget &like)
{
    auto *grid = new QGridLayout(&m_window);
    // The search goes through nested children as well, so the line edit inside a date edit counts
    // as an edit.
    const int labels = int(like.findChildren<QLabel *>().size());
    const int edits = int(like.findChildren<QLineEdit *>().size());
    const int combos = int(like.findChildren<QComboBox *>().size());
    const int buttons = int(like.findChildren<QPushButton *>().size());
    int row = 0;
    m_number = new QLabel(&m_window);
    grid->addWidget(m_number, row++, 0, 1, 2);
    for (int i = 1; i < std::max(labels, edits + combos); ++i, ++row) {
        grid->addWidget(new QLabel(QStringLiteral("项目%1").arg(i), &m_window), row, 0);
        if (i <= edits) {
            m_edits.append(new QLineEdit(&m_window));
            grid->addWidget(m_edits.last(), row, 1);
        } else if (i <= edits + combos) {
            auto *combo = new QComboBox(&m_window);
            combo->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
            grid->addWidget(combo, row, 1);
        }
    }
    // Two buttons a row below the fields: buttons 0 and 1 share the first row, 2 and 3 the next.
    for (int i = 0; i < buttons; ++i)
        grid->addWidget(new QPushButton(QStringLiteral("按钮%1").arg(i), &m_window), row + i / 2, i % 2);
    m_window.resize(like.size());
    showSettled(m_window);
    // Filled at once, so that the first startOver() has texts to clear.
    fillIn();
}

void PlainForm::fillIn()
{
    for (QLineEdit *edit : m_edits)
        edit->setText(QStringLiteral("已填写"));
    QApplication::processEvents();
}

void PlainForm::startOver(const QString &number)
{
    for (QLineEdit *edit : m_edits)
        edit->clear();
    m_number->setText(number);
    if (!m_edits.isEmpty())
        m_edits.first()->setFocus();
    // Lets the changes paint before returning, so a caller timing this call measures the painting
    // as well.
    QApplication::processEvents();
}

} // namespace bench
