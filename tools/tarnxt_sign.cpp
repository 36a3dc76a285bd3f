// Signs builds of the console for the updater.
//
//   tarnxt_sign keygen SECRET_KEY_FILE
//       makes a key pair: writes the secret key (readable by its owner only; never overwrites an
//       existing file) and prints the installation.ini line with the public key.
//   tarnxt_sign sign SECRET_KEY_FILE BUILD
//       asks BUILD for its number (BUILD --version), then writes BUILD.build, that number, and
//       BUILD.sig, the signature of the number and the bytes together; the update server
//       publishes both beside BUILD.
#include "updater/UpdateSignature.h"

#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <optional>

#include <cstdio>

namespace sig = updater::signature;

namespace {

int usage()
{
    std::fputs("usage: tarnxt_sign keygen SECRET_KEY_FILE\n"
               "       tarnxt_sign sign SECRET_KEY_FILE BUILD\n",
               stderr);
    return 2;
}

int fail(const QString &text)
{
    std::fprintf(stderr, "tarnxt_sign: %s\n", qPrintable(text));
    return 1;
}

int keygen(const QString &secretPath)
{
    const sig::KeyPair pair = sig::generateKeyPair();
    QFile file(secretPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(QStringLiteral("cannot create %1: %2").arg(secretPath, file.errorString()));
    const QByteArray line = sig::keyText(pair.secretKey).toLatin1() + '\n';
    if (file.write(line) != line.size() || !file.flush())
        return fail(QStringLiteral("cannot write %1: %2").arg(secretPath, file.errorString()));
    QTextStream(stdout) << "[update]\npublickey=" << sig::keyText(pair.publicKey) << '\n';
    return 0;
}

// The number the build prints for --version, as the updater will ask the installed console.
std::optional<quint64> buildNumberOf(const QString &buildPath)
{
    QProcess build;
    build.start(buildPath, {QStringLiteral("--version")});
    if (!build.waitForFinished(30000) || build.exitStatus() != QProcess::NormalExit ||
        build.exitCode() != 0) {
        build.kill();
        build.waitForFinished();
        return std::nullopt;
    }
    return sig::buildNumberFromText(build.readAllStandardOutput());
}

bool writeWhole(const QString &path, const QByteArray &content, QString *error)
{
    QFile out(path);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(content) == content.size() &&
        out.flush())
        return true;
    *error = QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
    return false;
}

int signBuild(const QString &secretPath, const QString &buildPath)
{
    QFile secretFile(secretPath);
    if (!secretFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(secretPath, secretFile.errorString()));
    const QByteArray secret =
        sig::keyFromText(QString::fromLatin1(secretFile.readAll()), sig::kSecretKeyBytes);
    if (secret.isEmpty())
        return fail(QStringLiteral("%1 holds no secret key").arg(secretPath));

    const std::optional<quint64> number = buildNumberOf(buildPath);
    if (!number || *number == 0)
        return fail(QStringLiteral("%1 --version prints no build number (configure the console with "
                                   "-DCONSOLE_BUILD_NUMBER=N, N rising with every published build)")
                        .arg(buildPath));

    QFile build(buildPath);
    if (!build.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(buildPath, build.errorString()));
    sig::BuildDigest digest(*number);
    QByteArray piece(1 << 20, '\0');
    for (qint64 got; (got = build.read(piece.data(), piece.size())) != 0;) {
        if (got < 0)
            return fail(QStringLiteral("cannot read %1: %2").arg(buildPath, build.errorString()));
        digest.add(piece.constData(), got);
    }
    const QByteArray signature = digest.sign(secret);

    QString error;
    if (!writeWhole(buildPath + QStringLiteral(".build"), QByteArray::number(*number) + '\n', &error) ||
        !writeWhole(buildPath + QStringLiteral(".sig"), signature, &error))
        return fail(error);
    QTextStream(stdout) << "signed build " << *number << '\n';
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!sig::initialise())
        return fail(QStringLiteral("libsodium cannot start"));
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (command == QLatin1String("keygen") && argc == 3)
        return keygen(QString::fromLocal8Bit(argv[2]));
    if (command == QLatin1String("sign") && argc == 4)
        return signBuild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    return usage();
}
