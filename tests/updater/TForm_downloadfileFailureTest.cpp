#include "tests/updater/UpdaterFixture.h"

using namespace testing_support;
using updater::TForm_downloadfile;
using Outcome = updater::UpdateRun::Outcome;

// The ways an update goes wrong: each keeps the console in place and says why.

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
