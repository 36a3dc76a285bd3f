// Signs builds of the console for the updater.
//
//   tarnxt_sign keygen SECRET_KEY_FILE
//       makes a key pair: writes the secret key (readable by its owner only; never overwrites an
//       existing file) and prints the installation.ini line with the public key.
//   tarnxt_sign sign SECRET_KEY_FILE BUILD
//       writes BUILD.sig, the detached signature the update server publishes beside BUILD.
#include "updater/UpdateSignature.h"

#include <QFile>
#include <QTextStream>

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

int signBuild(const QString &secretPath, const QString &buildPath)
{
    QFile secretFile(secretPath);
    if (!secretFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(secretPath, secretFile.errorString()));
    const QByteArray secret =
        sig::keyFromText(QString::fromLatin1(secretFile.readAll()), sig::kSecretKeyBytes);
    if (secret.isEmpty())
        return fail(QStringLiteral("%1 holds no secret key").arg(secretPath));

    QFile build(buildPath);
    if (!build.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(buildPath, build.errorString()));
    const QByteArray signature = sig::sign(build.readAll(), secret);

    QFile out(buildPath + QStringLiteral(".sig"));
    if (!out.open(QIODevice::WriteOnly) || out.write(signature) != signature.size() || !out.flush())
        return fail(QStringLiteral("cannot write %1: %2").arg(out.fileName(), out.errorString()));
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
