/*
 * Checks typed settings text and reads and writes the settings tables behind the administration
 * dialogs. The two single-row readers return an empty optional when there is no row. postContact,
 * savePrintLayoutPassword and saveTaxUnitSettings treat an affected-row count other than 1 as a
 * failure and throw, while saveSmsSettings reports a missing row through its return value. Only
 * savePrintLayoutPassword opens a transaction of its own.
 */
#include "shell/SystemSettings.h"

#include "platform/db/DbSession.h"

#include <QRegularExpression>

#include <algorithm>

namespace shell {

namespace {

const char *const kSettingsRowMissing = "没有写入任何记录";

} // namespace

bool isAmountText(const QString &text)
{
    // The second alternative admits amounts without a leading digit: "12", "12." and ".5" match,
    // while "", "." and "-1" do not. Being static, the pattern is set up once.
    static const QRegularExpression amount(QStringLiteral(R"(^[0-9]+(\.[0-9]*)?$|^\.[0-9]+$)"));
    return amount.match(text.trimmed()).hasMatch();
}

bool isDigitsText(const QString &text)
{
    // The star lets an empty text pass, so a caller that needs a number must test for emptiness
    // itself.
    static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
    return digits.match(text.trimmed()).hasMatch();
}

bool isIpv4Address(const QString &text)
{
    // split keeps empty parts: "1.2.3." yields four parts, and the empty last one is refused by
    // the pattern below.
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    // Three digits at most keep toInt far from overflow, and signs and inner blanks are ruled out;
    // "256" fits the pattern but fails the 255 limit.
    static const QRegularExpression part(QStringLiteral("^[0-9]{1,3}$"));
    return std::all_of(parts.cbegin(), parts.cend(),
                       [](const QString &p) { return part.match(p).hasMatch() && p.toInt() <= 255; });
}

std::optional<SmsSettings> readSmsSettings(platform::DbSession &db)
{
    QSqlQuery row =
        db.exec(QStringLiteral("select qy_sms,je_sms,hm_sms,fsdw_sms from dy_cssz_sms where sms_id=:id"),
                {{QStringLiteral("id"), 1}});
    if (!row.next())
        return std::nullopt;
    SmsSettings s;
    // A NULL column reads as an empty text and so counts as switched off.
    s.enabled = row.value(0).toString().trimmed() == QLatin1String("1");
    s.amount = row.value(1).toString();
    s.number = row.value(2).toString();
    s.sender = row.value(3).toString();
    return s;
}

bool saveSmsSettings(platform::DbSession &db, const SmsSettings &settings)
{
    return db.execAffected(
               QStringLiteral("update dy_cssz_sms set qy_sms=:qy,je_sms=:je,hm_sms=:hm,fsdw_sms=:dw"
                              " where sms_id=:id"),
               {{QStringLiteral("qy"), settings.enabled ? QStringLiteral("1") : QStringLiteral("0")},
                {QStringLiteral("je"), settings.amount},
                {QStringLiteral("hm"), settings.number},
                {QStringLiteral("dw"), settings.sender},
                {QStringLiteral("id"), 1}}) > 0;
}

QList<ReminderContact> listContacts(platform::DbSession &db)
{
    QList<ReminderContact> contacts;
    QSqlQuery rows = db.exec(QStringLiteral("select lxrbm,lxrmc,lxdh from dy_kptx order by lxrbm"));
    while (rows.next())
        contacts.append({rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString()});
    return contacts;
}

// Both codes pass through keyText, so the stored key and the one searched for are treated alike.
// Changing code 01 to 02 updates the row found under 01 and gives it the new key.
void postContact(platform::DbSession &db, const QString &originalCode, const ReminderContact &contact)
{
    const QVariantMap binds{{QStringLiteral("bm"), platform::DbSession::keyText(contact.code)},
                            {QStringLiteral("mc"), contact.name},
                            {QStringLiteral("dh"), contact.mobile},
                            {QStringLiteral("old"), platform::DbSession::keyText(originalCode)}};
    const int changed =
        originalCode.isEmpty()
            ? db.execAffected(QStringLiteral("insert into dy_kptx(lxrbm,lxrmc,lxdh) values(:bm,:mc,:dh)"),
                              binds)
            : db.execAffected(
                  QStringLiteral("update dy_kptx set lxrbm=:bm,lxrmc=:mc,lxdh=:dh where lxrbm=:old"), binds);
    // An update counts zero rows when, for example, the contact was deleted after it was loaded;
    // throwing keeps the caller from reporting a save that did not happen.
    if (changed != 1)
        throw platform::DbError(QString::fromUtf8(kSettingsRowMissing));
}

void deleteContact(platform::DbSession &db, const QString &code)
{
    db.execAffected(QStringLiteral("delete from dy_kptx where lxrbm=:bm"),
                    {{QStringLiteral("bm"), platform::DbSession::keyText(code)}});
}

void savePrintLayoutPassword(platform::DbSession &db, const QString &password)
{
    platform::ScopedTransaction transaction(db);
    const QVariantMap binds{{QStringLiteral("id"), 1}, {QStringLiteral("mm"), password.trimmed()}};
    // Rows with another id go first, so that after the upsert row 1 is the only one left.
    db.execAffected(QStringLiteral("delete from dy_report where id<>:id"), binds);
    // The one row's key: a row another console inserted meanwhile is waited for and then
    // updated, never joined by a second one.
    if (db.execAffected(QStringLiteral("insert into dy_report(id,bbmm) values(:id,:mm)"
                                       " on conflict (id) do update set bbmm=excluded.bbmm"),
                        binds) != 1)
        throw platform::DbError(QString::fromUtf8(kSettingsRowMissing));
    // Reached only when the row was written; a throw above skips the commit for the delete as
    // well.
    transaction.commit();
}

std::optional<TaxUnitSettings> readTaxUnitSettings(platform::DbSession &db)
{
    QSqlQuery row = db.exec(QStringLiteral("select dwdm,dwmc from dy_dwsz order by id"));
    if (!row.next())
        return std::nullopt;
    return TaxUnitSettings{row.value(0).toString(), row.value(1).toString()};
}

void saveTaxUnitSettings(platform::DbSession &db, const TaxUnitSettings &settings)
{
    const QVariantMap binds{{QStringLiteral("dm"), settings.code.trimmed()},
                            {QStringLiteral("mc"), settings.name.trimmed()},
                            {QStringLiteral("id"), 7}};
    const bool exists = db.exists(QStringLiteral("select dwdm from dy_dwsz"));
    const int changed =
        exists ? db.execAffected(QStringLiteral("update dy_dwsz set dwdm=:dm,dwmc=:mc where id=:id"), binds)
               // Another console's first save, not yet committed, is waited for on the key and then
               // updated, so the table keeps its one row.
               : db.execAffected(
                     QStringLiteral("insert into dy_dwsz(id,dwdm,dwmc) values(:id,:dm,:mc)"
                                    " on conflict (id) do update set dwdm=excluded.dwdm,dwmc=excluded.dwmc"),
                     binds);
    // An update that finds no row with id 7 counts 0 and ends here.
    if (changed != 1)
        throw platform::DbError(QString::fromUtf8(kSettingsRowMissing));
}

} // namespace shell
