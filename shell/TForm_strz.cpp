/*
 * Searches the operation log by date range, office and two text conditions, shows the result in a
 * grid and prints it. The constructor assembles the window from shared helpers that hand back the
 * widgets. find() copies the widget values into a filter and opens the grid with the resulting
 * query; print() works on that same grid. Printing is disabled at the start and afterwards follows
 * the outcome of the latest search.
 */
#include "shell/TForm_strz.h"

#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/OperationLog.h"
#include "shell/OperationLogPrint.h"
#include "shell/QueryWindowKit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

TForm_strz::TForm_strz(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_strz"));
    setWindowTitle(QStringLiteral("系统操作日志"));

    // This call sets m_from, m_to, m_office and m_all, so it has to come before the code below
    // that gives them their starting values.
    QGroupBox *basic = makeBasicConditions(QStringLiteral("gb_jbtj"),
                                           namedLabel(QStringLiteral("记录日期"), QStringLiteral("lb_rq")),
                                           DatesRow::Second, m_from, m_to, m_office, m_all);

    // find() passes on the chosen position, not the caption, so the order of entries in
    // kOperationLogFuzzy carries meaning. The same holds for kOperationLogExact below.
    m_fuzzy = conditionCombo(kOperationLogFuzzy, kOperationLogFuzzyCount, QStringLiteral("cbb_mhcx"));
    m_fuzzyText = namedEdit(QStringLiteral("ed_mhcx"));
    refuseControlCharacters(m_fuzzyText);
    QGroupBox *fuzzy = conditionGroup(QStringLiteral("模糊查询"), QStringLiteral("gb_mhcx"), m_fuzzy,
                                      QStringLiteral("包含"), m_fuzzyText, QStringLiteral("lb_bh"));

    m_exact = conditionCombo(kOperationLogExact, kOperationLogExactCount, QStringLiteral("cbb_jqcx"));
    m_exactText = namedEdit(QStringLiteral("ed_jqcx"));
    refuseControlCharacters(m_exactText);
    // Routes the edit's events through eventFilter(), which completes a typed number when the user
    // moves on.
    m_exactText->installEventFilter(this);
    QGroupBox *exact = conditionGroup(QStringLiteral("精确查询"), QStringLiteral("gb_jqcx"), m_exact,
                                      QStringLiteral("等于"), m_exactText, QStringLiteral("lb_dy"));

    makeQueryButtons(this, m_find, m_print, m_close);
    QVBoxLayout *buttons = buttonColumn({m_find, m_print, m_close});

    auto *conditions = new QHBoxLayout;
    conditions->addWidget(basic);
    conditions->addWidget(fuzzy);
    conditions->addWidget(exact);
    conditions->addLayout(buttons);

    m_grid = resultGrid(QStringLiteral("DBGridEh_rz"), operationLogColumns());

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(conditions);
    layout->addWidget(m_grid, 1);
    resize(1000, 600);

    setUpOfficeChoice(m_office, m_all, m_context, this);
    startWithCurrentMonth(m_from, m_to);
    m_print->setEnabled(false);

    connect(m_find, &QPushButton::clicked, this, &TForm_strz::find);
    connect(m_print, &QPushButton::clicked, this, &TForm_strz::print);
}

bool TForm_strz::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the exact-condition edit for another control of the window completes a typed
    // taxpayer number shorter than a full id while "微机编码" is chosen; a full id is searched as
    // typed.
    if (watched == m_exactText && leftForAnotherControl(event) &&
        m_exact->currentIndex() == kOperationLogExactTaxpayerId)
        CompleteTaxpayerId(m_exactText, IdCompletion::PrefixBelow15, m_context);
    // The event is passed on even after a completion, so the change of focus takes its normal
    // course.
    return QDialog::eventFilter(watched, event);
}

// Builds a new filter from the widgets on every search, so nothing carries over from the previous
// one. The office name is filled in even when all offices are ticked; allOffices travels with it
// to tell the two cases apart.
void TForm_strz::find()
{
    OperationLogFilter filter;
    filter.from = m_from->date();
    filter.to = m_to->date();
    filter.allOffices = m_all->isChecked();
    filter.officeName = m_office->currentText();
    filter.fuzzyIndex = m_fuzzy->currentIndex();
    filter.fuzzyText = m_fuzzyText->text();
    filter.exactIndex = m_exact->currentIndex();
    filter.exactText = m_exactText->text();
    // The result of openGrid() decides whether printing is possible, so a search that returns
    // false also disables a button enabled by an earlier one.
    m_print->setEnabled(openGrid(m_grid, m_context, this,
                                 operationLogQuery(filter, m_context.login().queryOffices),
                                 operationLogOrder()));
}

void TForm_strz::print()
{
    // The printout's footer is the grid's: a count still running is waited for by its signal.
    const QString format = QStringLiteral("yyyy-MM-dd");
    // The dates are turned into text now and copied into the callback. The callback may run later,
    // and editing the dates in the meantime does not alter the range it prints.
    printWhenCounted(this, *m_grid,
                     [this, from = m_from->date().toString(format), to = m_to->date().toString(format)] {
                         printOperationLog(m_context, this, *m_grid, from, to);
                     });
}

} // namespace shell
