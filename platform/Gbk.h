#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The console's texts travel in the GBK code page (stored password forms, service-bus envelopes).
QByteArray toGbk(const QString &text);
QString fromGbk(const QByteArray &bytes);

} // namespace platform
