/*
 * Holds the pieces that query windows share: condition combos and groups, starting dates, the
 * office choice, and opening, printing and reading a result grid. A window builds its condition
 * widgets, gathers them with conditionInput into a filter, and passes the resulting query to
 * openGrid. Database errors are shown to the user here and not passed on.
 */
#include "invoices/QueryWindowParts.h"

#include "platform/ResultGrid.h"
#include "platform/ResultGridModel.h"
#include "platform/ResultGridReport.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace invoices {

QComboBox *conditionCombo(const platform::QueryCondition *conditions, int count, const QString &name)
{
    auto *combo = new QComboBox;
    combo->setObjectName(name);
    for (int i = 0; i < count; ++i)
        combo->addItem(QString::fromUtf8(conditions[i].caption));
    // Qt selects the first item added to an empty combo, so the choice is cleared after the loop;
    // the window then starts without a condition.
    combo->setCurrentIndex(-1);
    return combo;
}

QGroupBox *conditionGroup(const QString &title, const QString &name, QComboBox *combo,
                          const QString &relation, QLineEdit *edit)
{
    auto *group = new QGroupBox(title);
    group->setObjectName(name);
    auto *layout = new QHBoxLayout(group);
    layout->addWidget(combo);
    // The relation label is named after its group: a group "g" gives "g_gx".
    layout->addWidget(shell::namedLabel(relation, name + QStringLiteral("_gx")));
    layout->addWidget(edit);
    return group;
}

ConditionInput conditionInput(const QComboBox *fuzzy, const QLineEdit *fuzzyText, const QComboBox *exact,
                              const QLineEdit *exactText)
{
    return {fuzzy->currentIndex(), fuzzyText->text(), exact->currentIndex(), exactText->text()};
}

void startWithCurrentMonth(QDateEdit *from, QDateEdit *to)
{
    const QDate today = QDate::currentDate();
    from->setDate(QDate(today.year(), today.month(), 1));
    to->setDate(today);
}

void setUpOfficeChoice(QComboBox *office, QCheckBox *all, shell::AppContext &context, QWidget *window)
{
    try {
        shell::FillOfficeCombo(office, context, shell::OfficeScope::QueryJurisdiction);
    } catch (const platform::DbError &error) {
        // The setup goes on after a failure, leaving the window with all offices ticked.
        context.prompter().error(window, error.message());
    }
    office->setCurrentIndex(-1);
    all->setChecked(true);
    // Setting the tick above happens before the signal is connected, so the combo must be disabled
    // by hand this once.
    office->setEnabled(false);
    QObject::connect(all, &QCheckBox::toggled, office,
                     [office](bool checked) { office->setEnabled(!checked); });
}

bool openGrid(platform::ResultGrid *grid, shell::AppContext &context, QWidget *window,
              const platform::QueryBuilder &query, const QString &orderBy)
{
    try {
        grid->open(context.db(), query, orderBy);
    } catch (const platform::DbError &error) {
        context.prompter().error(window, error.message());
    }
    // False covers an empty result as well as a failed opening that leaves no rows.
    return grid->hasRows();
}

void printGrid(shell::AppContext &context, QWidget *window, const platform::ResultGrid &grid,
               const QString &templateFile, shell::MissingTemplate variant)
{
    shell::ShowReportTemplate(context, window, templateFile, {}, variant, platform::reportGridOf(grid));
}

// Gives -1 without a current row; callers must test this before using rowText.
int currentRow(const platform::ResultGrid *grid)
{
    const QModelIndex index = grid->view()->currentIndex();
    return index.isValid() ? index.row() : -1;
}

QString rowText(const platform::ResultGrid *grid, int row, int column)
{
    return grid->model()->rawValue(row, column).toString().trimmed();
}

} // namespace invoices
