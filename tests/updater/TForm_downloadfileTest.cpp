#include "UpdateServer.h"

#include "tests/support/RecordingPrompter.h"
#include "updater/TForm_downloadfile.h"
#include "updater/UpdateSettings.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using updater::TForm_downloadfile;
using Outcome = updater::UpdateRun::Outcome;

namespace {

// The installed console and the new build are shell scripts that leave a mark when started, so
// the tests see which of the two the updater started.
QByteArray programText(const QByteArray &name)
{
    return "#!/bin/sh\necho " + name + " > \"$(dirname \"$0\")/started\"\n";
}

const QByteArray kOldProgram = programText("old");
// Large enough that the download arrives in several pieces.
const QByteArray kNewBuild = programText("new") + "# " + QByteArray(300 * 1024, 'x') + '\n';
constexpr QFile::Permissions kOldMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther;

QString signTool()
{
    return QDir(qEnvironmentVariable("TARNXT_BIN_DIR")).filePath(QStringLiteral("tarnxt_sign"));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Runs the signing tool; returns its standard output, failing the test when it fails.
QByteArray runSignTool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(signTool(), arguments);
    EXPECT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    return tool.readAllStandardOutput();
}

// A key pair made by the tool: the secret key file and the public key's settings text.
struct Publisher
{
    QString secretKeyFile;
    QString publicKey;
};

Publisher makePublisher(const QTemporaryDir &keys, const QString &name)
{
    Publisher publisher{keys.filePath(name), QString()};
    const QString out = QString::fromLatin1(runSignTool({QStringLiteral("keygen"), publisher.secretKeyFile}));
    const qsizetype at = out.indexOf(QLatin1String("publickey="));
    publisher.publicKey = out.mid(at + 10).trimmed();
    return publisher;
}

QByteArray signatureOf(const QByteArray &build, const Publisher &publisher)
{
    QTemporaryDir dir;
    const QString buildFile = dir.filePath(QStringLiteral("tarnxt_server"));
    writeFile(buildFile, build);
    runSignTool({QStringLiteral("sign"), publisher.secretKeyFile, buildFile});
    return readFile(buildFile + QStringLiteral(".sig"));
}

bool waitForFile(const QString &path, int ms)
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
        writeFile(home.filePath(QStringLiteral("installation.ini")),
                  "[update]\npublickey=" + publisher->publicKey.toLatin1() + "\ntimeout=5\n");
        writeFile(program(), kOldProgram);
        QFile::setPermissions(program(), kOldMode);
        // The address as an installation writes it, without the scheme.
        setUpdateUrl(QStringLiteral("127.0.0.1:%1/tarnxt_server").arg(server.port()));
        server.setRoute("/tarnxt_server", {200, kNewBuild, -1});
        server.setRoute("/tarnxt_server.sig", {200, signatureOf(kNewBuild, *publisher), -1});
    }

    QString program() const { return home.filePath(QStringLiteral("tarnxt_server")); }
    QString marker() const { return home.filePath(QStringLiteral("started")); }

    void setUpdateUrl(const QString &url)
    {
        writeFile(home.filePath(QStringLiteral("server.ini")), "[update]\nurl=" + url.toUtf8() + '\n');
    }

    // Shows the window, which starts the update, and waits for the run to end.
    Outcome runUpdate(TForm_downloadfile &form)
    {
        QSignalSpy ended(&form, &TForm_downloadfile::updateEnded);
        form.show();
        EXPECT_TRUE(ended.wait(60000));
        return ended.isEmpty() ? Outcome::Unreachable : ended.first().first().value<Outcome>();
    }

    QStringList logLines(const TForm_downloadfile &form) const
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
        for (const char *known : {"server.ini", "installation.ini", "tarnxt_server", "started"})
            names.removeAll(QLatin1String(known));
        return names;
    }

    static QTemporaryDir *keys;
    static Publisher *publisher;
    static Publisher *stranger;

    QTemporaryDir home;
    UpdateServer server;
    testing_support::RecordingPrompter prompter;
};

QTemporaryDir *UpdaterTest::keys = nullptr;
Publisher *UpdaterTest::publisher = nullptr;
Publisher *UpdaterTest::stranger = nullptr;

} // namespace

TEST_F(UpdaterTest, SignedBuildReplacesTheConsoleKeepsItsPermissionsAndStartsIt)
{
    // While the signature is fetched, the build waits in a file of its own beside the console,
    // readable by the updater's account only.
    QStringList pending;
    QFile::Permissions pendingMode;
    server.setOnRequest([&](const QByteArray &request) {
        if (request != "GET /tarnxt_server.sig")
            return;
        pending = leftovers();
        if (pending.size() == 1)
            pendingMode = QFile::permissions(home.filePath(pending.first())) & ~QFile::Permissions(0x0F00);
    });
    TForm_downloadfile form(home.path(), prompter);
    EXPECT_TRUE(form.sb_down->isHidden());

    EXPECT_EQ(runUpdate(form), Outcome::Replaced) << logLines(form).join('\n').toStdString();

    EXPECT_EQ(readFile(program()), kNewBuild);
    EXPECT_EQ(QFile::permissions(program()) & ~QFile::Permissions(0x0F00), kOldMode);
    ASSERT_TRUE(waitForFile(marker(), 10000)) << logLines(form).join('\n').toStdString();
    EXPECT_EQ(readFile(marker()).trimmed(), "new");
    EXPECT_EQ(form.ProgressBar1->maximum(), kNewBuild.size());
    EXPECT_EQ(form.ProgressBar1->value(), kNewBuild.size());
    EXPECT_EQ(logLines(form).filter(QStringLiteral("已替换")).size(), 1)
        << logLines(form).join('\n').toStdString();
    EXPECT_FALSE(form.sb_down->isHidden());
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    ASSERT_EQ(pending.size(), 1) << pending.join(' ').toStdString();
    EXPECT_EQ(pendingMode, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(prompter.texts.isEmpty());
    EXPECT_TRUE(server.requests().contains("HEAD /tarnxt_server"));
    EXPECT_TRUE(server.requests().contains("GET /tarnxt_server.sig"));

    // Showing the window again starts no second update.
    const qsizetype requests = server.requests().size();
    form.hide();
    form.show();
    QTest::qWait(200);
    EXPECT_EQ(server.requests().size(), requests);

    QSignalSpy closed(&form, &QDialog::accepted);
    QTest::mouseClick(form.sb_down, Qt::LeftButton);
    EXPECT_EQ(closed.size(), 1);
}

// The check waits for the configured time and asks again two seconds later.
TEST_F(UpdaterTest, AnAddressThatDoesNotAnswerInTimeIsAskedAgain)
{
    writeFile(home.filePath(QStringLiteral("installation.ini")),
              "[update]\npublickey=" + publisher->publicKey.toLatin1() + "\ntimeout=1\n");
    server.setUnanswered(1);
    TForm_downloadfile form(home.path(), prompter);

    EXPECT_EQ(runUpdate(form), Outcome::Replaced) << logLines(form).join('\n').toStdString();

    const QList<QByteArray> requests = server.requests();
    ASSERT_GE(requests.size(), 2);
    EXPECT_EQ(requests.at(0), "GET /tarnxt_server");
    EXPECT_EQ(requests.at(1), "GET /tarnxt_server");
    EXPECT_EQ(readFile(program()), kNewBuild);
    EXPECT_TRUE(waitForFile(marker(), 10000));
}

namespace {

struct FailureCase
{
    const char *name;
    void (*arrange)(UpdaterTest &);
    Outcome outcome;
    const char *logText; // part of the log line that says what went wrong
    bool errorBox;       // the transport's error is also shown in a message box
    bool transferEnded;  // "完成" is shown
    QByteArray started;  // which console was started: "old", or empty for none
};

const FailureCase kFailures[] = {
    {"Unreachable",
     [](UpdaterTest &t) {
         QTcpServer closed;
         ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
         const quint16 port = closed.serverPort();
         closed.close();
         t.setUpdateUrl(QStringLiteral("http://127.0.0.1:%1/tarnxt_server").arg(port));
     },
     Outcome::Unreachable, "无法连接升级地址", false, false, ""},
    {"NotFound", [](UpdaterTest &t) { t.setUpdateUrl(t.server.url(QStringLiteral("/missing"))); },
     Outcome::Unreachable, "回答状态 404", false, false, ""},
    // A refusal the check counts as reachable: the transfer follows and fails.
    {"Forbidden",
     [](UpdaterTest &t) {
         t.server.setRoute("/tarnxt_server", {403, "forbidden", -1});
     },
     Outcome::TransferFailed, "查询", true, false, ""},
    {"TruncatedBody",
     [](UpdaterTest &t) {
         t.server.setRoute("/tarnxt_server", {200, kNewBuild, kNewBuild.size() / 2});
     },
     Outcome::TransferFailed, "下载", true, true, ""},
    {"SignedByAnotherKey",
     [](UpdaterTest &t) {
         t.server.setRoute("/tarnxt_server.sig", {200, signatureOf(kNewBuild, *UpdaterTest::stranger), -1});
     },
     Outcome::Rejected, "签名校验失败", false, true, ""},
    {"SignatureOfAnotherBuild",
     [](UpdaterTest &t) {
         t.server.setRoute("/tarnxt_server.sig",
                           {200, signatureOf(kOldProgram, *UpdaterTest::publisher), -1});
     },
     Outcome::Rejected, "签名校验失败", false, true, ""},
    {"SignatureMissing",
     [](UpdaterTest &t) {
         t.server.setRoute("/tarnxt_server.sig", {404, "not found", -1});
     },
     Outcome::Rejected, "取不到签名", false, true, ""},
    {"NoPublicKeyInstalled",
     [](UpdaterTest &t) { writeFile(t.home.filePath(QStringLiteral("installation.ini")), "[update]\n"); },
     Outcome::Rejected, "公钥", false, true, ""},
    // The old console stays and is started, as it was when its file could not be overwritten.
    {"ReadOnlyConsole",
     [](UpdaterTest &t) {
         QFile::setPermissions(t.program(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
     },
     Outcome::ReplaceFailed, "只读", false, true, "old"},
};

class UpdaterFailureTest : public UpdaterTest, public ::testing::WithParamInterface<FailureCase>
{};

} // namespace

TEST_P(UpdaterFailureTest, KeepsTheOldConsoleAndSaysWhy)
{
    const FailureCase &c = GetParam();
    c.arrange(*this);
    TForm_downloadfile form(home.path(), prompter);

    EXPECT_EQ(runUpdate(form), c.outcome);

    const QStringList lines = logLines(form);
    EXPECT_EQ(lines.filter(QString::fromUtf8(c.logText)).size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(readFile(program()), kOldProgram);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    EXPECT_EQ(prompter.texts.size(), c.errorBox ? 1 : 0) << prompter.texts.join('\n').toStdString();
    EXPECT_EQ(form.sb_down->isHidden(), !c.transferEnded);
    if (c.started.isEmpty()) {
        QTest::qWait(300);
        EXPECT_FALSE(QFile::exists(marker()));
    } else {
        ASSERT_TRUE(waitForFile(marker(), 10000));
        EXPECT_EQ(readFile(marker()).trimmed(), c.started);
    }
}

INSTANTIATE_TEST_SUITE_P(Updater, UpdaterFailureTest, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase> &info) { return info.param.name; });

TEST(UpdateAddress, NamedSchemesStayOthersGetHttp)
{
    const struct
    {
        const char *written;
        const char *fetched;
    } cases[] = {
        {"https://updates.example/tarnxt_server", "https://updates.example/tarnxt_server"},
        {"HTTP://updates.example/tarnxt_server", "HTTP://updates.example/tarnxt_server"},
        {"updates.example:8080/tarnxt_server", "http://updates.example:8080/tarnxt_server"},
        {" updates.example/tarnxt_server ", "http://updates.example/tarnxt_server"},
        {"", "http://"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(updater::updateAddress(QString::fromUtf8(c.written)), QString::fromUtf8(c.fetched))
            << c.written;
}
