#include "UpdateServer.h"

#include "tests/support/RecordingPrompter.h"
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

using updater::TForm_downloadfile;
using Outcome = updater::UpdateRun::Outcome;

namespace {

// The installed console and the new builds are shell scripts that answer --version with their
// number and leave a mark when started, so the tests see which of them the updater started.
QByteArray programText(const QByteArray &name, const QByteArray &number)
{
    return "#!/bin/sh\nif [ \"$1\" = --version ]; then echo " + number + "; exit 0; fi\necho " + name +
           " > \"$(dirname \"$0\")/started\"\n";
}

// Large enough that the download arrives in several pieces.
QByteArray buildText(const QByteArray &name, const QByteArray &number)
{
    return programText(name, number) + "# " + QByteArray(300 * 1024, 'x') + '\n';
}

const QByteArray kOldProgram = programText("old", "5");
const QByteArray kNewBuild = buildText("new", "6");
constexpr QFile::Permissions kOldMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther;
const QByteArray kVictim = "a file of someone else's\n";
constexpr QFile::Permissions kVictimMode = QFile::ReadOwner | QFile::WriteOwner;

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

// Runs the signing tool; returns its standard output, failing the test when it fails and
// `mustSucceed` holds.
QByteArray runSignTool(const QStringList &arguments, bool mustSucceed = true, int *exitCode = nullptr)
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

Publisher makePublisher(const QTemporaryDir &keys, const QString &name)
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

Signed signatureOf(const QByteArray &build, const Publisher &publisher)
{
    QTemporaryDir dir;
    const QString buildFile = dir.filePath(QStringLiteral("tarnxt_server"));
    writeFile(buildFile, build);
    QFile::setPermissions(buildFile, kOldMode);
    runSignTool({QStringLiteral("sign"), publisher.secretKeyFile, buildFile});
    return {readFile(buildFile + QStringLiteral(".build")), readFile(buildFile + QStringLiteral(".sig"))};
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
    QTemporaryDir outside;
    UpdateServer server;
    struct rlimit fileSizeLimit = {};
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
    // What a killed run left: its download and the old console it kept.
    writeFile(home.filePath(QStringLiteral("tarnxt_server.update-Killed1234")), "partial");
    writeFile(home.filePath(QStringLiteral("tarnxt_server.old-Killed1234")), kOldProgram);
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
    EXPECT_EQ(logLines(form).filter(QStringLiteral("版本 5 换为版本 6")).size(), 1);
    EXPECT_EQ(logLines(form).filter(QStringLiteral("已下载 %1 字节到").arg(kNewBuild.size())).size(), 1)
        << logLines(form).join('\n').toStdString();
    EXPECT_EQ(form.lb_wait->text(), QStringLiteral("升级完成。"));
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

// A redirect is followed for the check, the HEAD, the download, its number and its signature.
TEST_F(UpdaterTest, RedirectsAreFollowed)
{
    for (const QByteArray suffix : {"", ".build", ".sig"})
        server.setRoute("/moved" + suffix, {302, "moved", -1, true, "/tarnxt_server" + suffix});
    setUpdateUrl(server.url(QStringLiteral("/moved")));
    TForm_downloadfile form(home.path(), prompter);

    EXPECT_EQ(runUpdate(form), Outcome::Replaced) << logLines(form).join('\n').toStdString();

    EXPECT_EQ(readFile(program()), kNewBuild);
    EXPECT_TRUE(waitForFile(marker(), 10000));
    for (const QByteArray request :
         {"HEAD /moved", "GET /moved.build", "GET /moved.sig", "GET /tarnxt_server.sig"})
        EXPECT_TRUE(server.requests().contains(request)) << request.constData();
}

// An https address that sends the updater to http is refused, before anything is downloaded.
TEST_F(UpdaterTest, RedirectFromHttpsToHttpIsRefused)
{
    const QString tls =
        QDir(qEnvironmentVariable("TARNXT_SOURCE_DIR")).filePath(QStringLiteral("tests/updater/tls"));
    UpdateServer secure;
    ASSERT_TRUE(
        secure.listenTls(tls + QStringLiteral("/loopback.crt"), tls + QStringLiteral("/loopback.key")));
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    trusting.addCaCertificates(QSslCertificate::fromPath(tls + QStringLiteral("/loopback.crt")));
    QSslConfiguration::setDefaultConfiguration(trusting);

    // Served over https itself, the build installs: the certificate is trusted.
    publish(secure, "/tarnxt_server", kNewBuild, signatureOf(kNewBuild, *publisher));
    setUpdateUrl(secure.url(QStringLiteral("/tarnxt_server")));
    {
        TForm_downloadfile form(home.path(), prompter);
        EXPECT_EQ(runUpdate(form), Outcome::Replaced) << logLines(form).join('\n').toStdString();
        EXPECT_TRUE(waitForFile(marker(), 10000));
    }

    writeFile(program(), kOldProgram);
    secure.setRoute("/moved",
                    {302, "moved", -1, true, server.url(QStringLiteral("/tarnxt_server")).toUtf8()});
    setUpdateUrl(secure.url(QStringLiteral("/moved")));
    const qsizetype plainRequests = server.requests().size();
    TForm_downloadfile form(home.path(), prompter);
    EXPECT_EQ(runUpdate(form), Outcome::Unreachable);
    QSslConfiguration::setDefaultConfiguration(before);

    const QStringList lines = logLines(form);
    EXPECT_EQ(lines.filter(QStringLiteral("从 https 转到 http，已拒绝")).size(), 1)
        << lines.join('\n').toStdString();
    EXPECT_TRUE(form.lb_wait->text().contains(QStringLiteral("https"))) << form.lb_wait->text().toStdString();
    EXPECT_EQ(server.requests().size(), plainRequests);
    EXPECT_EQ(readFile(program()), kOldProgram);
}

// The usual day: the server offers the build in place, or an older one. Only its number is
// fetched; the console in place is started, and the window says so without an error box.
TEST_F(UpdaterTest, ABuildNoNewerIsNotDownloadedAndTheInstalledConsoleIsStarted)
{
    for (const QByteArray number : {"5", "4"}) {
        SCOPED_TRACE(number.constData());
        const QByteArray offered = buildText("offered", number);
        publish(server, "/tarnxt_server", offered, signatureOf(offered, *publisher));
        QFile::remove(marker());
        prompter.clear();
        const qsizetype before = server.requests().size();
        TForm_downloadfile form(home.path(), prompter);

        EXPECT_EQ(runUpdate(form), Outcome::UpToDate) << logLines(form).join('\n').toStdString();

        EXPECT_EQ(server.requests().mid(before),
                  (QList<QByteArray>{"GET /tarnxt_server", "GET /tarnxt_server.build"}));
        EXPECT_EQ(logLines(form).filter(QStringLiteral("已是最新版本")).size(), 1)
            << logLines(form).join('\n').toStdString();
        EXPECT_TRUE(form.lb_wait->text().contains(QStringLiteral("已是最新版本")))
            << form.lb_wait->text().toStdString();
        EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.texts.join('\n').toStdString();
        ASSERT_TRUE(waitForFile(marker(), 10000));
        EXPECT_EQ(readFile(marker()).trimmed(), "old");
        EXPECT_EQ(readFile(program()), kOldProgram);
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
        EXPECT_FALSE(form.sb_down->isHidden());
    }
}

namespace {

struct FailureCase
{
    const char *name;
    void (*arrange)(UpdaterTest &);
    Outcome outcome;
    const char *reason; // part of the log line, the header and the error box that says what went wrong
    bool errorBox;      // the refusal is also shown in a message box
    bool transferEnded; // "完成" is shown
    QByteArray started; // which console was started: "old", or empty for none
    // Called between verification and installation with the downloaded file's name.
    void (*beforeInstall)(UpdaterTest &, const QString &) = nullptr;
};

// A build that arrives in several pieces but is larger than the installation allows.
void allowOnly100000Bytes(UpdaterTest &t)
{
    t.setInstallation("timeout=5\nmaxsize=100000\n");
}

const FailureCase kFailures[] = {
    {"Unreachable",
     [](UpdaterTest &t) {
         QTcpServer closed;
         ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
         const quint16 port = closed.serverPort();
         closed.close();
         t.setUpdateUrl(QStringLiteral("http://127.0.0.1:%1/tarnxt_server").arg(port));
     },
     Outcome::Unreachable, "服务器拒绝连接", false, false, ""},
    {"NotFound", [](UpdaterTest &t) { t.setUpdateUrl(t.server.url(QStringLiteral("/missing"))); },
     Outcome::Unreachable, "回答状态 404", false, false, ""},
    // A refusal the check counts as reachable: the transfer follows and fails.
    {"Forbidden",
     [](UpdaterTest &t) {
         t.server.setRoute("/tarnxt_server", {403, "forbidden", -1});
     },
     Outcome::TransferFailed, "HTTP 状态 403", true, false, "old"},
    // The server sends a little and then nothing, with the connection open.
    {"StalledBody",
     [](UpdaterTest &t) {
         t.setInstallation("timeout=1\n");
         t.server.setRoute("/tarnxt_server", {200, kNewBuild, 1024, true, {}, true});
     },
     Outcome::TransferFailed, "1 秒内没有收到数据", true, true, "old"},
    {"TruncatedBody",
     [](UpdaterTest &t) {
         t.server.setRoute("/tarnxt_server", {200, kNewBuild, kNewBuild.size() / 2});
     },
     Outcome::TransferFailed, "只收到", true, true, "old"},
    // The disk fills up under the download: a failed write, not a bad signature.
    {"WriteFails",
     [](UpdaterTest &) {
         std::signal(SIGXFSZ, SIG_IGN);
         struct rlimit small = {};
         ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &small), 0);
         small.rlim_cur = 64 * 1024;
         ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
     },
     Outcome::TransferFailed, "写入下载文件失败", true, true, "old"},
    {"BuildAnnouncedTooLarge", allowOnly100000Bytes, Outcome::Rejected, "maxsize", true, false, "old"},
    {"BuildTooLargeWithoutAnnouncedLength",
     [](UpdaterTest &t) {
         allowOnly100000Bytes(t);
         t.server.setRoute("/tarnxt_server", {200, kNewBuild, -1, false});
     },
     Outcome::Rejected, "maxsize", true, true, "old"},
    {"SignatureTooLong",
     [](UpdaterTest &t) {
         t.server.setRoute("/tarnxt_server.sig",
                           {200, signatureOf(kNewBuild, *UpdaterTest::publisher).signature + 'x', -1});
     },
     Outcome::Rejected, "不是 64 字节", true, true, "old"},
    // Cut short on the way: refused for its length, not taken for a signature that fails.
    {"SignatureTooShort",
     [](UpdaterTest &t) {
         t.server.setRoute("/tarnxt_server.sig",
                           {200, signatureOf(kNewBuild, *UpdaterTest::publisher).signature.left(63), -1});
     },
     Outcome::Rejected, "不是 64 字节", true, true, "old"},
    {"SignedByAnotherKey",
     [](UpdaterTest &t) {
         UpdaterTest::publish(t.server, "/tarnxt_server", kNewBuild,
                              signatureOf(kNewBuild, *UpdaterTest::stranger));
     },
     Outcome::Rejected, "签名校验失败", true, true, "old"},
    {"SignatureOfAnotherBuild",
     [](UpdaterTest &t) {
         t.server.setRoute(
             "/tarnxt_server.sig",
             {200, signatureOf(buildText("new", "6") + "#", *UpdaterTest::publisher).signature, -1});
     },
     Outcome::Rejected, "签名校验失败", true, true, "old"},
    // The number is signed with the bytes: a newer number beside an old signed build fails.
    {"NumberNotTheSignedOne",
     [](UpdaterTest &t) {
         t.server.setRoute("/tarnxt_server.build", {200, "7\n", -1});
     },
     Outcome::Rejected, "签名校验失败", true, true, "old"},
    {"ConsoleWithoutNumber", [](UpdaterTest &t) { writeFile(t.program(), programText("old", "five")); },
     Outcome::Rejected, "没有报出版本号", true, false, "old"},
    {"NumberMissing",
     [](UpdaterTest &t) {
         t.server.setRoute("/tarnxt_server.build", {404, "not found", -1});
     },
     Outcome::Rejected, "取不到新程序的版本号", true, false, "old"},
    {"SignatureMissing",
     [](UpdaterTest &t) {
         t.server.setRoute("/tarnxt_server.sig", {404, "not found", -1});
     },
     Outcome::Rejected, "取不到签名", true, true, "old"},
    {"NoPublicKeyInstalled",
     [](UpdaterTest &t) { writeFile(t.home.filePath(QStringLiteral("installation.ini")), "[update]\n"); },
     Outcome::Rejected, "公钥", true, true, "old"},
    // The old console stays and is started, as it was when its file could not be overwritten.
    {"ReadOnlyConsole",
     [](UpdaterTest &t) {
         QFile::setPermissions(t.program(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
     },
     Outcome::ReplaceFailed, "只读", true, true, "old"},
    // Someone who may write the directory swaps the verified file for his own.
    {"SwappedAfterVerification", [](UpdaterTest &) {}, Outcome::ReplaceFailed, "不是校验过的", true, true,
     "old",
     [](UpdaterTest &, const QString &downloaded) {
         writeFile(downloaded + QStringLiteral(".rogue"), programText("rogue", "99"));
         QFile::setPermissions(downloaded + QStringLiteral(".rogue"), kOldMode);
         ASSERT_EQ(std::rename(QFile::encodeName(downloaded + QStringLiteral(".rogue")).constData(),
                               QFile::encodeName(downloaded).constData()),
                   0);
     }},
    // ... or for a link to a file elsewhere, which must not be changed nor become the console.
    {"LinkedAfterVerification", [](UpdaterTest &) {}, Outcome::ReplaceFailed, "不是校验过的", true, true,
     "old",
     [](UpdaterTest &t, const QString &downloaded) {
         ASSERT_TRUE(QFile::remove(downloaded));
         ASSERT_TRUE(QFile::link(t.victim(), downloaded));
     }},
};

class UpdaterFailureTest : public UpdaterTest, public ::testing::WithParamInterface<FailureCase>
{};

} // namespace

TEST_P(UpdaterFailureTest, KeepsTheOldConsoleAndSaysWhy)
{
    const FailureCase &c = GetParam();
    c.arrange(*this);
    const QByteArray oldProgram = readFile(program());
    TForm_downloadfile form(home.path(), prompter);
    if (c.beforeInstall)
        form.updateRun().setBeforeInstall(
            [&](const QString &downloaded) { c.beforeInstall(*this, downloaded); });

    EXPECT_EQ(runUpdate(form), c.outcome);
    ::setrlimit(RLIMIT_FSIZE, &fileSizeLimit);

    const QString reason = QString::fromUtf8(c.reason);
    const QStringList lines = logLines(form);
    EXPECT_EQ(lines.filter(reason).size(), 1) << lines.join('\n').toStdString();
    // The log speaks the operator's language and says what it did with the download.
    EXPECT_TRUE(lines.filter(QStringLiteral("Error")).isEmpty()) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("download")).isEmpty()) << lines.join('\n').toStdString();
    EXPECT_TRUE(form.lb_wait->text().contains(reason)) << form.lb_wait->text().toStdString();
    EXPECT_FALSE(form.lb_wait->text().contains(QStringLiteral("正在升级")));
    EXPECT_EQ(readFile(program()), oldProgram);
    EXPECT_FALSE(QFileInfo(program()).isSymLink());
    EXPECT_EQ(readFile(victim()), kVictim);
    EXPECT_EQ(QFile::permissions(victim()) & ~QFile::Permissions(0x0F00), kVictimMode);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    if (c.errorBox) {
        ASSERT_EQ(prompter.texts.size(), 1);
        EXPECT_TRUE(prompter.texts.first().startsWith(QStringLiteral("未升级，旧程序保留。")));
        EXPECT_TRUE(prompter.texts.first().contains(reason)) << prompter.texts.first().toStdString();
        EXPECT_EQ(form.ProgressBar1->value(), 0);
    } else {
        EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.texts.join('\n').toStdString();
    }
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

// The console tells its build number without a display, and the signing tool signs only a
// numbered build.
TEST(BuildNumber, ConsolePrintsItsNumberAndTheToolRefusesAnUnnumberedBuild)
{
    QProcess console;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    console.setProcessEnvironment(environment);
    console.start(QDir(qEnvironmentVariable("TARNXT_BIN_DIR")).filePath(QStringLiteral("tarnxt_server")),
                  {QStringLiteral("--version")});
    ASSERT_TRUE(console.waitForFinished(30000));
    EXPECT_EQ(console.exitCode(), 0);
    EXPECT_TRUE(updater::signature::buildNumberFromText(console.readAllStandardOutput()).has_value());

    QTemporaryDir dir;
    const Publisher publisher = makePublisher(dir, QStringLiteral("publisher.key"));
    for (const QByteArray number : {"0", "", "5x"}) {
        const QString build = dir.filePath(QStringLiteral("tarnxt_server"));
        writeFile(build, programText("unnumbered", number));
        QFile::setPermissions(build, kOldMode);
        int exitCode = 0;
        runSignTool({QStringLiteral("sign"), publisher.secretKeyFile, build}, false, &exitCode);
        EXPECT_NE(exitCode, 0) << number.constData();
        EXPECT_FALSE(QFile::exists(build + QStringLiteral(".sig"))) << number.constData();
    }
}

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
