/*
 * Prepares a new installation in stages: files and directories with their permissions, edits of
 * the settings file, the database catalogue, then the schema with its first rows. The order
 * matters: the database file or catalogue has to exist before a session is opened on it, and
 * seedTrialTaxCodes needs the tables that installDatabase creates. The file and catalogue helpers
 * return false and put the reason in `error`, which must point to a string, while the database
 * stages throw platform::DbError. The refusal functions return the reason itself, and an empty
 * text means that the value is accepted.
 */
#include "tools/Installer.h"

#include "platform/db/DbSession.h"
#include "schema/ReferenceRows.h"
#include "schema/Schema.h"
#include "schema/Upgrade.h"
#include "shell/ConsoleSettings.h"
#include "shell/PasswordHash.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace tools {

// Starts from the defaults of FirstAdministrator and replaces only the office; login and name stay
// as they are. Both values are trimmed, so a key holding nothing but spaces counts as left empty.
// The length of the code is not looked at here: installDatabase refuses a code that is not 11
// characters long.
FirstAdministrator firstAdministrator(const shell::ConsoleSettings &settings)
{
    FirstAdministrator admin;
    const QString code =
        settings.installation.value(QStringLiteral("office"), QStringLiteral("code")).trimmed();
    const QString name =
        settings.installation.value(QStringLiteral("office"), QStringLiteral("name")).trimmed();
    if (!code.isEmpty())
        admin.officeCode = code;
    if (!name.isEmpty())
        admin.officeName = name;
    return admin;
}

// Serves missing and existing files alike: a missing one is created empty, an existing one keeps
// its content and only changes its permissions. A caller that must not create the file has to test
// for it first, as main does for installation.ini.
bool makeOwnerOnlyFile(const QString &path, QString *error)
{
    constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    QFile file(path);
    // NewOnly makes the open fail if the file appears between this test and the open, so a file
    // somebody else has just created is never taken for our own.
    if (!file.exists()) {
        // Created with its final permissions, so that it is never readable by others, not even
        // for a moment.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly)) {
            *error = file.errorString();
            return false;
        }
        file.close();
    }
    // Both paths come through here. It sets the exact mode on a new file whatever the umask left
    // of it, and takes access by group and others away from an existing one.
    if (!file.setPermissions(ownerOnly)) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool makeDataDirectory(const QString &databaseFile, QString *error)
{
    const QFileInfo file(databaseFile);
    QDir directory = file.absoluteDir();
    // An existing directory is left exactly as it is, so a second run does not take back the group
    // access that the commands of sharingCommands gave it.
    if (directory.exists())
        return true;
    // Creates the directory itself together with any missing parents; the owner-only permissions
    // below are set on the last directory alone.
    if (!directory.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("无法创建数据目录 %1").arg(directory.absolutePath());
        return false;
    }
    if (!QFile::setPermissions(directory.absolutePath(),
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        *error = QStringLiteral("无法设置数据目录 %1 的权限").arg(directory.absolutePath());
        return false;
    }
    return true;
}

// Only builds the text of the commands; nothing is run or changed here. The chgrp line passes its
// four values in one arg() call, which replaces them in a single pass, so a path that contains
// something like "%1" is not substituted again.
QStringList sharingCommands(const QString &installationDir, const QString &databaseFile, const QString &group)
{
    const QString programs = QDir(installationDir).absolutePath();
    const QString data = QFileInfo(databaseFile).absolutePath();
    const QString database = QFileInfo(databaseFile).absoluteFilePath();
    const QString settings = QDir(programs).filePath(QStringLiteral("installation.ini"));
    // The leading 2 of mode 2770 is the set-group-ID bit: files created in the data directory take
    // the directory's group, so a journal made by one operator stays accessible to the others.
    QStringList commands;
    if (data == programs) {
        // Operators must never be able to replace the console or the updater, so the
        // database moves out of the program directory first.
        commands << QStringLiteral("# [database] file names a data directory of its own first, e.g. "
                                   "file=/var/lib/tarnxt/kelo_sever.db; then run tarnxt_install again");
        return commands;
    }
    // The programs first: a data directory inside the installation directory is opened to the
    // group after them.
    commands << QStringLiteral("chmod go-w %1 %1/*   # programs writable by their owner only").arg(programs)
             << QStringLiteral("chgrp %1 %2 %3 %4").arg(group, data, database, settings)
             << QStringLiteral("chmod 2770 %1   # the group creates and removes the journal here").arg(data)
             << QStringLiteral("chmod 660 %1").arg(database)
             << QStringLiteral("chmod 640 %1   # read, never written, by the group").arg(settings);
    return commands;
}

// Reads the whole file into lines, changes or adds one of them, and writes everything back through
// a temporary file. Only the first section with this name is searched, and only the first matching
// key in it is replaced.
bool setInstallationValue(const QString &path, const QString &section, const QString &key,
                          const QString &value, QString *error)
{
    QStringList lines;
    {
        QFile file(path);
        if (file.exists()) {
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
                *error = file.errorString();
                return false;
            }
            lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            // Text ending in a newline splits into a last empty element: "a\n" gives "a" and "".
            // Dropping it keeps the file from growing by a blank line on each call, since the
            // write below adds the final newline again. An empty file becomes an empty list.
            if (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
        } else if (!makeOwnerOnlyFile(path, error)) {
            return false;
        }
    }
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    const QString entry = key + QLatin1Char('=') + value;
    // sectionAt is the header's line, or -1 while it has not been found. insertAt is the line
    // after which a new key goes, and -2 once an existing key has been replaced and nothing is
    // left to insert.
    int sectionAt = -1;
    int insertAt = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // The next header ends the section, so a key of the same name in a later section is
            // not touched.
            if (sectionAt >= 0)
                break;
            if (line == header)
                sectionAt = insertAt = i;
            continue;
        }
        if (sectionAt < 0)
            continue;
        if (!line.isEmpty())
            insertAt = i;
        // Read as the console reads it: ";" and "#" begin comments, names keep their case.
        const bool comment = line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'));
        // The name must match as a whole, case included; spaces around it are ignored. A
        // commented-out "#key=..." is kept and the real entry is added beside it.
        if (!comment && line.section(QLatin1Char('='), 0, 0).trimmed() == key) {
            lines[i] = entry;
            insertAt = -2;
            break;
        }
    }
    if (sectionAt < 0)
        lines << QString() << header << entry;
    else if (insertAt >= 0)
        lines.insert(insertAt + 1, entry);

    // QSaveFile keeps the permissions of the file it replaces: owner only.
    QSaveFile file(path);
    // The new content goes to a temporary file that takes the place of the old one at commit(). A
    // failure before that leaves the old settings intact.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        *error = file.errorString();
        return false;
    }
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    // commit() also reports errors of the write above, which is why the result of write() is not
    // tested.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return makeOwnerOnlyFile(path, error);
}

// An empty number is refused too, so callers ask only when a number was given.
QString refusedSmsCheckNumber(const QString &number)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,20}$"));
    if (!digits.match(number).hasMatch())
        return QStringLiteral("短信查询号码只能是数字（最多20位）：%1").arg(number);
    return {};
}

bool ensureCatalogue(const platform::ConnectionParams &params, QString *error)
{
    // A catalogue name cannot be a bound value; accept plain identifiers only.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    // The limit of 63 characters is also PostgreSQL's limit for identifiers. As no quote can pass
    // this check, the name can be put between double quotes in the statement below.
    if (!identifier.match(params.database).hasMatch()) {
        *error = QStringLiteral("数据库名称无效：%1").arg(params.database);
        return false;
    }
    // The target catalogue may not exist yet, so the session connects to the server's standard
    // "postgres" database with the same login.
    platform::ConnectionParams maintenance = params;
    maintenance.database = QStringLiteral("postgres");
    platform::DbSession server(QStringLiteral("tarnxt_install_maintenance"));
    server.configure(maintenance);
    if (!server.open()) {
        // The tool's operator sets the server up: the driver's words say what to change.
        *error = server.lastError() + QLatin1Char('\n') + server.lastErrorDetail();
        return false;
    }
    // PostgreSQL refuses "create database" inside a transaction, so no ScopedTransaction is opened
    // here. The quotes keep the name's capitals, which makes it equal to the datname compared
    // above.
    try {
        if (!server.exists(QStringLiteral("select 1 from pg_database where datname=:name"),
                           {{QStringLiteral("name"), params.database}}))
            server.exec(QStringLiteral("create database \"%1\" encoding 'UTF8'").arg(params.database));
    } catch (const platform::DbError &e) {
        *error = e.message();
        return false;
    }
    return true;
}

QString randomPassword(int length)
{
    // I, O, l, o, 0 and 1 are left out because they are easily confused when a printed password is
    // typed in. That leaves 56 characters; sizeof counts the terminating zero as well, hence the -
    // 1, and the index runs from 0 to 55.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
    QString password;
    for (int i = 0; i < length; ++i)
        password.append(
            QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]));
    return password;
}

QString refusedAdministratorCode(const QString &code)
{
    // New operators are numbered after the largest code stored, as "NQ" and five digits; an
    // administrator code at or above "NQ" would stay the largest, so every new operator would
    // be given the same code again. Two capitals and five digits keep the code's number readable.
    static const QRegularExpression shape(QStringLiteral("^[A-Z]{2}[0-9]{5}$"));
    if (!shape.match(code).hasMatch())
        return QStringLiteral("管理员代码 %1 无效：应为两个大写字母加五位数字（如 GL00001）").arg(code);
    // Compares the text character by character: "GL00001" and "NP99999" sort before "NQ" and pass,
    // while "NQ00001" is refused because a longer text sorts after its own prefix.
    if (code >= QLatin1String("NQ"))
        return QStringLiteral("管理员代码 %1 无效：应排在 \"NQ\" 之前，否则新操作员的编码会重复").arg(code);
    return {};
}

// All checks come before the first change, so a refusal leaves the database as it was. The codes,
// the password key and the office code are checked first, then whether the console's tables are
// already there.
InstallResult installDatabase(platform::DbSession &db, const shell::ConsoleSettings &settings,
                              const FirstAdministrator &admin)
{
    if (settings.administratorCodes.isEmpty())
        throw platform::DbError(QStringLiteral("installation.ini 中未设置管理员代码"));
    // Every code is checked, though only the first one receives an operator row below.
    for (const QString &code : settings.administratorCodes) {
        const QString refusal = refusedAdministratorCode(code);
        if (!refusal.isEmpty())
            throw platform::DbError(QStringLiteral("installation.ini [administrators]：") + refusal);
    }
    if (!settings.passwordKey.configured)
        throw platform::DbError(QStringLiteral("installation.ini 中未设置口令密钥"));
    if (admin.officeCode.size() != 11)
        throw platform::DbError(QStringLiteral("税务机关代码应为11位：%1").arg(admin.officeCode));
    // The operator table stands for an installed database; letter case is ignored in the
    // comparison. All three outcomes refuse, and the stored version only decides which message the
    // operator reads: newer than this tool, older and to be upgraded, or already current.
    if (db.database().tables().contains(QStringLiteral("dy_czy"), Qt::CaseInsensitive)) {
        const int stored = schema::storedSchemaVersion(db);
        if (stored > schema::currentSchemaVersion())
            throw platform::DbError(schema::newerDatabaseText(stored, schema::currentSchemaVersion()));
        if (stored < schema::currentSchemaVersion())
            throw platform::DbError(
                QStringLiteral("数据库已安装，未做任何更改；升级数据库请运行 tarnxt_install --upgrade"));
        throw platform::DbError(QStringLiteral("数据库已安装，未做任何更改"));
    }

    schema::createSchema(db);

    // The result is the only place where the password leaves this function in clear text; the
    // operator row receives its hash.
    InstallResult result;
    result.operatorCode = settings.administratorCodes.first();
    result.login = admin.login;
    result.password = randomPassword(12);

    platform::ScopedTransaction transaction(db);
    schema::seedReferenceRows(db);
    // An office row that is already present is kept with its own name, and admin.officeName is
    // then used for the window unit only.
    if (!db.exists(QStringLiteral("select 1 from dy_swjg where swjgbm=:bm"),
                   {{QStringLiteral("bm"), admin.officeCode}}))
        db.exec(QStringLiteral("insert into dy_swjg (swjgbm,swjgmc,sjswjg,swjgjb,qybj)"
                               " values (:bm,:mc,'',0,'01')"),
                {{QStringLiteral("bm"), admin.officeCode}, {QStringLiteral("mc"), admin.officeName}});
    // The window unit: window stock, the window's invoicing permission and its invoices are
    // filed under the office code as a taxpayer of the office's own register.
    db.exec(QStringLiteral("insert into dy_kpdw (qy_id,dwmc,kyrq,swjgbm,zt) values (:id,:mc,:rq,:swjg,'01')"),
            {{QStringLiteral("id"), admin.officeCode},
             {QStringLiteral("swjg"), admin.officeCode},
             {QStringLiteral("mc"), admin.officeName},
             {QStringLiteral("rq"), platform::DbSession::dateValue(QDate::currentDate())}});

    // Read after the office was inserted, so the list includes it. Each code is followed by a
    // comma, the last one too: a single office gives "14101010000,". The same list fills all three
    // jurisdiction columns.
    QString jurisdiction;
    QSqlQuery offices = db.exec(QStringLiteral("select swjgbm from dy_swjg order by swjgbm"));
    while (offices.next())
        jurisdiction += offices.value(0).toString() + QLatin1Char(',');
    db.exec(QStringLiteral("insert into dy_czy (czybm,czydlm,czymc,czymm,qy_id,czybh,czyzt,swczy,czyqx,"
                           "czyczqx,czycxqx,cxswjg,czswjg,jzswjg)"
                           " values (:bm,:dlm,:mc,:mm,:qy,1,'01','1','','01','01',:cx,:cz,:jz)"),
            {{QStringLiteral("bm"), result.operatorCode},
             {QStringLiteral("dlm"), admin.login},
             {QStringLiteral("mc"), admin.name},
             {QStringLiteral("mm"), shell::hashPassword(result.password)},
             {QStringLiteral("qy"), admin.officeCode},
             {QStringLiteral("cx"), jurisdiction},
             {QStringLiteral("cz"), jurisdiction},
             {QStringLiteral("jz"), jurisdiction}});
    // Counters the other programs of a running installation create; a new installation starts
    // them itself so the first receipt and the first window invoice can be numbered.
    db.exec(QStringLiteral("insert into dy_pzdtb (dtbm, pzbh) values ('1', 1)"));
    // Without a configured key there is no name to file the counter under, so no row is written.
    const QString printCounter =
        settings.installation.value(QStringLiteral("invoices"), QStringLiteral("PrintCounterKey"));
    if (!printCounter.isEmpty())
        db.exec(QStringLiteral("insert into dy_jddm (jdbm, jdh) values (:jdbm, 1)"),
                {{QStringLiteral("jdbm"), printCounter}});
    // An exception above leaves before this point, so the rows are committed together and the
    // password is returned only for an operator that was stored.
    transaction.commit();
    return result;
}

// The codes are plain ASCII and the names UTF-8, hence the two conversions below. Kinds and items
// go to separate tables, so "02" can stand in both with different names.
void seedTrialTaxCodes(platform::DbSession &db)
{
    struct Code
    {
        const char *code;
        const char *name;
    };
    static const Code kinds[] = {{"02", "营业税"}, {"10", "城市维护建设税"}};
    // The items of the stand-in's approval replies and of its declarations.
    static const Code items[] = {{"01", "建筑业"},     {"02", "服务业"},         {"03", "销售不动产"},
                                 {"0101", "建筑安装"}, {"0201", "建筑业"},       {"0202", "服务业"},
                                 {"020100", "建筑业"}, {"020200", "销售不动产"}, {"109900", "市区"}};
    platform::ScopedTransaction transaction(db);
    for (const Code &kind : kinds) {
        const QVariantMap binds{{QStringLiteral("bm"), QString::fromLatin1(kind.code)},
                                {QStringLiteral("mc"), QString::fromUtf8(kind.name)}};
        // Only the code decides: a row that has it under another name is left alone, and the
        // function can be run again.
        if (!db.exists(QStringLiteral("select 1 from dy_sz where szbm=:bm"), binds))
            db.exec(QStringLiteral("insert into dy_sz (szbm, szmc) values (:bm, :mc)"), binds);
    }
    for (const Code &item : items) {
        const QVariantMap binds{{QStringLiteral("bm"), QString::fromLatin1(item.code)},
                                {QStringLiteral("mc"), QString::fromUtf8(item.name)}};
        if (!db.exists(QStringLiteral("select 1 from dy_sm where smbm=:bm"), binds))
            db.exec(QStringLiteral("insert into dy_sm (smbm, smmc) values (:bm, :mc)"), binds);
    }
    transaction.commit();
}

} // namespace tools
