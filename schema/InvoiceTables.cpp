#include "schema/Schema.h"

namespace schema {

// Invoice stock, receipts and construction projects.
Module invoiceModule()
{
    Module m;
    m.name = QStringLiteral("invoice");
    return m;
}

} // namespace schema
