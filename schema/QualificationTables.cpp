#include "schema/Schema.h"

namespace schema {

// Invoicing qualifications, invoice kinds and single-invoice limits.
Module qualificationModule()
{
    Module m;
    m.name = QStringLiteral("qualification");
    return m;
}

} // namespace schema
