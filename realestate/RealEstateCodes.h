#pragma once

#include <QString>

namespace realestate {

// Codes of the developers' sales data as the enterprise invoicing client writes them.

// The invoice kind of a real-estate sale; such an invoice points to its agreement (fwdh).
inline constexpr const char *kSaleInvoiceKind = "361";
// An agreement whose house was returned; any other status is a valid agreement.
inline constexpr const char *kAgreementReturned = "02";
// A house unit's state.
inline constexpr const char *kUnitSold = "1";
inline constexpr const char *kUnitForSale = "0";
// A project's land-cost ledger once assessed, and its cost rows once used by the assessment.
inline constexpr const char *kLedgerAssessed = "1";
inline constexpr const char *kCostRowUsed = "1";

// Whether an agreement of status `zt` is still valid (its house not returned).
bool isValidAgreement(const QString &zt);

// What the buyer still owes (total price less the amount received), in whole cents, so that an
// agreement received in full owes exactly 0.
qint64 outstandingCents(double totalPrice, double received);

} // namespace realestate
