// Measures the console's start to the login dialog against a bare program that shows the same
// dialog and nothing else (this program run with --bare).
//
//   startup_bench [RUNS]
//
// Both programs end themselves once the login dialog has been painted (TARNXT_EXIT_AT_LOGIN), so
// each run is the time from starting the process to the dialog on screen. Runs alternate in one
// process, on the embedded database and, when TARNXT_TEST_PG names a server, on PostgreSQL; the
// bench prints the medians, their ratio and each program's peak memory.

#include "platform/InstallationDir.h"
#include "platform/Prompter.h"
#include "platform/db/DbSession.h"
#include "platform/db/PostgresKeywords.h"
#include "shell/AppContext.h"
#include "shell/ConsoleStartup.h"
#include "shell/TForm_login.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kDefaultRuns = 21;
constexpr int kWarmUpRuns = 3;

// The bare program: the application object, the settings the dialog reads, the dialog.
int bareLogin(int argc, char *argv[])
{
    QApplication app(argc, argv);
    platform::MessageBoxPrompter prompter;
    shell::AppContext context(platform::installationDir(), prompter);
    shell::TForm_login dialog(context);
    shell::exitOnFirstPaintWhenMeasuring(&dialog);
    dialog.exec();
    return 0;
}

// Runs one program to its end and prints its peak resident memory (kB); run in a process of its
// own, so that the program is its only child.
int peakMemory(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(3);
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(app.arguments().at(2), args);
    process.waitForFinished(60000);
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
}

bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(text.toUtf8());
    return true;
}

// An installation directory whose main database opens: an embedded file made from nothing (an
// empty database opens like a full one), or the PostgreSQL server of the environment.
bool prepareInstallation(const QString &dir, const QString &backend)
{
    QString server = QStringLiteral("[connect]\nip=\n");
    QString ini = QStringLiteral("[database]\n");
    if (backend == QLatin1String("sqlite")) {
        platform::ConnectionParams p;
        p.driver = QStringLiteral("QSQLITE");
        p.database = QDir(dir).filePath(QStringLiteral("kelo_sever.db"));
        platform::DbSession session(QStringLiteral("startup_bench"));
        session.configure(p);
        if (!session.open())
            return false;
        session.close();
        ini += QStringLiteral("driver=QSQLITE\nfile=kelo_sever.db\n");
    } else {
        const platform::ConnectionParams p =
            platform::postgresParamsFromKeywords(qEnvironmentVariable("TARNXT_TEST_PG"));
        server = QStringLiteral("[connect]\nip=%1\n").arg(p.host);
        ini += QStringLiteral("driver=QPSQL\nport=%1\ncatalogue=%2\nlogin=%3\npassword=%4\n")
                   .arg(p.port)
                   .arg(p.database, p.user, p.password);
    }
    ini += QStringLiteral("\n[taxcollection]\ndriver=QODBC\n\n[texts]\nowner=测试地方税务局\n");
    return writeFile(QDir(dir).filePath(QStringLiteral("server.ini")), server) &&
           writeFile(QDir(dir).filePath(QStringLiteral("installation.ini")), ini);
}

struct Program
{
    const char *name;
    QString path;
    QStringList args;
};

// Milliseconds from starting the program to its end at the painted login dialog; -1 on failure.
double runOnce(const Program &program, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QProcess::nullDevice()); // Qt's platform notes, every run
    QElapsedTimer timer;
    timer.start();
    process.start(program.path, program.args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

long peakKb(const QString &self, const Program &program, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(self, QStringList{QStringLiteral("--peak"), program.path} + program.args);
    process.waitForFinished(60000);
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed().toLong();
}

int measure(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : kDefaultRuns;
    const QString self = QCoreApplication::applicationFilePath();
    const Program programs[] = {
        {"console", QStringLiteral(CONSOLE_BIN_DIR "/tarnxt_server"), {}},
        {"bare", self, {QStringLiteral("--bare")}},
    };

    QStringList backends{QStringLiteral("sqlite")};
    if (!qEnvironmentVariableIsEmpty("TARNXT_TEST_PG"))
        backends.append(QStringLiteral("postgres"));

    // Without a display the programs paint offscreen, as the tests do.
    const bool display =
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const QString platform = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
                                 ? (display ? QStringLiteral("default") : QStringLiteral("offscreen"))
                                 : qEnvironmentVariable("QT_QPA_PLATFORM");
    std::printf("start to the painted login dialog, %d alternating runs each (QPA %s)\n", runs,
                qPrintable(platform));
    std::printf("%-9s %12s %12s %7s %14s %14s\n", "database", "console ms", "bare ms", "ratio",
                "console peak kB", "bare peak kB");
    for (const QString &backend : backends) {
        QTemporaryDir home;
        if (!home.isValid() || !prepareInstallation(home.path(), backend)) {
            std::fprintf(stderr, "cannot prepare the %s installation\n", qPrintable(backend));
            return 1;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARNXT_HOME"), home.path());
        env.insert(QStringLiteral("TARNXT_EXIT_AT_LOGIN"), QStringLiteral("1"));
        if (platform != QLatin1String("default"))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);

        QList<double> times[2];
        for (int i = 0; i < kWarmUpRuns + runs; ++i) {
            for (int p = 0; p < 2; ++p) {
                const double ms = runOnce(programs[p], env);
                if (ms < 0) {
                    std::fprintf(stderr, "%s did not reach the login dialog\n", programs[p].name);
                    return 1;
                }
                if (i >= kWarmUpRuns)
                    times[p].append(ms);
            }
        }
        const double console = median(times[0]);
        const double bare = median(times[1]);
        std::printf("%-9s %12.1f %12.1f %7.2f %14ld %14ld\n", qPrintable(backend), console, bare,
                    console / bare, peakKb(self, programs[0], env), peakKb(self, programs[1], env));
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--bare") == 0)
        return bareLogin(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], "--peak") == 0)
        return peakMemory(argc, argv);
    return measure(argc, argv);
}
