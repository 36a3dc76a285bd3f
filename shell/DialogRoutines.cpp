#include "shell/DialogRoutines.h"

#include "shell/AppContext.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>

namespace shell {

namespace {

void setNumber(QWidget *control, int value)
{
    if (auto *spin = qobject_cast<QSpinBox *>(control)) {
        spin->setValue(value);
    } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        const int index = combo->findText(QString::number(value));
        if (index >= 0)
            combo->setCurrentIndex(index);
        else if (combo->isEditable())
            combo->setEditText(QString::number(value));
    }
}

} // namespace

bool check_czqx(AppContext &context, QWidget *parent, const QString &taxpayerId)
{
    if (hasOperateRight(context.db(), context.login().operateOffices, taxpayerId))
        return true;
    context.prompter().message(parent, QStringLiteral("您没有该户的操作权限！"),
                               platform::Prompter::Icon::Warning);
    return false;
}

void CompleteTaxpayerId(QLineEdit *edit, IdCompletion variant, const AppContext &context)
{
    const QString completed = completeTaxpayerId(edit->text(), variant, context.login().taxUnitCode,
                                                 defaultIdPrefix(context.settings()));
    if (completed != edit->text())
        edit->setText(completed);
}

void FillOfficeCombo(QComboBox *combo, AppContext &context, OfficeScope scope)
{
    combo->addItems(officeNames(context.db(), context.login(), scope));
}

void DefaultPreviousMonth(QWidget *yearControl, QWidget *monthControl, const QDate &today)
{
    const YearMonth previous = previousMonth(today);
    setNumber(monthControl, previous.month);
    setNumber(yearControl, previous.year);
}

void EnterToNext(QWidget *edit, QWidget *next)
{
    new KeyFilter(edit, next, false, NumericKeys::Digits);
}

void NumericKeyFilter(QWidget *edit, NumericKeys keys, QWidget *next)
{
    new KeyFilter(edit, next, true, keys);
}

KeyFilter::KeyFilter(QWidget *edit, QWidget *next, bool numeric, NumericKeys keys)
    : QObject(edit), m_next(next), m_numeric(numeric), m_keys(keys)
{
    edit->installEventFilter(this);
}

bool KeyFilter::accepts(QChar c) const
{
    if (c.isDigit() && c.unicode() < 128)
        return true;
    if (c == QLatin1Char('.'))
        return m_keys != NumericKeys::Digits;
    if (c == QLatin1Char('\n'))
        return m_keys != NumericKeys::Decimal;
    return false;
}

bool KeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (m_next) {
            m_next->setFocus(Qt::TabFocusReason);
            return true;
        }
        return false;
    }
    if (!m_numeric || key->key() == Qt::Key_Backspace)
        return false;
    // Only typed characters are filtered; shortcuts such as paste and keys without a
    // character (arrows, Delete, Tab) pass.
    const QString text = key->text();
    if (text.size() != 1)
        return false;
    const QChar c = text.at(0);
    const bool shortcut = c.category() == QChar::Other_Control ||
                          (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (shortcut && c != QLatin1Char('\n'))
        return false;
    return !accepts(c);
}

} // namespace shell
