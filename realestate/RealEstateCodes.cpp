/*
 * Tests an agreement's status after trimming it, and computes a debt in whole cents.
 */
#include "realestate/RealEstateCodes.h"

#include <cmath>

namespace realestate {

bool isValidAgreement(const QString &zt)
{
    return zt.trimmed() != QLatin1String(kAgreementReturned);
}

qint64 outstandingCents(double totalPrice, double received)
{
    // Rounding each amount first keeps binary fractions out: 0.29 * 100.0 is slightly below 29 and
    // still becomes 29 cents.
    return std::llround(totalPrice * 100.0) - std::llround(received * 100.0);
}

} // namespace realestate
