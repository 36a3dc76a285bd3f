#pragma once

#include <QObject>
#include <QString>

namespace shell {

// Text for the amount 0: empty, "零" or "-".
enum TZeroStyle
{
    usEmpty,
    usZero,
    usMinus,
};

// Holds an amount and keeps its Chinese capital numerals (壹仟贰佰叁拾肆元伍角陆分) up to date,
// for the printed total of an invoice. The words are computed in whole cents after the cut or
// round, so no binary fraction decides a cent.
class TConvertUpperCase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE setValue)
    Q_PROPERTY(QString UpperCase READ UpperCase)
    Q_PROPERTY(bool Round READ Round WRITE setRound)

public:
    explicit TConvertUpperCase(QObject *parent = nullptr);

    double Value() const { return m_value; }
    // A value different from the current one recomputes UpperCase; the same value does nothing.
    void setValue(double value);

    QString UpperCase() const { return m_upperCase; }

    TZeroStyle ZeroStyle() const { return m_zeroStyle; }
    // A new style takes effect at once when Value is 0.
    void setZeroStyle(TZeroStyle style);

    // true: the third decimal rounds half away from zero; false: cut after two decimals.
    // Takes effect at the next change of Value.
    bool Round() const { return m_round; }
    void setRound(bool round) { m_round = round; }

private:
    void RecalcUpperCase();
    QString zeroText() const;

    double m_value = 0;
    QString m_upperCase;
    TZeroStyle m_zeroStyle = usEmpty;
    bool m_round = true;
};

// The words of a non-negative amount given as its integer digits (at most 17, "0" below one)
// and its two decimal digits.
QString AmountToWords(const QString &integerDigits, int tenths, int hundredths);

} // namespace shell
