/*
 * Searches the adjusted limit data by date range, office, one text condition and invoice kind, and
 * prints the result. Helpers shared with other query windows build the common controls and store
 * them in the members passed to them, so those members are usable only after the calls. find()
 * gathers the inputs into an ExtraQueryFilter and opens the grid; its outcome decides whether
 * print() is available.
 */
#include "taxpayers/TForm_fpcx_tzxk.h"

#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"
#include "shell/ReportDisplay.h"
#include "taxpayers/MonthlyExtra.h"
#include "taxpayers/QualificationGrant.h"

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

namespace taxpayers {

using shell::namedButton;
using shell::namedLabel;

TForm_fpcx_tzxk::TForm_fpcx_tzxk(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_fpcx_tzxk"));
    setWindowTitle(QStringLiteral("调整限额数据查询"));

    QGroupBox *basic = shell::makeBasicConditions(
        QStringLiteral("gb_jbtj"), namedLabel(QStringLiteral("认定日期"), QStringLiteral("lb_rq")),
        shell::DatesRow::First, dtp_rq1, dtp_rq2, cbb_swjg, cb_all);

    cbb_tj = new QComboBox;
    cbb_tj->setObjectName(QStringLiteral("cbb_tj"));
    cbb_tj->addItems({QStringLiteral("纳税人识别号"), QStringLiteral("单位名称")});
    ed_tj = shell::namedEdit(QStringLiteral("ed_tj"));
    QGroupBox *condition = shell::conditionGroup(QStringLiteral("基本条件"), QStringLiteral("gb_tj"), cbb_tj,
                                                 QStringLiteral("等于"), ed_tj, QStringLiteral("lb_dy"));

    cbb_fplx = shell::namedCombo(QStringLiteral("cbb_fplx"));
    auto *kind = new QGroupBox(QStringLiteral("发票类型"));
    kind->setObjectName(QStringLiteral("gb_fplx"));
    auto *kindLayout = new QHBoxLayout(kind);
    kindLayout->addWidget(namedLabel(QStringLiteral("选择发票类型："), QStringLiteral("lb_fplx")));
    kindLayout->addWidget(cbb_fplx);

    // Creates the three buttons through the passed members, so it has to precede the column that
    // arranges them.
    shell::makeQueryButtons(this, sb_find, sb_print, sb_close);
    bsSkinButton1 = namedButton(QStringLiteral("复位"), QStringLiteral("bsSkinButton1"));
    QVBoxLayout *buttons = shell::buttonColumn({sb_find, bsSkinButton1, sb_print, sb_close});

    auto *top = new QHBoxLayout;
    top->addWidget(basic);
    top->addWidget(condition);
    top->addWidget(kind);
    top->addStretch();
    top->addLayout(buttons);

    DBGridEh_zgrd = shell::resultGrid(QStringLiteral("DBGridEh_zgrd"), extraQueryColumns());

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh_zgrd, 1);
    resize(1100, 600);

    shell::startFrom(QDate(2000, 1, 1), dtp_rq1, dtp_rq2);
    // The kinds are read only when the office choice could be set up; otherwise the kind box stays
    // empty.
    if (shell::setUpOfficeChoice(cbb_swjg, cb_all, m_context, this))
        shell::readShowingError(m_context, this,
                                [this] { cbb_fplx->addItems(enabledKindNames(m_context.db())); });
    // Must follow the filling of both boxes, because a combo box selects its first entry when
    // items are added to it while empty.
    cbb_tj->setCurrentIndex(-1);
    cbb_fplx->setCurrentIndex(-1);
    // There is no result to print until a query has run.
    sb_print->setEnabled(false);

    shell::EnterToNext(ed_tj, sb_find);
    // Only the two choices are taken back. The dates, the office, the condition text and the rows
    // in the grid stay as they are.
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] {
        cbb_tj->setCurrentIndex(-1);
        cbb_fplx->setCurrentIndex(-1);
    });
    connect(sb_find, &QPushButton::clicked, this, &TForm_fpcx_tzxk::find);
    connect(sb_print, &QPushButton::clicked, this, &TForm_fpcx_tzxk::print);
}

void TForm_fpcx_tzxk::find()
{
    ExtraQueryFilter filter;
    filter.from = dtp_rq1->date();
    filter.to = dtp_rq2->date();
    filter.allOffices = cb_all->isChecked();
    filter.officeName = cbb_swjg->currentText();
    filter.conditionIndex = cbb_tj->currentIndex();
    filter.conditionText = ed_tj->text();
    // An empty name stands for no kind chosen, as after the reset button.
    filter.kindName = cbb_fplx->currentIndex() >= 0 ? cbb_fplx->currentText() : QString();
    // The print button follows each query anew, so one that does not succeed switches it off again
    // after an earlier good one.
    sb_print->setEnabled(shell::openGrid(DBGridEh_zgrd, m_context, this,
                                         extraQuery(filter, m_context.login().queryOffices),
                                         extraQueryOrder()));
}

void TForm_fpcx_tzxk::print()
{
    // The grid itself is handed over, so the print shows the last query's rows even if the
    // conditions were changed since. Silent is the choice for a template that is not there.
    shell::printGrid(m_context, this, *DBGridEh_zgrd, QStringLiteral("report_zgtz.rmf"),
                     shell::MissingTemplate::Silent);
}

} // namespace taxpayers
