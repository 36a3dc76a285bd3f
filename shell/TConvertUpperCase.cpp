#include "shell/TConvertUpperCase.h"

#include <cmath>

namespace shell {

namespace {

const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
// One unit per integer position; the last (元) belongs to the last integer digit.
const QString kUnits = QStringLiteral("万仟佰拾万仟佰拾亿仟佰拾万仟佰拾元");

const QChar kZero = kDigits.at(0);
const QChar kYi = QChar(0x4EBF);   // 亿
const QChar kWan = QChar(0x4E07);  // 万
const QChar kYuan = QChar(0x5143); // 元

// The value as written with up to 15 significant digits, split into integer digits and the
// decimal digits that the general number format shows (no trailing zeros), never in
// exponent form.
void generalDigits(double magnitude, QString &integerDigits, QString &decimals)
{
    const QString e = QString::number(magnitude, 'e', 14); // d.dddddddddddddde+XX
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    QString mantissa = e.left(ePos);
    mantissa.remove(QLatin1Char('.'));
    const int exponent = e.mid(ePos + 1).toInt();
    while (mantissa.size() > 1 && mantissa.endsWith(QLatin1Char('0')))
        mantissa.chop(1);

    if (exponent >= 0) {
        const qsizetype intLen = exponent + 1;
        integerDigits = mantissa.left(intLen);
        while (integerDigits.size() < intLen)
            integerDigits.append(QLatin1Char('0'));
        decimals = mantissa.mid(intLen);
    } else {
        integerDigits = QStringLiteral("0");
        decimals = QString(-exponent - 1, QLatin1Char('0')) + mantissa;
    }
}

// Adds one to a string of decimal digits.
QString incremented(QString digits)
{
    qsizetype i = digits.size() - 1;
    while (i >= 0 && digits.at(i) == QLatin1Char('9'))
        digits[i--] = QLatin1Char('0');
    if (i < 0)
        digits.prepend(QLatin1Char('1'));
    else
        digits[i] = QChar(digits.at(i).unicode() + 1);
    return digits;
}

} // namespace

TConvertUpperCase::TConvertUpperCase(QObject *parent) : QObject(parent) {}

void TConvertUpperCase::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    RecalcUpperCase();
}

void TConvertUpperCase::setZeroStyle(TZeroStyle style)
{
    if (style == m_zeroStyle)
        return;
    m_zeroStyle = style;
    if (m_value == 0)
        m_upperCase = zeroText();
}

QString TConvertUpperCase::zeroText() const
{
    switch (m_zeroStyle) {
    case usZero:
        return QString(kZero);
    case usMinus:
        return QStringLiteral("-");
    case usEmpty:
        break;
    }
    return QString();
}

void TConvertUpperCase::RecalcUpperCase()
{
    if (m_value == 0) {
        m_upperCase = zeroText();
        return;
    }
    if (!std::isfinite(m_value)) {
        m_upperCase.clear();
        return;
    }

    QString integerDigits;
    QString decimals;
    generalDigits(std::fabs(m_value), integerDigits, decimals);

    QString cents;
    if (decimals.size() > 2) {
        // Whole cents: the integer digits and the first two decimals (a cut); only the third
        // decimal decides the rounding, away from zero.
        cents = integerDigits + decimals.left(2);
        if (m_round && decimals.at(2) > QLatin1Char('4'))
            cents = incremented(cents);
    } else {
        // The fifteen digits show no more than the cents: the amount keeps its own value, whose
        // cents lie beyond the fifteen digits from 10^13 yuan up.
        cents = QString::number(std::fabs(m_value), 'f', 2).remove(QLatin1Char('.'));
    }
    while (cents.size() > 3 && cents.startsWith(QLatin1Char('0')))
        cents.remove(0, 1);

    const QString wholePart = cents.left(cents.size() - 2);
    if (wholePart.size() > kUnits.size()) {
        // Beyond the unit table: no amount the console issues comes near it.
        m_upperCase.clear();
        return;
    }
    const QString words = AmountToWords(wholePart, cents.at(cents.size() - 2).digitValue(),
                                        cents.at(cents.size() - 1).digitValue());
    m_upperCase = m_value > 0 ? words : QStringLiteral("负") + words;
}

QString AmountToWords(const QString &integerDigits, int tenths, int hundredths)
{
    QString w;
    const qsizetype n = integerDigits.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = kDigits.at(integerDigits.at(i).digitValue());
        const QChar u = kUnits.at(kUnits.size() - n + i);
        if (c == kZero && w.endsWith(kZero))
            w.chop(1); // runs of zeros collapse to one
        if (c != kZero) {
            w += c;
            w += u;
        } else if (u == kYi || u == kWan) {
            w += u;
            w += kZero;
        } else if (u == kYuan) {
            w += kYuan;
        } else {
            w += kZero;
        }
    }
    const qsizetype yiWan = w.indexOf(QString(kYi) + kWan);
    if (yiWan >= 0)
        w.remove(yiWan + 1, 1);

    QString f;
    if (tenths != 0)
        f = kDigits.at(tenths) + QStringLiteral("角");
    if (hundredths != 0) {
        if (tenths == 0)
            f = QString(kZero);
        f += kDigits.at(hundredths) + QStringLiteral("分");
    }
    QString result = w + f;
    if (!f.contains(QStringLiteral("分")))
        result += QStringLiteral("整");
    if (result.startsWith(kYuan))
        result.remove(0, 1);
    return result;
}

} // namespace shell
