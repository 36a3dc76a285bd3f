/*
 * Searches the taxpayer register by date, office, one fuzzy and one exact condition, and prints
 * the rows found. The controls map one to one onto RegisterQueryFilter; registerQuery turns that
 * into SQL, and the grid runs it. The exact condition has two editors in one place, a text field
 * and a status list, and the choice in cbb_jqcx decides which is visible. Printing is off until a
 * search has succeeded.
 */
#include "taxpayers/TForm_djdccx.h"

#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"
#include "shell/ReportDisplay.h"
#include "taxpayers/RegisterQuery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

namespace taxpayers {

using shell::namedButton;
using shell::namedCombo;
using shell::namedLabel;

TForm_djdccx::TForm_djdccx(shell::AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_djdccx"));
    setWindowTitle(QStringLiteral("登记底册查询"));

    // Creates the date, office and check box controls behind the member pointers, which the start
    // values below rely on.
    QGroupBox *basic = shell::makeBasicConditions(
        QStringLiteral("gb_jbtj"), namedLabel(QStringLiteral("录入日期"), QStringLiteral("lb_rq")),
        shell::DatesRow::Second, dtp_rq1, dtp_rq2, cbb_swjg, cb_all);

    // Made from kRegisterFuzzy, so the position in the combo is the position in the table that
    // registerQuery looks up.
    cbb_mhcx =
        shell::conditionCombo(kRegisterFuzzy, int(std::size(kRegisterFuzzy)), QStringLiteral("cbb_mhcx"));
    ed_mhcx = shell::namedEdit(QStringLiteral("ed_mhcx"));
    QGroupBox *fuzzy = shell::conditionGroup(QStringLiteral("模糊查询"), QStringLiteral("gb_mhcx"), cbb_mhcx,
                                             QStringLiteral("包含"), ed_mhcx, QStringLiteral("lb_bh"));

    cbb_jqcx = namedCombo(QStringLiteral("cbb_jqcx"), registerExactItems());
    ed_jqcx = shell::namedEdit(QStringLiteral("ed_jqcx"));
    cbb_tj = namedCombo(QStringLiteral("cbb_tj"));
    QGroupBox *exact = shell::conditionGroup(QStringLiteral("精确查询"), QStringLiteral("gb_jqcx"), cbb_jqcx,
                                             QStringLiteral("等于"), ed_jqcx, QStringLiteral("lb_dy"));
    exact->layout()->addWidget(cbb_tj); // in the same place as the text, one of them shown

    shell::makeQueryButtons(this, sb_find, sb_print, sb_close, QStringLiteral("查找"));
    auto *pl_con = new QWidget;
    pl_con->setObjectName(QStringLiteral("pl_con"));
    auto *buttons = new QVBoxLayout(pl_con);
    buttons->addWidget(sb_find);
    buttons->addWidget(sb_print);
    buttons->addWidget(sb_close);

    auto *top = new QHBoxLayout;
    top->addWidget(basic);
    top->addWidget(fuzzy);
    top->addWidget(exact);
    top->addStretch();
    top->addWidget(pl_con); // kept at the right edge when the window is resized

    DBGridEh_djdc = shell::resultGrid(QStringLiteral("DBGridEh_djdc"), registerQueryColumns());

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh_djdc, 1);
    resize(1100, 600);

    // The status list starts hidden because exactChosen runs on a change of choice, not on
    // opening; otherwise both editors would be shown at first.
    cbb_tj->setVisible(false);
    shell::setUpOfficeChoice(cbb_swjg, cb_all, m_context, this);
    shell::startFrom(QDate(2000, 1, 1), dtp_rq1, dtp_rq2);
    sb_print->setEnabled(false);

    // The new index carried by the signal is dropped, as exactChosen reads the combo itself.
    connect(cbb_jqcx, &QComboBox::currentIndexChanged, this, [this] { exactChosen(); });
    connect(sb_find, &QPushButton::clicked, this, &TForm_djdccx::find);
    connect(sb_print, &QPushButton::clicked, this, &TForm_djdccx::print);
}

// Swaps the two editors of the exact condition. Text typed earlier stays in the hidden field and
// is there again when a text condition is chosen.
void TForm_djdccx::exactChosen()
{
    const bool status = cbb_jqcx->currentIndex() == kRegisterExactStatus;
    ed_jqcx->setVisible(!status);
    cbb_tj->setVisible(status);
    // The list is refilled each time the status is chosen, so an earlier status is not remembered.
    // Resetting the index comes last because addItems selects the first entry; without it "开业"
    // would be preselected and the search would ask for zt "01".
    if (status) {
        cbb_tj->clear();
        cbb_tj->addItems(registerStatusNames());
        cbb_tj->setCurrentIndex(-1);
    }
}

// Copies both editors of the exact condition whichever is visible. That is harmless, since
// registerQuery goes by exactIndex: at 2 it uses the status index and ignores the text, otherwise
// the reverse.
void TForm_djdccx::find()
{
    RegisterQueryFilter filter;
    filter.from = dtp_rq1->date();
    filter.to = dtp_rq2->date();
    filter.allOffices = cb_all->isChecked();
    filter.officeName = cbb_swjg->currentText();
    filter.fuzzyIndex = cbb_mhcx->currentIndex();
    filter.fuzzyText = ed_mhcx->text();
    filter.exactIndex = cbb_jqcx->currentIndex();
    filter.exactText = ed_jqcx->text();
    filter.statusIndex = cbb_tj->currentIndex();
    // Printing follows the latest search, so it is disabled again when that one does not succeed.
    sb_print->setEnabled(shell::openGrid(DBGridEh_djdc, m_context, this,
                                         registerQuery(filter, m_context.login().queryOffices),
                                         registerQueryOrder()));
}

// Prints the rows the grid holds from the last search, whatever the conditions now say.
void TForm_djdccx::print()
{
    shell::printGrid(m_context, this, *DBGridEh_djdc, QStringLiteral("report_djdc.rls"),
                     shell::MissingTemplate::Silent);
}

} // namespace taxpayers
