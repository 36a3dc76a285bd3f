#pragma once

#include "shell/TypedNumber.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace platform {
class DbSession;
}

namespace shell {
class OfficeList;
}

namespace realestate {

// A sales agreement as the correction dialogs find it by developer and agreement number.
struct FoundAgreement
{
    QString key;        // dy_xxbdc.wdh: every save acts on this agreement only
    QString taxpayerId; // the developer as confirmed by the look-up
    QString number;     // sfdh as typed, trimmed
    QString buyerName, idNumber, buyerAddress, phone, community, phase, building, room, address;
    QString floorArea, unitPrice, totalPrice, received; // "#.00"
    QString entered;                                    // lrrq "yyyy.MM.dd"
};

// The developer's registered name, if registered. Throws DbError.
std::optional<QString> developerName(platform::DbSession &db, const QString &taxpayerId);

// The first agreement of `taxpayerId` with the agreement number `number`. Throws DbError.
std::optional<FoundAgreement> findAgreement(platform::DbSession &db, const QString &taxpayerId,
                                            const QString &number);

// The notice under the search panel: whether a valid invoice was issued on the agreement.
QString invoiceNotice(platform::DbSession &db, const QString &taxpayerId, const QString &number);

// The seven fields the single-field correction may change, in the order of its choice list.
enum class AgreementField
{
    BuyerName,
    IdNumber,
    FloorArea,
    UnitPrice,
    TotalPrice,
    Received,
    Address,
};
inline constexpr int kAgreementFieldCount = 7;

// The item text of the choice list, and the column it changes.
QString fieldCaption(AgreementField field);
QString fieldColumn(AgreementField field);
// Whether the column holds a number (the typed text must then be one).
bool isNumericField(AgreementField field);
// What the column of a numeric field holds (numeric(18,2), never negative), named as the
// choice list names the field.
shell::NumberField numberField(AgreementField field);
// The log text: the field's two texts around the old value as stored and the new one as typed.
QString fieldLogText(AgreementField field, const QString &oldValue, const QString &newValue);

// The number a typed text stands for, or none when it is none (empty, letters, infinite).
std::optional<double> typedNumber(const QString &text);

// The field of the total-price dialog's new total.
shell::NumberField newTotalField();

// The unit price for a total price over a floor area: the quotient rounded to two decimals,
// halves to even on the double quotient; none for an area of 0.
std::optional<double> derivedUnitPrice(double totalPrice, double floorArea);

enum class CorrectionOutcome
{
    Saved,
    NoOperateRight,   // the developer left the operator's operate jurisdiction
    AgreementGone,    // the agreement found is no longer there
    NotAboveReceived, // total price: the received amount (as now stored) reaches the new total
    NoArea,           // total price: the stored floor area is 0
};

// Why a save wrote nothing, shown beneath the failure text; empty for Saved.
QString refusalText(CorrectionOutcome outcome);

// Who corrects, as the log row names it.
struct CorrectionLog
{
    QString unitName;     // ed_dwmc
    QString buyerName;    // ed_gfrmc as it reads when saving
    QString operatorCode; // CurrentOperatorCode
    QDateTime when;
};

// The single-field save, inside the caller's transaction: locks the agreement `found.key` first
// (another console's correction of it is waited for), re-checks the operate right on the
// developer, takes the old value from the row as it is now, sets the column to `newText` (for
// the numeric fields a number the column holds, see numberField; any other text is refused with
// its reason before anything is written) and writes the log row under the operator's next "RZ"
// number. Throws DbError.
CorrectionOutcome saveFieldCorrection(platform::DbSession &db, const FoundAgreement &found,
                                      AgreementField field, const QString &newText, const CorrectionLog &log,
                                      const shell::OfficeList &operateOffices);

// The total-price save, inside the caller's transaction: as above (the agreement locked first), on
// the agreement as it is now, sets the total price and the unit price derived from the stored
// floor area, only while the new total stays above the received amount (in whole cents). `newTotalText` is
// the typed total; a total or a derived unit price that its column cannot hold is refused with its reason
// before anything is written. Returns the unit price stored through `unitPrice`. Throws DbError.
CorrectionOutcome saveTotalPrice(platform::DbSession &db, const FoundAgreement &found,
                                 const QString &newTotalText, const CorrectionLog &log,
                                 const shell::OfficeList &operateOffices, double *unitPrice = nullptr);

} // namespace realestate
