#include "schema/Schema.h"

namespace schema {

// Invoices issued at the tax-office window and their voids.
Module windowIssuingModule()
{
    Module m;
    m.name = QStringLiteral("windowIssuing");
    return m;
}

} // namespace schema
