/*
 * Converts between Qt strings and GBK bytes, building a fresh converter per call so that no
 * conversion state is shared between calls.
 */
#include "platform/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

QByteArray toGbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    Q_ASSERT(encoder.isValid());
    return encoder.encode(text);
}

QString fromGbk(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK");
    Q_ASSERT(decoder.isValid());
    return decoder.decode(bytes);
}

} // namespace platform
