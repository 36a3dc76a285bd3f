/*
 * Collects search conditions for invoices into a WindowInvoiceFilter and shows the matching rows
 * in a grid that can be printed. The constructor builds the conditions, the operator tree and the
 * grid, then sets the starting values and loads the operator names. On find() the dates, the two
 * text conditions, the chosen operator and the status are read from the widgets, and the current
 * operator unit is added from the login state. The print button starts disabled and takes its
 * state from the outcome of each search.
 */
#include "invoices/TForm_fpcx_jzaz.h"

#include "invoices/ProjectQueries.h"
#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace invoices {

TForm_fpcx_jzaz::TForm_fpcx_jzaz(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_fpcx_jzaz"));
    setWindowTitle(QStringLiteral("建筑安装发票填开查询"));

    // The date, office and check box pointers are null before this call and are set by it, so the
    // start values further down can be applied only after it.
    QGroupBox *basic = shell::makeBasicConditions(
        QStringLiteral("gb_jbtj"), shell::namedLabel(QStringLiteral("开票日期"), QStringLiteral("lb_kprq")),
        shell::DatesRow::Second, dtp_rq1, dtp_rq2, cbb_swjg, cb_all);

    cbb_mhcxtj =
        shell::conditionCombo(kWindowInvoiceFuzzy, kWindowInvoiceFuzzyCount, QStringLiteral("cbb_mhcxtj"));
    ed_mhcxtj = shell::namedEdit(QStringLiteral("ed_mhcxtj"));
    cbb_jqcxtj =
        shell::conditionCombo(kWindowInvoiceExact, kWindowInvoiceExactCount, QStringLiteral("cbb_jqcxtj"));
    ed_jqcxtj = shell::namedEdit(QStringLiteral("ed_jqcxtj"));

    rb_1 = new QRadioButton(QStringLiteral("全部"));
    rb_1->setObjectName(QStringLiteral("rb_1"));
    rb_2 = new QRadioButton(QStringLiteral("填用"));
    rb_2->setObjectName(QStringLiteral("rb_2"));
    rb_3 = new QRadioButton(QStringLiteral("作废"));
    rb_3->setObjectName(QStringLiteral("rb_3"));
    auto *status = new QGroupBox(QStringLiteral("发票状态"));
    status->setObjectName(QStringLiteral("gb_fpzt"));
    auto *statusLayout = new QHBoxLayout(status);
    // Adding the buttons to this layout gives them the group box as common parent, which is what
    // makes them exclude one another.
    for (QRadioButton *rb : {rb_1, rb_2, rb_3})
        statusLayout->addWidget(rb);
    // With one button checked from the start, the status always has a defined choice when find()
    // reads it.
    rb_1->setChecked(true);

    shell::makeQueryButtons(this, sb_find, sb_print, sb_close);
    QVBoxLayout *buttons = shell::buttonColumn({sb_find, sb_print, sb_close});

    auto *conditions = new QHBoxLayout;
    conditions->addWidget(basic);
    conditions->addWidget(shell::conditionGroup(QStringLiteral("模糊查询"), QStringLiteral("gb_mhcx"),
                                                cbb_mhcxtj, QStringLiteral("包含"), ed_mhcxtj));
    conditions->addWidget(shell::conditionGroup(QStringLiteral("精确查询"), QStringLiteral("gb_jqcx"),
                                                cbb_jqcxtj, QStringLiteral("等于"), ed_jqcxtj));
    conditions->addWidget(status);
    conditions->addLayout(buttons);

    tv_czy = new QTreeWidget;
    tv_czy->setObjectName(QStringLiteral("tv_czy"));
    tv_czy->setHeaderHidden(true);
    tv_czy->setMaximumWidth(160);
    DBGridEh_fpcx = shell::resultGrid(QStringLiteral("DBGridEh_fpcx"), windowInvoiceColumns());
    auto *body = new QHBoxLayout;
    body->addWidget(tv_czy);
    body->addWidget(DBGridEh_fpcx, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(conditions);
    layout->addLayout(body, 1);
    resize(1100, 600);

    // The start values come after all the widgets exist, and before the find button is connected.
    shell::startWithCurrentMonth(dtp_rq1, dtp_rq2);
    shell::setUpOfficeChoice(cbb_swjg, cb_all, m_context, this);
    // Nothing has been searched yet, so there is nothing to print.
    sb_print->setEnabled(false);
    loadOperators();

    connect(sb_find, &QPushButton::clicked, this, &TForm_fpcx_jzaz::find);
    connect(sb_print, &QPushButton::clicked, this, &TForm_fpcx_jzaz::print);
}

// Puts the operator names of the current unit under one root node. If the query fails, the error
// is shown and the root stays, so a search without an operator is still possible.
void TForm_fpcx_jzaz::loadOperators()
{
    auto *root = new QTreeWidgetItem(tv_czy, {QStringLiteral("操作员")});
    try {
        for (const QString &name : windowOperatorNames(m_context.db(), m_context.login().currentOperatorUnit))
            new QTreeWidgetItem(root, {name});
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
    tv_czy->expandAll();
}

void TForm_fpcx_jzaz::find()
{
    WindowInvoiceFilter filter;
    filter.from = dtp_rq1->date();
    filter.to = dtp_rq2->date();
    filter.windowUnit = m_context.login().currentOperatorUnit;
    // Both text conditions travel together: for each, the combo box says which field is meant and
    // the edit holds the value.
    filter.conditions = shell::conditionInput(cbb_mhcxtj, ed_mhcxtj, cbb_jqcxtj, ed_jqcxtj);
    // No current item, or the root, means no particular operator, and filter.operatorName keeps
    // its initial value. Only a node below the root supplies a name.
    const QTreeWidgetItem *chosen = tv_czy->currentItem();
    if (chosen && chosen->parent())
        filter.operatorName = chosen->text(0);
    // The status is 0 for rb_1, 1 for rb_2 and 2 for rb_3. With rb_3 checked, the first test fails
    // and the second gives 2.
    filter.status = rb_2->isChecked() ? 1 : rb_3->isChecked() ? 2 : 0;
    // The result of openGrid() decides whether printing is possible, so a later search can also
    // disable the button again.
    sb_print->setEnabled(
        shell::openGrid(DBGridEh_fpcx, m_context, this, windowInvoiceQuery(filter), windowInvoiceOrder()));
}

void TForm_fpcx_jzaz::print()
{
    // The printout is made from the grid, so it follows the last search and not conditions changed
    // since then.
    shell::printGrid(m_context, this, *DBGridEh_fpcx, QStringLiteral("fpcx_jzaz.rls"),
                     shell::MissingTemplate::FormatMissing);
}

} // namespace invoices
