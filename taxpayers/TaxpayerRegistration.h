#pragma once

#include "taxpayers/TaxpayerInfo.h"

#include <QDate>
#include <QString>

namespace shell {
class OfficeList;
}

namespace taxpayers {

// What a save or a look-up step made of its action: whether it wrote (or may go on) and the
// text the dialog shows (empty for none).
struct Outcome
{
    bool ok = false;
    QString message;
};

// Channel ids of the two register dialogs' registrations with the service bus.
QString registerEntryChannel();      // the register entry, L0QNDRV
QString registrationChangeChannel(); // the registration change, L0GKRN

// The message of a taxpayer id whose trimmed length is neither 15 nor 18.
QString idLengthMessage();
// True for an empty id and for trimmed lengths 15 and 18 (the check on leaving the id field).
bool idLengthAcceptable(const QString &text);

// Register entry save: one new register row with status "01" under `confirmedId` (the trimmed id
// of the last successful look-up), the field texts of `fields` (trailing blanks dropped) and
// its held codes; `kyrq` is `today`. Any length of id is stored (the window unit's id is its
// office code); an empty id (no look-up confirmed one) and an id already registered are refused
// before any write, the empty one without a message.
Outcome saveRegisterEntry(platform::DbSession &db, const QString &confirmedId, const TaxpayerInfo &fields,
                          const QDate &today = QDate::currentDate());

// The stored name, tax registration number and legal representative that the registration change shows.
struct RegisteredTaxpayer
{
    QString dwmc;
    QString swdjzh;
    QString frdb;
};

// Registration change look-up: the operate right on the trimmed id, then its register row.
// `ok` false with the message of the refusal. Throws DbError.
Outcome findRegisteredTaxpayer(platform::DbSession &db, const shell::OfficeList &operateOffices,
                               const QString &taxpayerId, RegisteredTaxpayer *row);

// Registration change save: updates the twelve columns of the row of `confirmedId` (the id whose look-up
// succeeded) from the trimmed field texts and the held codes. Inside the transaction the operate
// right is checked again and exactly one row must change; otherwise nothing is written.
Outcome saveRegistrationChange(platform::DbSession &db, const shell::OfficeList &operateOffices,
                               const QString &confirmedId, const TaxpayerInfo &fields);

} // namespace taxpayers
