#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace platform {
class DbSession;
}

namespace shell {

// The short-message system's settings (dy_cssz_sms, row sms_id 1).
struct SmsSettings
{
    bool enabled = false;
    QString amount;
    QString number;
    QString sender;
};

// The row sms_id 1, or nothing when it is missing. Throws DbError.
// Whether `text` (trimmed) is an amount: digits with at most one decimal point, no sign.
bool isAmountText(const QString &text);
// Whether `text` (trimmed) holds digits only (or nothing), as a phone number does.
bool isDigitsText(const QString &text);
// Whether `text` (trimmed) is a dotted IPv4 address, each part 0 to 255.
bool isIpv4Address(const QString &text);

std::optional<SmsSettings> readSmsSettings(platform::DbSession &db);
// Updates the row sms_id 1; false when no row was changed. Throws DbError.
bool saveSmsSettings(platform::DbSession &db, const SmsSettings &settings);

// One contact for invoicing reminders (dy_kptx).
struct ReminderContact
{
    QString code;
    QString name;
    QString mobile;
};

// Every contact, by code. Throws DbError.
QList<ReminderContact> listContacts(platform::DbSession &db);
// Posts one edited contact: a new one (empty `originalCode`) is inserted, an existing one is
// updated under the code it was loaded with. Throws DbError, also when no row was written.
void postContact(platform::DbSession &db, const QString &originalCode, const ReminderContact &contact);
// Deletes the contact `code`. Throws DbError.
void deleteContact(platform::DbSession &db, const QString &code);

// Replaces the print-layout password (dy_report) by `password` trimmed, in one transaction, so
// that the enterprise invoicing client never finds the table empty. Throws DbError.
void savePrintLayoutPassword(platform::DbSession &db, const QString &password);

// The tax settings row (dy_dwsz): tax unit code and the office's name.
struct TaxUnitSettings
{
    QString code;
    QString name;
};

// The settings row, or nothing on a database without one. Throws DbError.
std::optional<TaxUnitSettings> readTaxUnitSettings(platform::DbSession &db);
// Writes the trimmed code and name into the row id 7, inserting it on the first save. Runs in
// the caller's transaction; throws DbError, also when the write changed no row.
void saveTaxUnitSettings(platform::DbSession &db, const TaxUnitSettings &settings);

} // namespace shell
