/*
 * Turns the two ini files of an installation directory into one ConsoleSettings value, filled by
 * load() from top to bottom. The order matters where a later step uses an earlier one: the server
 * branch of the main database takes its host from the serverIp read out of server.ini. load()
 * raises no error of its own; entries that cannot be used fall back to defaults, and an unreadable
 * password key shows only in its configured flag.
 */
#include "shell/ConsoleSettings.h"

#include <QDir>

namespace shell {

namespace {

constexpr int kDefaultDatabasePort = 4040;

// Base 0 accepts decimal, hexadecimal with 0x and octal with a leading 0, so 010 reads as 8. An
// entry that is missing, not a number or above 65535 returns false and leaves `out` untouched.
bool readKey16(const platform::IniFile &ini, const QString &key, quint16 &out)
{
    bool ok = false;
    const uint value = ini.value(QStringLiteral("password"), key).toUInt(&ok, 0);
    if (!ok || value > 0xFFFF)
        return false;
    out = static_cast<quint16>(value);
    return true;
}

} // namespace

ConsoleSettings ConsoleSettings::load(const QString &installationDir)
{
    const QDir dir(installationDir);
    ConsoleSettings s;
    s.installationDir = dir.absolutePath();
    s.server = platform::IniFile(dir.filePath(QStringLiteral("server.ini")));
    s.installation = platform::IniFile(dir.filePath(QStringLiteral("installation.ini")));
    const platform::IniFile &ini = s.installation;

    s.serverIp = s.server.value(QStringLiteral("connect"), QStringLiteral("ip"));
    s.serviceUrl = s.server.value(QStringLiteral("wsdl"), QStringLiteral("wsdl"));

    const QString db = QStringLiteral("database");
    s.mainDatabase.driver = ini.value(db, QStringLiteral("driver"), QStringLiteral("QSQLITE"));
    s.mainDatabase.options = ini.value(db, QStringLiteral("options"));
    // Another name for mainDatabase, not a copy. Each limit passes its present value as the
    // default, so an absent entry keeps what ConnectionParams starts with.
    platform::ConnectionParams &limits = s.mainDatabase;
    limits.connectTimeout = ini.intValue(db, QStringLiteral("connecttimeout"), limits.connectTimeout);
    limits.keepAliveIdle = ini.intValue(db, QStringLiteral("keepalive"), limits.keepAliveIdle);
    limits.statementTimeout = ini.intValue(db, QStringLiteral("statementtimeout"), limits.statementTimeout);
    limits.busyTimeout = ini.intValue(db, QStringLiteral("busytimeout"), limits.busyTimeout);
    if (s.mainDatabase.driver == QLatin1String("QSQLITE")) {
        const QString file = ini.value(db, QStringLiteral("file"), QStringLiteral("kelo_sever.db"));
        s.mainDatabase.database = dir.filePath(file);
        // The installation tool creates the embedded database; the console never does.
        s.mainDatabase.mustExist = true;
    } else {
        s.mainDatabase.host = s.serverIp;
        s.mainDatabase.port = ini.intValue(db, QStringLiteral("port"), kDefaultDatabasePort);
        s.mainDatabase.database = ini.value(db, QStringLiteral("catalogue"), QStringLiteral("kelo_sever"));
        s.mainDatabase.user = ini.value(db, QStringLiteral("login"));
        s.mainDatabase.password = ini.value(db, QStringLiteral("password"));
        // How the connection to the shared server is protected, for libpq: "prefer" tries TLS but
        // goes on without it, so that a man in the middle can strip it; "verify-full" checks the
        // server's certificate and name. An sslmode written into the options wins.
        s.sslMode = ini.value(db, QStringLiteral("sslmode")).trimmed();
        if (s.sslMode.isEmpty())
            s.sslMode = QStringLiteral("prefer");
        QString &options = s.mainDatabase.options;
        // Any mention of sslmode in the options suppresses this step. Otherwise the mode is
        // appended, with a semicolon only after existing text: "a=1" becomes "a=1;sslmode=prefer".
        if (!options.contains(QLatin1String("sslmode")))
            options += (options.isEmpty() ? QString() : QStringLiteral(";")) + QStringLiteral("sslmode=") +
                       s.sslMode;
    }

    const QString tc = QStringLiteral("taxcollection");
    s.taxCollection.driver = ini.value(tc, QStringLiteral("driver"), QStringLiteral("QODBC"));
    s.taxCollection.host = ini.value(tc, QStringLiteral("host"));
    // -1 is Qt's value for leaving the port to the driver's default.
    s.taxCollection.port = ini.intValue(tc, QStringLiteral("port"), -1);
    s.taxCollection.database = ini.value(tc, QStringLiteral("database"));
    s.taxCollection.user = ini.value(tc, QStringLiteral("user"));
    s.taxCollection.password = ini.value(tc, QStringLiteral("password"));
    s.taxCollection.options = ini.value(tc, QStringLiteral("options"));

    for (const QString &key : {QStringLiteral("code1"), QStringLiteral("code2")}) {
        const QString code = ini.value(QStringLiteral("administrators"), key);
        // Unset entries are left out, so the list holds zero to two codes.
        if (!code.isEmpty())
            s.administratorCodes.append(code);
    }

    PasswordKey &pk = s.passwordKey;
    // The && stops at the first unreadable part and the parts after it keep their initial values,
    // so the three numbers form a key only when configured is true.
    pk.configured = readKey16(ini, QStringLiteral("key"), pk.key) &&
                    readKey16(ini, QStringLiteral("multiplier"), pk.multiplier) &&
                    readKey16(ini, QStringLiteral("addend"), pk.addend);

    const QStringList menus =
        ini.value(QStringLiteral("menu"), QStringLiteral("show")).split(QLatin1Char(','));
    for (const QString &menu : menus) {
        // Splitting an empty value still yields one empty item, which this test drops; "N_7100,
        // ,N_7220" gives two codes.
        if (!menu.trimmed().isEmpty())
            s.shownMenus.append(menu.trimmed());
    }

    const QString texts = QStringLiteral("texts");
    s.ownerLine = ini.value(texts, QStringLiteral("owner"));
    s.supportContact = ini.value(texts, QStringLiteral("support"));
    s.maker = ini.value(texts, QStringLiteral("maker"));
    s.supportUnit = ini.value(texts, QStringLiteral("supportunit"));
    return s;
}

bool ConsoleSettings::isAdministrator(const QString &operatorCode) const
{
    // An empty operator code is refused whatever the list holds; otherwise the match is exact,
    // case included.
    return !operatorCode.isEmpty() && administratorCodes.contains(operatorCode);
}

} // namespace shell
