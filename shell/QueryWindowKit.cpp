#include "shell/QueryWindowKit.h"

#include "platform/ResultGrid.h"
#include "platform/ResultGridModel.h"
#include "platform/ResultGridReport.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace shell {

QGroupBox *basicConditionsGroup(const QString &name, QLabel *dateLabel, QDateEdit *from, QDateEdit *to,
                                QComboBox *office, QCheckBox *all, DatesRow datesRow)
{
    auto *group = new QGroupBox(QStringLiteral("基本条件"));
    group->setObjectName(name);
    auto *layout = new QGridLayout(group);
    const int dates = datesRow == DatesRow::First ? 0 : 1;
    layout->addWidget(dateLabel, dates, 0);
    layout->addWidget(from, dates, 1);
    layout->addWidget(to, dates, 2);
    layout->addWidget(namedLabel(QStringLiteral("税务机关："), QStringLiteral("lb_swjg")), 1 - dates, 0);
    layout->addWidget(office, 1 - dates, 1);
    layout->addWidget(all, 1 - dates, 2);
    return group;
}

QComboBox *conditionCombo(const platform::QueryCondition *conditions, int count, const QString &name)
{
    auto *combo = new QComboBox;
    combo->setObjectName(name);
    for (int i = 0; i < count; ++i)
        combo->addItem(QString::fromUtf8(conditions[i].caption));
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
    layout->addWidget(namedLabel(relation, name + QStringLiteral("_gx")));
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

void setUpOfficeChoice(QComboBox *office, QCheckBox *all, AppContext &context, QWidget *window)
{
    try {
        FillOfficeCombo(office, context, OfficeScope::QueryJurisdiction);
    } catch (const platform::DbError &error) {
        context.prompter().error(window, error.message());
    }
    office->setCurrentIndex(-1);
    all->setChecked(true);
    office->setEnabled(false);
    QObject::connect(all, &QCheckBox::toggled, office,
                     [office](bool checked) { office->setEnabled(!checked); });
}

bool openGrid(platform::ResultGrid *grid, AppContext &context, QWidget *window,
              const platform::QueryBuilder &query, const QString &orderBy)
{
    try {
        grid->open(context.db(), query, orderBy);
    } catch (const platform::DbError &error) {
        context.prompter().error(window, error.message());
    }
    return grid->hasRows();
}

void printGrid(AppContext &context, QWidget *window, const platform::ResultGrid &grid,
               const QString &templateFile, MissingTemplate variant)
{
    ShowReportTemplate(context, window, templateFile, {}, variant, platform::reportGridOf(grid));
}

int currentRow(const platform::ResultGrid *grid)
{
    const QModelIndex index = grid->view()->currentIndex();
    return index.isValid() ? index.row() : -1;
}

QString rowText(const platform::ResultGrid *grid, int row, int column)
{
    return grid->model()->rawValue(row, column).toString().trimmed();
}

} // namespace shell
