/*
 * Makes arbitrary text fit for an XML document by one pass over its UTF-16 units, which copies,
 * replaces or drops them. The attribute form runs the text form first and then replaces what
 * matters only inside quotes.
 */
#include "platform/soap/SoapXml.h"

namespace platform {

namespace {

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

QString escapeXmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A proper pair encodes a character from U+10000 to U+10FFFF, which XML allows, so both
        // halves are copied and the index skips the second. A lone half is dropped below.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(ch);
            out.append(text.at(++i));
            continue;
        }
        if (ch.isSurrogate() || !isXmlChar(ch.unicode()))
            continue;
        switch (ch.unicode()) {
        case '&':
            out.append(QLatin1String("&amp;"));
            break;
        case '<':
            out.append(QLatin1String("&lt;"));
            break;
        case '>':
            out.append(QLatin1String("&gt;"));
            break;
        case '\r':
            out.append(QLatin1String("&#13;"));
            break;
        default:
            out.append(ch);
        }
    }
    return out;
}

QString escapeXmlAttribute(const QString &text)
{
    QString out = escapeXmlText(text);
    // These replacements must follow escapeXmlText, which would otherwise turn the new "&quot;"
    // into "&amp;quot;".
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    out.replace(QLatin1Char('\t'), QLatin1String("&#9;"));
    out.replace(QLatin1Char('\n'), QLatin1String("&#10;"));
    return out;
}

} // namespace platform
