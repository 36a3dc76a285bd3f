#pragma once

#include <QString>

namespace platform {

// Escapes a value for use as XML element text: "&", "<" and ">" become entities (which also
// keeps "]]>" from closing a CDATA section), a carriage return becomes "&#13;" so that it
// survives end-of-line normalisation, and characters that XML 1.0 cannot carry at all are
// dropped. Text without such characters comes back unchanged.
QString escapeXmlText(const QString &text);

// Escapes a value for use inside a double-quoted attribute: as escapeXmlText, and '"' becomes
// "&quot;", a tab or line feed a character reference so that attribute normalisation keeps it.
QString escapeXmlAttribute(const QString &text);

} // namespace platform
