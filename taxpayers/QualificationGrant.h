#pragma once

#include "taxpayers/TaxpayerRegistration.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace shell {
class OfficeList;
}

namespace taxpayers {

// The name by which the qualification dialogs recognise the service-trade invoice kind.
QString serviceTradeKindName();
// The root of the kind tree, which is not a kind.
QString kindTreeRootName();

// Names of the enabled invoice kinds (bm_fplx, qybj "01"), ordered by kind code. Throws DbError.
QStringList enabledKindNames(platform::DbSession &db);
// The enabled single-invoice limits (dy_kpxe.xkje, qybj "01") as texts, ordered by limit code.
QStringList enabledLimitAmounts(platform::DbSession &db);

// Grant look-up: nothing for an empty id; the operate right on the trimmed id (refused with
// its message), then the unit's name joined to its office (no row: refused without a message).
// Throws DbError.
Outcome findGrantTaxpayer(platform::DbSession &db, const shell::OfficeList &operateOffices,
                          const QString &taxpayerId, QString *unitName);

// CheckGrantPeriod: the message that refuses a validity period for `taxpayerId` and `kindCode`,
// empty when it may be granted. Refused are a start after the end and every period that shares
// at least one day with an existing grant of the same taxpayer and kind, whatever its status.
// Throws DbError.
QString CheckGrantPeriod(platform::DbSession &db, const QString &taxpayerId, const QString &kindCode,
                         const QDate &start, const QDate &end);

// What the grant dialog holds when "保存" is pressed.
struct GrantInput
{
    QString kindName;         // text of the selected tree node (empty or the root: nothing happens)
    QString limitText;        // text of cbb_kpxe (empty: nothing happens)
    QString skzzh;            // fiscal device number
    QString skfwh;            // anti-forgery number
    QDate rdrq;               // grant date
    QDate yxrqq;              // first day of validity
    QDate yxrqz;              // last day of validity
    QString kpfs;             // invoice count, a whole number
    QString ykpje;            // monthly invoicing amount, whole number; empty counts as 0
    QString yzfje;            // monthly voiding amount, whole number; empty counts as 0
    bool itemsBarred = false; // cb_fwy checked; stored only for the service-trade kind
};

// Grant save: one new grant of `confirmedId` (the id that the look-up confirmed) with a new
// "RD" document number of `operatorCode`, status "01". Inside one transaction it re-checks the
// operate right and the period; any failure rolls everything back, the operator's counter too.
// `ok` false with an empty message when a silent guard stops it.
Outcome saveGrant(platform::DbSession &db, const shell::OfficeList &operateOffices,
                  const QString &operatorCode, const QString &confirmedId, const GrantInput &input,
                  QString *documentNumber = nullptr, const QDate &today = QDate::currentDate());

} // namespace taxpayers
