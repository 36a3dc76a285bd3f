#include "platform/db/DbSession.h"

// The stored forms of values: a date-time as the wall clock's text, and a key's text.

namespace platform {

namespace {

constexpr auto kDateTimeFormat = "yyyy-MM-dd HH:mm:ss.zzz";

// A stored date-time is a reading of the wall clock, without a zone. In local time, as the
// windows show and compare it; a reading in the hour the clock skipped when daylight saving began
// (02:30 on such a night), which local time cannot hold, is taken at the offset in force before the
// change, so that it still shows as stored.
QDateTime wallClock(const QDate &date, const QTime &time)
{
    QDateTime local(date, time);
    if (local.isValid() || !date.isValid() || !time.isValid())
        return local;
    return QDateTime(date, time, Qt::OffsetFromUTC, QDateTime(date.addDays(-1), time).offsetFromUtc());
}

// Reads the canonical stored form "yyyy-MM-dd HH:mm:ss.zzz" by position, and the shared server's
// own spelling of the same value: its fraction without trailing zeros ("09:05:07.12"), or none on
// a whole second. A grid formats every date-time it shows and paints, and a printout every one it
// prints: the general format parser took longer than reading the row. Anything else is left to
// the parser (an invalid result).
QDateTime canonicalDateTime(const QString &text)
{
    const qsizetype size = text.size();
    if (size != 19 && (size < 21 || size > 23))
        return {};
    static constexpr char kShape[] = "dddd-dd-dd dd:dd:dd.ddd";
    int digits[17] = {};
    int n = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        if (kShape[i] == 'd') {
            if (c < u'0' || c > u'9')
                return {};
            digits[n++] = c - u'0';
        } else if (c != char16_t(kShape[i])) {
            return {};
        }
    }
    const auto number = [&](int first, int count) {
        int value = 0;
        for (int i = first; i < first + count; ++i)
            value = value * 10 + digits[i];
        return value;
    };
    // Digits left out of the fraction are zeros: ".12" is 120 ms.
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    const QTime time(number(8, 2), number(10, 2), number(12, 2), number(14, 3));
    if (!date.isValid() || !time.isValid())
        return {};
    return wallClock(date, time);
}

} // namespace

QVariant DbSession::dateTimeValue(const QDateTime &value)
{
    if (!value.isValid())
        return QVariant(QMetaType(QMetaType::QString));
    return value.toString(QLatin1String(kDateTimeFormat));
}

QVariant DbSession::dateValue(const QDate &value)
{
    return dateTimeValue(value.startOfDay());
}

QDateTime DbSession::toDateTime(const QVariant &stored)
{
    if (stored.isNull())
        return {};
    if (stored.typeId() == QMetaType::QDateTime) {
        // A driver that reads the server's timestamp into local time leaves one in the skipped
        // hour invalid, but with its date and time as read.
        const QDateTime read = stored.toDateTime();
        return read.isValid() ? read : wallClock(read.date(), read.time());
    }
    if (stored.typeId() == QMetaType::QDate)
        return stored.toDate().startOfDay();
    const QString text = stored.toString();
    QDateTime dt = canonicalDateTime(text);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, QLatin1String(kDateTimeFormat));
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    return dt.isValid() ? dt : wallClock(dt.date(), dt.time());
}

QString DbSession::keyText(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

} // namespace platform
