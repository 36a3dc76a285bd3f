/*
 * Runs one query window in two forms, the project list and the final-accounts list, with m_list
 * choosing captions, condition tables, grid columns, query and print template. The constructor
 * builds the conditions, find turns them into a ProjectListFilter and fills the grid, and print
 * and showProject then work on what the grid holds. Printing is possible only after a find that
 * showed a result. A double-click hands the row's taxpayer and project to the detail window
 * through the shared login state.
 */
#include "invoices/ProjectListWindow.h"

#include "invoices/ProjectQueries.h"
#include "invoices/TForm_fpcx_jzazmx.h"
#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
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
#include <QTableView>
#include <QVBoxLayout>

namespace invoices {

ProjectListWindow::ProjectListWindow(List list, shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_list(list), m_context(context)
{
    const bool projects = list == List::Projects;
    setObjectName(projects ? QStringLiteral("Form_jzaz_gcxmcx") : QStringLiteral("Form_fpcx_jazs"));
    setWindowTitle(projects ? QStringLiteral("建筑安装工程项目查询")
                            : QStringLiteral("建安工程决算数据查询"));

    QGroupBox *basic = shell::makeBasicConditions(
        QStringLiteral("gb_jbtj"),
        shell::namedLabel(projects ? QStringLiteral("录入日期") : QStringLiteral("决算日期"),
                          QStringLiteral("lb_rq")),
        shell::DatesRow::Second, dtp_rq1, dtp_rq2, cbb_swjg, cb_all);

    // Both forms pass the same count with different tables, so the project and final-accounts
    // tables must keep equal lengths; the same holds for the exact conditions below.
    cbb_tj1 = shell::conditionCombo(projects ? kProjectListFuzzy : kFinalAccountsFuzzy, kProjectFuzzyCount,
                                    QStringLiteral("cbb_tj1"));
    ed_tj1 = shell::namedEdit(QStringLiteral("ed_tj1"));
    cbb_tj2 = shell::conditionCombo(projects ? kProjectListExact : kFinalAccountsExact, kProjectExactCount,
                                    QStringLiteral("cbb_tj2"));
    ed_tj2 = shell::namedEdit(QStringLiteral("ed_tj2"));

    shell::makeQueryButtons(this, sb_find, sb_print, sb_close);
    QVBoxLayout *buttons = shell::buttonColumn({sb_find, sb_print, sb_close});

    auto *conditions = new QHBoxLayout;
    conditions->addWidget(basic);
    conditions->addWidget(shell::conditionGroup(QStringLiteral("模糊查询"), QStringLiteral("gb_mhcx"),
                                                cbb_tj1, QStringLiteral("包含"), ed_tj1));
    conditions->addWidget(shell::conditionGroup(QStringLiteral("精确查询"), QStringLiteral("gb_jqcx"),
                                                cbb_tj2, QStringLiteral("等于"), ed_tj2));
    // The origin buttons exist only in the project list and are null otherwise, so find reads them
    // only in that form.
    if (projects) {
        rb_1 = new QRadioButton(QStringLiteral("全部"));
        rb_1->setObjectName(QStringLiteral("rb_1"));
        rb_2 = new QRadioButton(QStringLiteral("纳税人自开"));
        rb_2->setObjectName(QStringLiteral("rb_2"));
        rb_3 = new QRadioButton(QStringLiteral("税务机关代开"));
        rb_3->setObjectName(QStringLiteral("rb_3"));
        auto *origin = new QGroupBox(QStringLiteral("工程项目来源"));
        origin->setObjectName(QStringLiteral("gb_gcly"));
        auto *originLayout = new QVBoxLayout(origin);
        for (QRadioButton *rb : {rb_1, rb_2, rb_3})
            originLayout->addWidget(rb);
        // Being in one group box, the three buttons exclude each other, and checking the first
        // means that a choice is set from the start.
        rb_1->setChecked(true);
        conditions->addWidget(origin);
    }
    conditions->addLayout(buttons);

    DBGridEh_gcxmmx = shell::resultGrid(QStringLiteral("DBGridEh_gcxmmx"),
                                        projects ? projectListColumns() : finalAccountsColumns());

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(conditions);
    layout->addWidget(DBGridEh_gcxmmx, 1);
    resize(1100, 600);

    shell::startWithCurrentMonth(dtp_rq1, dtp_rq2);
    shell::setUpOfficeChoice(cbb_swjg, cb_all, m_context, this);
    // The grid is still empty here; find sets the button again after each query.
    sb_print->setEnabled(false);
    shell::EnterToNext(ed_tj2, sb_find);

    connect(sb_find, &QPushButton::clicked, this, &ProjectListWindow::find);
    connect(sb_print, &QPushButton::clicked, this, &ProjectListWindow::print);
    connect(DBGridEh_gcxmmx->view(), &QTableView::doubleClicked, this, &ProjectListWindow::showProject);
}

// Collects the conditions afresh on each click, so nothing is remembered from an earlier search.
// The office name is passed even when all offices are ticked, and the operator's query offices go
// to the query beside the filter.
void ProjectListWindow::find()
{
    ProjectListFilter filter;
    filter.from = dtp_rq1->date();
    filter.to = dtp_rq2->date();
    filter.conditions = shell::conditionInput(cbb_tj1, ed_tj1, cbb_tj2, ed_tj2);
    filter.allOffices = cb_all->isChecked();
    filter.officeName = cbb_swjg->currentText();
    const shell::OfficeList &offices = m_context.login().queryOffices;
    bool shown = false;
    if (m_list == List::Projects) {
        // Turns the choice into the filter's code: 纳税人自开 gives 1, 税务机关代开 gives 2, and 全部 gives 0.
        // The final-accounts form leaves origin at its default.
        filter.origin = rb_2->isChecked() ? 1 : rb_3->isChecked() ? 2 : 0;
        shown = shell::openGrid(DBGridEh_gcxmmx, m_context, this, projectListQuery(filter, offices),
                                projectListOrder());
    } else {
        shown = shell::openGrid(DBGridEh_gcxmmx, m_context, this, finalAccountsQuery(filter, offices),
                                finalAccountsOrder());
    }
    // Follows the latest query, so one that shows nothing disables printing again even if an
    // earlier one had succeeded.
    sb_print->setEnabled(shown);
}

void ProjectListWindow::print()
{
    // Hands over the grid as last filled, not the conditions, so edits made to the conditions
    // since that find do not alter which rows are printed.
    shell::printGrid(m_context, this, *DBGridEh_gcxmmx,
                     m_list == List::Projects ? QStringLiteral("sjcx_gcxmcx.rls")
                                              : QStringLiteral("report_fpcx_gcjs.rmf"),
                     shell::MissingTemplate::LoadChecked);
}

void ProjectListWindow::showProject()
{
    const int row = shell::currentRow(DBGridEh_gcxmmx);
    // Without a current row nothing is opened, and the selection stored earlier stays untouched.
    if (row < 0)
        return;
    shell::LoginState &login = m_context.login();
    // The detail window receives only the context, so both values must be stored before it is
    // called. They are read by fixed column numbers for both forms, so projectListColumns and
    // finalAccountsColumns must keep the taxpayer and project at those same positions.
    login.selectedTaxpayerId = shell::rowText(DBGridEh_gcxmmx, row, kListTaxpayerColumn);
    login.selectedDocumentKey = shell::rowText(DBGridEh_gcxmmx, row, kListProjectColumn);
    TForm_fpcx_jzazmx::showSelectedProject(m_context, this);
}

} // namespace invoices
