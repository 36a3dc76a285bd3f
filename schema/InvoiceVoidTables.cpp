#include "schema/Schema.h"

namespace schema {

// Voids of invoices issued at the window.
Module invoiceVoidModule()
{
    Module m;
    m.name = QStringLiteral("invoiceVoid");
    return m;
}

} // namespace schema
