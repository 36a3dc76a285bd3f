/*
 * Runs the update window against loopback servers and checks the runs that end well or stop before
 * a download, then two pieces that need no window. A window test arranges routes, the installation
 * file or the installed console, builds the form and lets runUpdate carry it to an outcome.
 * Afterwards it compares what the operator sees with what the servers recorded and what lies on
 * disk. The marker file names the console that was started, so it shows what really ran and not
 * just what the log says.
 */
#include "tests/updater/UpdaterFixture.h"

using namespace testing_support;
using updater::TForm_downloadfile;
using Outcome = updater::UpdateRun::Outcome;

TEST_F(UpdaterTest, SignedBuildReplacesTheConsoleKeepsItsPermissionsAndStartsIt)
{
    // While the signature is fetched, the build waits in a file of its own beside the console,
    // readable by the updater's account only.
    QStringList pending;
    QFile::Permissions pendingMode;
    // What a killed run left: its download and the old console it kept.
    writeFile(home.filePath(QStringLiteral("tarnxt_server.update-Killed1234")), "partial");
    writeFile(home.filePath(QStringLiteral("tarnxt_server.old-Killed1234")), kOldProgram);
    // The server calls this before it writes its answer, so the updater still lacks the signature
    // while the directory is looked at.
    server.setOnRequest([&](const QByteArray &request) {
        if (request != "GET /tarnxt_server.sig")
            return;
        pending = leftovers();
        // Qt reports the rights of the user running the process in the bits 0x0F00, beside those
        // of owner, group and others. They are masked out so that the comparison sees the file's
        // own mode only.
        if (pending.size() == 1)
            pendingMode = QFile::permissions(home.filePath(pending.first())) & ~QFile::Permissions(0x0F00);
    });
    TForm_downloadfile form(home.path(), prompter);
    EXPECT_TRUE(form.sb_down->isHidden());

    EXPECT_EQ(runUpdate(form), Outcome::Replaced) << logLines(form).join('\n').toStdString();

    EXPECT_EQ(readFile(program()), kNewBuild);
    EXPECT_EQ(QFile::permissions(program()) & ~QFile::Permissions(0x0F00), kOldMode);
    // The console runs as a process of its own, so its marker may appear only after runUpdate has
    // returned; hence the wait.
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
    // Must stop the test on failure: pendingMode was set only if exactly one file was found.
    ASSERT_EQ(pending.size(), 1) << pending.join(' ').toStdString();
    EXPECT_EQ(pendingMode, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(prompter.texts.isEmpty());
    EXPECT_TRUE(server.requests().contains("HEAD /tarnxt_server"));
    EXPECT_TRUE(server.requests().contains("GET /tarnxt_server.sig"));

    // Showing the window again starts no second update.
    const qsizetype requests = server.requests().size();
    form.hide();
    form.show();
    // A second run would need the event loop to get going. Without this wait the counts could
    // agree just because nothing had had time to happen.
    QTest::qWait(200);
    EXPECT_EQ(server.requests().size(), requests);

    QSignalSpy closed(&form, &QDialog::accepted);
    QTest::mouseClick(form.sb_down, Qt::LeftButton);
    EXPECT_EQ(closed.size(), 1);
}

// The check waits for the configured time and asks again two seconds later.
TEST_F(UpdaterTest, AnAddressThatDoesNotAnswerInTimeIsAskedAgain)
{
    // This replaces the whole file, so the public key has to be written again along with the
    // timeout; without a key the build would be rejected.
    writeFile(home.filePath(QStringLiteral("installation.ini")),
              "[update]\npublickey=" + publisher->publicKey.toLatin1() + "\ntimeout=1\n");
    // The first request is recorded but gets no reply, and its connection stays open, so only the
    // updater's own timeout can end the wait. The second request is answered normally.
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
    // The number and the signature are asked for beside the configured address, not beside the one
    // the redirect led to, so each name needs its own route: /moved.sig answers 302 with the
    // location /tarnxt_server.sig.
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
    // The default configuration is shared by the whole process, so it is put back below once both
    // runs are over. Until then use EXPECT here, not ASSERT: an early return would leave the extra
    // certificate trusted in later tests.
    QSslConfiguration::setDefaultConfiguration(trusting);

    // Served over https itself, the build installs: the certificate is trusted.
    publish(secure, "/tarnxt_server", kNewBuild, signatureOf(kNewBuild, *publisher));
    setUpdateUrl(secure.url(QStringLiteral("/tarnxt_server")));
    {
        TForm_downloadfile form(home.path(), prompter);
        EXPECT_EQ(runUpdate(form), Outcome::Replaced) << logLines(form).join('\n').toStdString();
        EXPECT_TRUE(waitForFile(marker(), 10000));
    }

    // The run above installed the new build. The old one goes back so that the last check can tell
    // an untouched console from a replaced one.
    writeFile(program(), kOldProgram);
    secure.setRoute("/moved",
                    {302, "moved", -1, true, server.url(QStringLiteral("/tarnxt_server")).toUtf8()});
    setUpdateUrl(secure.url(QStringLiteral("/moved")));
    // Counted on the http server, where the redirect points: an unchanged count proves that the
    // target was not even contacted.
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
    // The installed console is number 5, so these are the equal and the lower case.
    for (const QByteArray number : {"5", "4"}) {
        SCOPED_TRACE(number.constData());
        const QByteArray offered = buildText("offered", number);
        // The offer is properly signed, which leaves its number as the only ground for not
        // installing it.
        publish(server, "/tarnxt_server", offered, signatureOf(offered, *publisher));
        // A marker left by the first pass would satisfy the wait in the second at once, even if no
        // console had been started.
        QFile::remove(marker());
        prompter.clear();
        const qsizetype before = server.requests().size();
        TForm_downloadfile form(home.path(), prompter);

        EXPECT_EQ(runUpdate(form), Outcome::UpToDate) << logLines(form).join('\n').toStdString();

        // The first GET is the check that the address answers. A transfer would add a HEAD, a
        // second GET of the build and a GET of the signature.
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

// The console tells its build number without a display, and the signing tool signs only a
// numbered build.
TEST(BuildNumber, ConsolePrintsItsNumberAndTheToolRefusesAnUnnumberedBuild)
{
    QProcess console;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // This variable can select a platform that needs no display, which would hide a console that
    // fails without one.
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
    // Zero does not count as a build number, and 5x must not be read as 5.
    for (const QByteArray number : {"0", "", "5x"}) {
        const QString build = dir.filePath(QStringLiteral("tarnxt_server"));
        writeFile(build, programText("unnumbered", number));
        QFile::setPermissions(build, kOldMode);
        // Starts as success, so the check below fails if runSignTool leaves it unset.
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
