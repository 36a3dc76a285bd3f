#include "shell/DialogRoutines.h"

#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>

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

// The leave handler of one edit and the look-up buttons that do its work (see WhenLeft).
class LeaveWatch : public QObject
{
public:
    LeaveWatch(QWidget *edit, std::function<void()> handler, const QList<QAbstractButton *> &lookUpButtons)
        : QObject(edit), m_edit(edit), m_handler(std::move(handler)), m_lookUpButtons(lookUpButtons)
    {
        edit->installEventFilter(this);
        for (QAbstractButton *button : lookUpButtons) {
            button->installEventFilter(this);
            connect(button, &QAbstractButton::clicked, this, [this] { m_waiting = false; });
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!leftForAnotherControl(event))
            return false;
        // The focus has already moved: the focus widget is where it went.
        QWidget *next = QApplication::focusWidget();
        const bool toLookUp = m_lookUpButtons.contains(qobject_cast<QAbstractButton *>(next));
        if (watched == m_edit) {
            if (toLookUp)
                m_waiting = true;
            else
                m_handler();
        } else if (m_waiting && !toLookUp && next) {
            // A look-up button left for another control without its click: the edit was left
            // all the same, unless the operator went back into it (leaving it again runs the
            // handler). With no next control the window took the focus itself, as while it
            // waits for the service bus, and the click is still to come.
            m_waiting = false;
            if (next != m_edit)
                m_handler();
        }
        return false;
    }

private:
    QWidget *m_edit;
    std::function<void()> m_handler;
    QList<QAbstractButton *> m_lookUpButtons;
    bool m_waiting = false;
};

// Presses its button on Enter (see EnterPressesButton).
class ButtonEnter : public QObject
{
public:
    explicit ButtonEnter(QAbstractButton *button) : QObject(button), m_button(button)
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_button || event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        if (m_button->isEnabled())
            m_button->click();
        return true;
    }

private:
    QAbstractButton *m_button;
};

// How much wider `view` must be to show `columns` pixels of columns beside its row header,
// frame and vertical scroll bar.
int widthMissing(const QTableView *view, int columns)
{
    const int rowHeader = view->verticalHeader()->isVisible() ? view->verticalHeader()->width() : 0;
    const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    return columns + rowHeader + 2 * view->frameWidth() + scrollBar - view->width();
}

} // namespace

void FitToColumns(QWidget *window, int widest)
{
    window->ensurePolished();
    // A window that chose no size of its own opens at its layout's; start from that.
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    const int limit = std::max(widest, window->width());
    // A layout may give a grid only part of what the window gains, so widen until the columns
    // fit or the limit is reached.
    for (int round = 0; round < 4 && window->width() < limit; ++round) {
        if (QLayout *layout = window->layout())
            layout->activate();
        int missing = 0;
        QList<const QTableView *> gridViews;
        for (const platform::ResultGrid *grid : window->findChildren<platform::ResultGrid *>()) {
            int columns = 0;
            for (const platform::GridColumn &column : grid->columns())
                columns += column.hidden ? 0 : column.width;
            missing = std::max(missing, widthMissing(grid->view(), columns));
            gridViews.append(grid->view());
        }
        for (const QTableView *view : window->findChildren<QTableView *>()) {
            if (gridViews.contains(view) || !view->model())
                continue;
            missing = std::max(missing, widthMissing(view, view->horizontalHeader()->length()));
        }
        if (missing <= 0)
            break;
        window->resize(std::min(window->width() + missing, limit), window->height());
    }
}

void EnterPressesButton(QAbstractButton *button)
{
    new ButtonEnter(button);
}

void WhenLeft(QWidget *edit, std::function<void()> handler, const QList<QAbstractButton *> &lookUpButtons)
{
    new LeaveWatch(edit, std::move(handler), lookUpButtons);
}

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
