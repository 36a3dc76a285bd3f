#include "schema/Schema.h"

namespace schema {

// Construction-and-installation projects and their classification.
Module constructionModule()
{
    Module m;
    m.name = QStringLiteral("construction");
    return m;
}

} // namespace schema
