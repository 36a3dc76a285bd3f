#pragma once

#include "tests/support/RecordingPrompter.h"
#include "tests/updater/UpdateServer.h"
#include "updater/TForm_downloadfile.h"
#include "updater/UpdateSettings.h"
#include "updater/UpdateSignature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace testing_support {

// The installed console and the new builds are shell scripts that answer --version with their
// number and leave a mark when started, so the tests see which of them the updater started. The
// mark is written beside and renamed into place, so a test never reads it empty while it is written.
inline QByteArray programText(const QByteArray &name, const QByteArray &number)
{
    return "#!/bin/sh\nif [ \"$1\" = --version ]; then echo " + number +
           "; exit 0; fi\n"
           "dir=\"$(dirname \"$0\")\"\necho " +
           name + " > \"$dir/started.part\" && mv \"$dir/started.part\" \"$dir/started\"\n";
}

// Large enough that the download arrives in several pieces.
inline QByteArray buildText(const QByteArray &name, const QByteArray &number)
{
    return programText(name, number) + "# " + QByteArray(300 * 1024, 'x') + '\n';
}

inline const QByteArray kOldProgram = programText("old", "5");
inline const QByteArray kNewBuild = buildText("new", "6");
inline constexpr QFile::Permissions kOldMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther;
inline const QByteArray kVictim = "a file of someone else's\n";
inline constexpr QFile::Permissions kVictimMode = QFile::ReadOwner | QFile::WriteOwner;

inline QString signTool()
{
    return QDir(qEnvironmentVariable("TARNXT_BIN_DIR")).filePath(QStringLiteral("tarnxt_sign"));
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Runs the signing tool; returns its standard output, failing the test when it fails and
// `mustSucceed` holds.
inline QByteArray runSignTool(const QStringList &arguments, bool mustSucceed = true, int *exitCode = nullptr)
{
    QProcess tool;
    tool.start(signTool(), arguments);
    EXPECT_TRUE(tool.waitForFinished(30000));
    if (exitCode)
        *exitCode = tool.exitCode();
    if (mustSucceed) {
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }
    return tool.readAllStandardOutput();
}

// A key pair made by the tool: the secret key file and the public key's settings text.
struct Publisher
{
    QString secretKeyFile;
    QString publicKey;
};

inline Publisher makePublisher(const QTemporaryDir &keys, const QString &name)
{
    Publisher publisher{keys.filePath(name), QString()};
    const QString out = QString::fromLatin1(runSignTool({QStringLiteral("keygen"), publisher.secretKeyFile}));
    const qsizetype at = out.indexOf(QLatin1String("publickey="));
    publisher.publicKey = out.mid(at + 10).trimmed();
    return publisher;
}

// What the publisher puts beside a build: its number and its signature, as the tool writes them.
struct Signed
{
    QByteArray number;
    QByteArray signature;
};

inline Signed signatureOf(const QByteArray &build, const Publisher &publisher)
{
    QTemporaryDir dir;
    const QString buildFile = dir.filePath(QStringLiteral("tarnxt_server"));
    writeFile(buildFile, build);
    QFile::setPermissions(buildFile, kOldMode);
    runSignTool({QStringLiteral("sign"), publisher.secretKeyFile, buildFile});
    return {readFile(buildFile + QStringLiteral(".build")), readFile(buildFile + QStringLiteral(".sig"))};
}

inline bool waitForFile(const QString &path, int ms)
{
    for (int waited = 0; waited < ms && !QFile::exists(path); waited += 50)
        QTest::qWait(50);
    return QFile::exists(path);
}

class UpdaterTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        keys = new QTemporaryDir;
        publisher = new Publisher(makePublisher(*keys, QStringLiteral("publisher.key")));
        stranger = new Publisher(makePublisher(*keys, QStringLiteral("stranger.key")));
    }
    static void TearDownTestSuite()
    {
        delete stranger;
        delete publisher;
        delete keys;
    }

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(server.listen());
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &fileSizeLimit), 0);
        setInstallation("timeout=5\n");
        writeFile(program(), kOldProgram);
        QFile::setPermissions(program(), kOldMode);
        writeFile(victim(), kVictim);
        QFile::setPermissions(victim(), kVictimMode);
        // The address as an installation writes it, without the scheme.
        setUpdateUrl(QStringLiteral("127.0.0.1:%1/tarnxt_server").arg(server.port()));
        publish(server, "/tarnxt_server", kNewBuild, signatureOf(kNewBuild, *publisher));
    }

    void TearDown() override { ::setrlimit(RLIMIT_FSIZE, &fileSizeLimit); }

    static void publish(UpdateServer &on, const QByteArray &path, const QByteArray &build, const Signed &sig)
    {
        on.setRoute(path, {200, build, -1});
        on.setRoute(path + ".build", {200, sig.number, -1});
        on.setRoute(path + ".sig", {200, sig.signature, -1});
    }

    // installation.ini with the publisher's key and `more` settings of [update].
    void setInstallation(const QByteArray &more)
    {
        writeFile(home.filePath(QStringLiteral("installation.ini")),
                  "[update]\npublickey=" + publisher->publicKey.toLatin1() + '\n' + more);
    }

    QString program() const { return home.filePath(QStringLiteral("tarnxt_server")); }
    // A file outside the installation that a link put in the updater's way points at.
    QString victim() const { return outside.filePath(QStringLiteral("victim")); }
    QString marker() const { return home.filePath(QStringLiteral("started")); }

    void setUpdateUrl(const QString &url)
    {
        writeFile(home.filePath(QStringLiteral("server.ini")), "[update]\nurl=" + url.toUtf8() + '\n');
    }

    // Shows the window, which starts the update, and waits for the run to end.
    updater::UpdateRun::Outcome runUpdate(updater::TForm_downloadfile &form)
    {
        QSignalSpy ended(&form, &updater::TForm_downloadfile::updateEnded);
        form.show();
        EXPECT_TRUE(ended.wait(60000));
        return ended.isEmpty() ? updater::UpdateRun::Outcome::Unreachable
                               : ended.first().first().value<updater::UpdateRun::Outcome>();
    }

    QStringList logLines(const updater::TForm_downloadfile &form) const
    {
        QStringList lines;
        for (int i = 0; i < form.ListBox1->count(); ++i)
            lines << form.ListBox1->item(i)->text();
        return lines;
    }

    // What is left in the installation directory besides the settings and the console.
    QStringList leftovers() const
    {
        QStringList names = QDir(home.path()).entryList(QDir::Files | QDir::Hidden);
        for (const char *known :
             {"server.ini", "installation.ini", "tarnxt_server", "started", "started.part"})
            names.removeAll(QLatin1String(known));
        return names;
    }

    static inline QTemporaryDir *keys = nullptr;
    static inline Publisher *publisher = nullptr;
    static inline Publisher *stranger = nullptr;

    QTemporaryDir home;
    QTemporaryDir outside;
    UpdateServer server;
    struct rlimit fileSizeLimit = {};
    testing_support::RecordingPrompter prompter;
};

} // namespace testing_support
