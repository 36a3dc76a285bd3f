#pragma once

#include "platform/db/QueryBuilder.h"
#include "platform/grid/GridColumn.h"
#include "shell/QueryFilters.h"
#include "shell/ReportDisplay.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace platform {
class ResultGrid;
}

namespace shell {

class AppContext;

// The pieces every query window of the console is made of, each in the one manner the windows share:
// the group of basic conditions (date range and office), the condition groups, opening the grid
// with its error shown, printing the grid and reading its current row.

// The group "基本条件" of a query window, named `name`: `dateLabel` with the range `from` .. `to`
// in one row, `officeCaption` (lb_swjg; none when empty) with the office combo and its box "全部" in
// the other.
enum class DatesRow
{
    First,
    Second,
};
QGroupBox *basicConditionsGroup(const QString &name, QLabel *dateLabel, QDateEdit *from, QDateEdit *to,
                                QComboBox *office, QCheckBox *all, DatesRow datesRow,
                                const QString &officeCaption = QStringLiteral("税务机关："));

// The names of the controls of the basic conditions; most windows use these.
struct BasicConditionNames
{
    QString from = QStringLiteral("dtp_rq1");
    QString to = QStringLiteral("dtp_rq2");
    QString office = QStringLiteral("cbb_swjg");
    QString all = QStringLiteral("cb_all");

    // The usual names with the office combo named `office`.
    static BasicConditionNames withOffice(const QString &office)
    {
        BasicConditionNames names;
        names.office = office;
        return names;
    }
};
// basicConditionsGroup with its controls made here and named by `names`.
QGroupBox *makeBasicConditions(const QString &name, QLabel *dateLabel, DatesRow datesRow, QDateEdit *&from,
                               QDateEdit *&to, QComboBox *&office, QCheckBox *&all,
                               const BasicConditionNames &names = {},
                               const QString &officeCaption = QStringLiteral("税务机关："));
// A combo of condition names, nothing chosen.
QComboBox *conditionCombo(const platform::QueryCondition *conditions, int count, const QString &name);
// A group "模糊查询" or "精确查询": the combo, the relation ("包含" or "等于") and the edit. The
// relation's label is named `relationName`, by default the group's name with "_gx"; an empty
// relation has no label.
QGroupBox *conditionGroup(const QString &title, const QString &name, QComboBox *combo,
                          const QString &relation, QLineEdit *edit, const QString &relationName = {});
// The group "模糊查询" (gb_mhcx) in two rows: "查询条件：" (lb_tj) with the combo, `inputCaption`
// (lb_lr) with the edit.
QGroupBox *captionedFuzzyGroup(QComboBox *combo, const QString &inputCaption, QLineEdit *edit);
// A group box named `name` holding `widgets` side by side.
QGroupBox *groupOf(const QString &title, const QString &name, const QList<QWidget *> &widgets);
// The chosen item's text; empty when nothing is chosen.
QString chosenText(const QComboBox *combo);
// What the two condition combos and their edits hold.
ConditionInput conditionInput(const QComboBox *fuzzy, const QLineEdit *fuzzyText, const QComboBox *exact,
                              const QLineEdit *exactText);
// The date range starts at `first` and ends today.
void startFrom(const QDate &first, QDateEdit *from, QDateEdit *to);
// The date range starts at the first day of the current month and ends today.
void startWithCurrentMonth(QDateEdit *from, QDateEdit *to);
// Runs `read`, which reads from the database for the window's controls; a database error is shown
// over `window`. Returns whether `read` ran through.
bool readShowingError(AppContext &context, QWidget *window, const std::function<void()> &read);
// The office combo named `name`, empty until the office choice is set up.
QComboBox *officeCombo(const QString &name);
// The box "全部" named `name` beside the office combo.
QCheckBox *allOfficesBox(const QString &name);
// The office combo of the query jurisdiction with its box "全部" as a window opens or starts
// again: emptied and filled, its text emptied, the box ticked and the combo disabled. A database
// error is shown over `window`; returns whether the offices were read.
bool resetOfficeChoice(QComboBox *office, QCheckBox *all, AppContext &context, QWidget *window);
// resetOfficeChoice, and ticking and unticking the box disables and enables the combo from then on.
bool setUpOfficeChoice(QComboBox *office, QCheckBox *all, AppContext &context, QWidget *window);
// The buttons `findText` ("查询" or "查找"), "打印" and "关闭" of a query window, named sb_find,
// sb_print and `closeName`; "关闭" closes `window`.
void makeQueryButtons(QWidget *window, QPushButton *&find, QPushButton *&print, QPushButton *&close,
                      const QString &findText = QStringLiteral("查询"),
                      const QString &closeName = QStringLiteral("sb_close"));
// The buttons one above the other.
QVBoxLayout *buttonColumn(std::initializer_list<QPushButton *> buttons);
// A result grid named `name` with its columns.
platform::ResultGrid *resultGrid(const QString &name, const QList<platform::GridColumn> &columns);
// Runs the query into the grid; a database error is shown over `window` and leaves the grid empty.
// Returns whether rows are shown.
bool openGrid(platform::ResultGrid *grid, AppContext &context, QWidget *window,
              const platform::QueryBuilder &query, const QString &orderBy);
// ShowReportTemplate with the grid's rows as they are shown, once the grid's footer is counted.
void printGrid(AppContext &context, QWidget *window, platform::ResultGrid &grid, const QString &templateFile,
               MissingTemplate variant);
// Runs `print` once the grid's footer is counted, the window's query and print buttons held back
// until then.
void printWhenCounted(QWidget *window, platform::ResultGrid &grid, std::function<void()> print);
// The row of the grid's current index, or -1.
int currentRow(const platform::ResultGrid *grid);
// The value the grid's row holds in `column`, trimmed.
QString rowText(const platform::ResultGrid *grid, int row, int column);

} // namespace shell
