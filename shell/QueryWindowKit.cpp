/*
 * Builds the controls that query windows share and runs the steps between them: choosing
 * conditions, reading rows into a grid and printing it. A window makes its groups and buttons
 * here, brings dates and office choice to their starting state, and later turns the controls back
 * into a ConditionInput for its statement. Database reads go through readShowingError, which turns
 * a DbError into a message and a false result. Printing finds the buttons to hold back by their
 * object names, so those names matter beyond lookup.
 */
#include "shell/QueryWindowKit.h"

#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridModel.h"
#include "platform/grid/ResultGridReport.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace shell {

QGroupBox *basicConditionsGroup(const QString &name, QLabel *dateLabel, QDateEdit *from, QDateEdit *to,
                                QComboBox *office, QCheckBox *all, DatesRow datesRow,
                                const QString &officeCaption)
{
    auto *group = new QGroupBox(QStringLiteral("基本条件"));
    group->setObjectName(name);
    auto *layout = new QGridLayout(group);
    // The dates take row 0 or 1 and the office gets the other through 1 - dates: with
    // DatesRow::First, dates are in row 0 and the office in row 1.
    const int dates = datesRow == DatesRow::First ? 0 : 1;
    layout->addWidget(dateLabel, dates, 0);
    layout->addWidget(from, dates, 1);
    layout->addWidget(to, dates, 2);
    // Without a caption, column 0 of the office row stays empty and the combo keeps its place
    // under or over the date edits.
    if (!officeCaption.isEmpty())
        layout->addWidget(namedLabel(officeCaption, QStringLiteral("lb_swjg")), 1 - dates, 0);
    layout->addWidget(office, 1 - dates, 1);
    layout->addWidget(all, 1 - dates, 2);
    return group;
}

QGroupBox *makeBasicConditions(const QString &name, QLabel *dateLabel, DatesRow datesRow, QDateEdit *&from,
                               QDateEdit *&to, QComboBox *&office, QCheckBox *&all,
                               const BasicConditionNames &names, const QString &officeCaption)
{
    // The reference parameters are filled before the layout call, which makes the widgets children
    // of the new group. The date label is the caller's own.
    from = namedDatePicker(names.from);
    to = namedDatePicker(names.to);
    office = officeCombo(names.office);
    all = allOfficesBox(names.all);
    return basicConditionsGroup(name, dateLabel, from, to, office, all, datesRow, officeCaption);
}

QComboBox *conditionCombo(const platform::QueryCondition *conditions, int count, const QString &name)
{
    auto *combo = new QComboBox;
    combo->setObjectName(name);
    for (int i = 0; i < count; ++i)
        combo->addItem(QString::fromUtf8(conditions[i].caption));
    // Qt selects the first item added to an empty combo; -1 undoes that and is the value
    // ConditionInput reads as no condition.
    combo->setCurrentIndex(-1);
    return combo;
}

QGroupBox *conditionGroup(const QString &title, const QString &name, QComboBox *combo,
                          const QString &relation, QLineEdit *edit, const QString &relationName)
{
    auto *group = new QGroupBox(title);
    group->setObjectName(name);
    auto *layout = new QHBoxLayout(group);
    layout->addWidget(combo);
    // An unnamed relation label takes the group's name plus "_gx"; an empty relation gives no
    // label at all.
    if (!relation.isEmpty())
        layout->addWidget(
            namedLabel(relation, relationName.isEmpty() ? name + QStringLiteral("_gx") : relationName));
    layout->addWidget(edit);
    return group;
}

QGroupBox *captionedFuzzyGroup(QComboBox *combo, const QString &inputCaption, QLineEdit *edit)
{
    auto *group = new QGroupBox(QStringLiteral("模糊查询"));
    group->setObjectName(QStringLiteral("gb_mhcx"));
    auto *layout = new QGridLayout(group);
    layout->addWidget(namedLabel(QStringLiteral("查询条件："), QStringLiteral("lb_tj")), 0, 0);
    layout->addWidget(combo, 0, 1);
    layout->addWidget(namedLabel(inputCaption, QStringLiteral("lb_lr")), 1, 0);
    layout->addWidget(edit, 1, 1);
    return group;
}

QGroupBox *groupOf(const QString &title, const QString &name, const QList<QWidget *> &widgets)
{
    auto *group = new QGroupBox(title);
    group->setObjectName(name);
    auto *layout = new QHBoxLayout(group);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    return group;
}

QString chosenText(const QComboBox *combo)
{
    // With no item chosen the result is empty even if the combo shows a text, as an editable one
    // can.
    return combo->currentIndex() < 0 ? QString() : combo->currentText();
}

ConditionInput conditionInput(const QComboBox *fuzzy, const QLineEdit *fuzzyText, const QComboBox *exact,
                              const QLineEdit *exactText)
{
    // The values are in the member order of ConditionInput; both indexes are ints and both texts
    // QStrings, so a swap would still compile.
    return {fuzzy->currentIndex(), fuzzyText->text(), exact->currentIndex(), exactText->text()};
}

void startFrom(const QDate &first, QDateEdit *from, QDateEdit *to)
{
    from->setDate(first);
    to->setDate(QDate::currentDate());
}

void startWithCurrentMonth(QDateEdit *from, QDateEdit *to)
{
    const QDate today = QDate::currentDate();
    // On 17 May the range becomes 1 May to 17 May.
    startFrom(QDate(today.year(), today.month(), 1), from, to);
}

bool readShowingError(AppContext &context, QWidget *window, const std::function<void()> &read)
{
    // Only DbError is caught; other exceptions pass through. Whatever the read changed before it
    // failed stays changed.
    try {
        read();
        return true;
    } catch (const platform::DbError &error) {
        context.prompter().error(window, error.message());
        return false;
    }
}

QComboBox *officeCombo(const QString &name)
{
    auto *office = new QComboBox;
    office->setObjectName(name);
    return office;
}

QCheckBox *allOfficesBox(const QString &name)
{
    auto *all = new QCheckBox(QStringLiteral("全部"));
    all->setObjectName(name);
    return all;
}

bool resetOfficeChoice(QComboBox *office, QCheckBox *all, AppContext &context, QWidget *window)
{
    office->clear();
    const bool filled = readShowingError(context, window, [office, &context] {
        FillOfficeCombo(office, context, OfficeScope::QueryJurisdiction);
    });
    // This comes after the fill because adding items selects the first one. It runs after a failed
    // fill too, so the window still starts with 全部 ticked and the combo disabled.
    office->setCurrentIndex(-1);
    all->setChecked(true);
    office->setEnabled(false);
    return filled;
}

bool setUpOfficeChoice(QComboBox *office, QCheckBox *all, AppContext &context, QWidget *window)
{
    const bool filled = resetOfficeChoice(office, all, context, window);
    // The reset above ran before this connection existed, which is why it disables the combo
    // itself. With the combo as context object, the connection ends when the combo is destroyed.
    QObject::connect(all, &QCheckBox::toggled, office,
                     [office](bool checked) { office->setEnabled(!checked); });
    return filled;
}

void makeQueryButtons(QWidget *window, QPushButton *&find, QPushButton *&print, QPushButton *&close,
                      const QString &findText, const QString &closeName)
{
    // printWhenCounted recognises the buttons by names such as sb_find and sb_print. Only the
    // close button is connected here; the caller connects the other two.
    find = namedButton(findText, QStringLiteral("sb_find"));
    print = namedButton(QStringLiteral("打印"), QStringLiteral("sb_print"));
    close = namedButton(QStringLiteral("关闭"), closeName);
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
}

QVBoxLayout *buttonColumn(std::initializer_list<QPushButton *> buttons)
{
    // The layout has no parent yet; the buttons get their parent widget once the caller places the
    // column in a window.
    auto *column = new QVBoxLayout;
    for (QPushButton *button : buttons)
        column->addWidget(button);
    return column;
}

platform::ResultGrid *resultGrid(const QString &name, const QList<platform::GridColumn> &columns)
{
    auto *grid = new platform::ResultGrid;
    grid->setObjectName(name);
    grid->setColumns(columns);
    return grid;
}

bool openGrid(platform::ResultGrid *grid, AppContext &context, QWidget *window,
              const platform::QueryBuilder &query, const QString &orderBy)
{
    // An export from the grid's own menu tells its failure as the window's other messages do.
    grid->setPrompter(&context.prompter());
    // The success flag is dropped: the caller learns whether there are rows, not whether the read
    // failed, which the user has already been told.
    readShowingError(context, window, [&] { grid->open(context.db(), query, orderBy); });
    return grid->hasRows();
}

void printWhenCounted(QWidget *window, platform::ResultGrid &grid, std::function<void()> print)
{
    // The printout's footer is the grid's: a print asked for while the count runs comes when the
    // count's answer does. Meanwhile the window's query and print buttons are held back, so that
    // neither a second printout nor new rows under the old footer can be asked for.
    QList<QPointer<QAbstractButton>> held;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        const QString name = button->objectName();
        // Buttons already disabled are left out, so that the release below does not enable one the
        // window had disabled for its own reasons.
        if (name.startsWith(QLatin1String("sb_")) &&
            (name.contains(QLatin1String("find")) || name.contains(QLatin1String("print"))) &&
            button->isEnabled())
            held.append(button);
    }
    // Buttons are held only for the first print asked for during a count; with no count running
    // there is nothing to wait for.
    if (grid.isCounting() && !grid.isPrintPending()) {
        for (const auto &button : std::as_const(held))
            button->setEnabled(false);
        // The handler has to disconnect itself, but its handle exists only after connect returns.
        // The lambda therefore copies a pointer to a heap object that is filled in afterwards.
        auto *connection = new QMetaObject::Connection;
        *connection = QObject::connect(&grid, &platform::ResultGrid::printPending, window,
                                       [held, connection](bool pending) {
                                           if (pending)
                                               return;
                                           // A button may be destroyed during the wait; its
                                           // QPointer is then null and is skipped.
                                           for (const auto &button : held) {
                                               if (button)
                                                   button->setEnabled(true);
                                           }
                                           // The handler serves one wait only; a later print makes
                                           // its own list and connection.
                                           QObject::disconnect(*connection);
                                           delete connection;
                                       });
    }
    // This comes after the connection, so a change of the pending state made during the call still
    // reaches the handler.
    grid.whenTotalsReady(window, std::move(print));
}

void printGrid(AppContext &context, QWidget *window, platform::ResultGrid &grid, const QString &templateFile,
               MissingTemplate variant)
{
    // The print may run later, so the grid is held by a QPointer and nothing is printed once it is
    // gone. The context is captured by reference and must outlive the wait.
    printWhenCounted(window, grid,
                     [&context, window, grid = QPointer<platform::ResultGrid>(&grid), templateFile, variant] {
                         if (grid)
                             ShowReportTemplate(context, window, templateFile, {}, variant,
                                                platform::reportGridOf(*grid));
                     });
}

int currentRow(const platform::ResultGrid *grid)
{
    const QModelIndex index = grid->view()->currentIndex();
    // Callers must check for -1, no current row, before passing the result to rowText.
    return index.isValid() ? index.row() : -1;
}

QString rowText(const platform::ResultGrid *grid, int row, int column)
{
    return grid->model()->rawValue(row, column).toString().trimmed();
}

} // namespace shell
