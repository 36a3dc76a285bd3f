#pragma once

#include <QtGlobal>

namespace shell {

// The installation's password key K0 and the two constants of the stored form. They must equal
// those of the enterprise invoicing client, which checks the same stored passwords.
struct PasswordKey
{
    quint16 key = 0;
    quint16 multiplier = 0;
    quint16 addend = 0;
    bool configured = false;
};

} // namespace shell
