/*
 * Builds the named controls of the dialogs and keeps their text within what the database columns
 * take. The guards hang on textChanged: a handler strips or cuts the text, writes it back and
 * restores the cursor, and the change it causes runs the handlers again, which then find nothing
 * to do. Widths come from the create table statements of the schema, parsed once on the first
 * columnWidth() call. A control is made without a parent, so the caller has to put it into a
 * layout or a parent.
 */
#include "shell/NamedWidgets.h"

#include "schema/Schema.h"
#include "shell/DialogRoutines.h"
#include "shell/PasswordScrambler.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextCursor>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

namespace shell {

QLabel *namedLabel(const QString &text, const QString &name)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

QLineEdit *namedEdit(const QString &name)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    refuseControlCharacters(edit);
    return edit;
}

QLineEdit *namedEdit(const QString &name, const char *table, const char *column)
{
    QLineEdit *edit = namedEdit(name);
    // An unknown table or column throws here, so a misspelt name shows as soon as the edit is
    // made.
    edit->setMaxLength(columnWidth(table, column));
    return edit;
}

QLineEdit *namedPasswordEdit(const QString &name)
{
    QLineEdit *edit = namedEdit(name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(kPasswordMaxLength);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    return edit;
}

namespace {

// Other_Control is the Unicode category Cc: NUL, tab, carriage return, escape and the like. A line
// feed passes only when `lineBreaks` is set.
bool refused(QChar c, bool lineBreaks)
{
    return c.category() == QChar::Other_Control && !(lineBreaks && c == QLatin1Char('\n'));
}

// `text` without its refused characters; `position` moves back by those before it.
QString withoutControls(const QString &text, bool lineBreaks, int *position)
{
    QString kept;
    kept.reserve(text.size());
    // The original position is kept for the comparison. For a, tab, b, tab, c with the cursor at
    // 4, the tabs at 1 and 3 both lie before 4, so the position becomes 2, still between b and c.
    // Compared with the shrinking value, the second tab would be missed.
    const int at = *position;
    for (int i = 0; i < text.size(); ++i) {
        if (!refused(text.at(i), lineBreaks))
            kept.append(text.at(i));
        else if (i < at)
            --*position;
    }
    return kept;
}

bool hasControls(const QString &text, bool lineBreaks)
{
    return std::any_of(text.cbegin(), text.cend(), [lineBreaks](QChar c) { return refused(c, lineBreaks); });
}

using ColumnKey = std::pair<QString, QString>;

// The declared widths of every varchar column, read once from the schema's own table
// definitions, so that an edit's limit follows the column when the schema changes.
std::map<ColumnKey, int> textColumnWidths()
{
    // The greedy body runs to the last closing parenthesis, so the one in varchar(40) does not end
    // it early.
    static const QRegularExpression table(QStringLiteral(R"(^\s*create\s+table\s+(\w+)\s*\((.*)\)\s*$)"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    // A column is found at the start of the body or after a comma: "id int, name varchar(40)"
    // gives only name, with 40. Columns of other types get no entry, so columnWidth() throws for
    // them.
    static const QRegularExpression column(QStringLiteral(R"((?:^|,)\s*(\w+)\s+varchar\s*\(\s*(\d+)\s*\))"),
                                           QRegularExpression::CaseInsensitiveOption);
    std::map<ColumnKey, int> widths;
    for (const schema::Module &module : schema::modules()) {
        // A table the embedded database spells its own way is defined in both lists alike.
        for (const QString &statement : module.statements + module.sqliteStatements) {
            const QRegularExpressionMatch definition = table.match(statement);
            if (!definition.hasMatch())
                continue;
            const QString tableName = definition.captured(1).toLower();
            QRegularExpressionMatchIterator columns = column.globalMatch(definition.captured(2));
            while (columns.hasNext()) {
                const QRegularExpressionMatch c = columns.next();
                widths[{tableName, c.captured(1).toLower()}] = c.captured(2).toInt();
            }
        }
    }
    return widths;
}

} // namespace

int columnWidth(const char *table, const char *column)
{
    static const std::map<ColumnKey, int> widths = textColumnWidths();
    const auto found =
        widths.find({QString::fromLatin1(table).toLower(), QString::fromLatin1(column).toLower()});
    if (found == widths.end())
        throw std::invalid_argument(std::string("no text column ") + table + "." + column);
    return found->second;
}

void refuseControlCharacters(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
        // setText() below emits textChanged again; this test ends that nested call, as no control
        // characters are left by then.
        if (!hasControls(text, false))
            return;
        int position = edit->cursorPosition();
        const QString kept = withoutControls(text, false, &position);
        edit->setText(kept);
        edit->setCursorPosition(position);
    });
}

void refuseControlCharacters(QPlainTextEdit *box)
{
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box] {
        const QString text = box->toPlainText();
        if (!hasControls(text, true))
            return;
        // setPlainText() puts the cursor at the start, so its place is read before and set again
        // after.
        int position = box->textCursor().position();
        box->setPlainText(withoutControls(text, true, &position));
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(position);
        box->setTextCursor(cursor);
    });
}

void limitToColumn(QPlainTextEdit *box, const char *table, const char *column)
{
    // Connected first, so control characters are gone before the length is measured and do not use
    // up the width.
    refuseControlCharacters(box);
    const int width = columnWidth(table, column);
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, width] {
        const QString text = box->toPlainText();
        if (text.size() <= width)
            return;
        // With a width of 10 and 14 characters, a cursor at 14 lands at 10, while one at 3 stays
        // there.
        const int position = std::min(box->textCursor().position(), width);
        box->setPlainText(text.left(width));
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(position);
        box->setTextCursor(cursor);
    });
}

QComboBox *namedCombo(const QString &name, const QStringList &items)
{
    auto *combo = new QComboBox;
    combo->setObjectName(name);
    combo->addItems(items);
    // Adding items to an empty combo selects the first one; this takes the choice back.
    combo->setCurrentIndex(-1);
    return combo;
}

QCheckBox *namedCheck(const QString &text, const QString &name)
{
    auto *box = new QCheckBox(text);
    box->setObjectName(name);
    return box;
}

QDateEdit *namedDatePicker(const QString &name)
{
    auto *picker = new QDateEdit;
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
}

QPushButton *namedButton(const QString &text, const QString &name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    // In a dialog a push button is auto-default unless told otherwise, and Enter in an edit could
    // then press it.
    button->setAutoDefault(false);
    EnterPressesButton(button);
    return button;
}

bool leftForAnotherControl(const QEvent *event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return false;
    // Tab, a click or a shortcut names its own reason and counts at once. OtherFocusReason, the
    // default of setFocus(), needs the look at the new focus below.
    if (reason != Qt::OtherFocusReason)
        return true;
    // The focus has moved before the control hears of it. With no control holding it now, it
    // was taken away, not moved on: so a window that is closing or being destroyed takes it
    // from its edits (on some desktops the window system tells of the hidden window only
    // later), and a handler then would reach into controls that are already gone.
    const QWidget *next = QApplication::focusWidget();
    return next && next->window()->isVisible();
}

} // namespace shell
