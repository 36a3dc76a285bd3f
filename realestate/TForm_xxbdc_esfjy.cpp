/*
 * Builds the query window for second-hand housing transactions and runs its search and its print.
 * The constructor lays out the condition groups, the buttons and the result grid, and starts the
 * two dates with the current month. find() copies the dates, the condition and the agency into a
 * ResaleFilter, from which resaleQuery makes the query that the grid opens. print() works on what
 * the grid holds, so its button starts disabled and follows the outcome of the latest search.
 */
#include "realestate/TForm_xxbdc_esfjy.h"

#include "platform/grid/ResultGrid.h"
#include "realestate/LedgerQueries.h"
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
#include <QVBoxLayout>

namespace realestate {

TForm_xxbdc_esfjy::TForm_xxbdc_esfjy(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_xxbdc_esfjy"));
    setWindowTitle(QStringLiteral("二手房交易信息查询"));

    // find() passes on the position chosen in this combo, not its caption, so the order of the
    // table's entries has a meaning for resaleQuery. The agency combo works the same way.
    cbb_tj = shell::conditionCombo(kResaleConditions, kResaleConditionCount, QStringLiteral("cbb_tj"));
    ed_tj = shell::namedEdit(QStringLiteral("ed_tj"));
    cbb_zjjg = shell::conditionCombo(kAgencyConditions, kAgencyConditionCount, QStringLiteral("cbb_zjjg"));
    ed_zjjg = shell::namedEdit(QStringLiteral("ed_zjjg"));

    // dtp_rq1, dtp_rq2, scb_swjg and cb_all are null until this call sets them, so it has to come
    // before the month and office set-up below.
    QGroupBox *basic = shell::makeBasicConditions(
        QStringLiteral("gb_rq"), shell::namedLabel(QStringLiteral("录入日期"), QStringLiteral("lb_lrrq")),
        shell::DatesRow::First, dtp_rq1, dtp_rq2, scb_swjg, cb_all,
        shell::BasicConditionNames::withOffice(QStringLiteral("scb_swjg")));

    shell::makeQueryButtons(this, sb_find, sb_print, sb_close);
    QVBoxLayout *buttons = shell::buttonColumn({sb_find, sb_print, sb_close});

    auto *conditions = new QHBoxLayout;
    conditions->addWidget(shell::conditionGroup(QStringLiteral("查询条件"), QStringLiteral("gb_tj"), cbb_tj,
                                                QStringLiteral("包含"), ed_tj));
    conditions->addWidget(basic);
    conditions->addWidget(shell::conditionGroup(QStringLiteral("中介机构"), QStringLiteral("gb_zjjg"),
                                                cbb_zjjg, QStringLiteral("包含"), ed_zjjg));
    conditions->addLayout(buttons);

    DBGridEh_xxbdc = shell::resultGrid(QStringLiteral("DBGridEh_xxbdc"), resaleColumns());

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(conditions);
    layout->addWidget(DBGridEh_xxbdc, 1);
    resize(1100, 560);

    shell::startWithCurrentMonth(dtp_rq1, dtp_rq2);
    shell::setUpOfficeChoice(scb_swjg, cb_all, m_context, this);
    shell::EnterToNext(ed_zjjg, sb_find);
    sb_print->setEnabled(false);

    connect(sb_find, &QPushButton::clicked, this, &TForm_xxbdc_esfjy::find);
    connect(sb_print, &QPushButton::clicked, this, &TForm_xxbdc_esfjy::print);
}

void TForm_xxbdc_esfjy::find()
{
    ResaleFilter filter;
    filter.from = dtp_rq1->date();
    filter.to = dtp_rq2->date();
    filter.conditionIndex = cbb_tj->currentIndex();
    filter.conditionText = ed_tj->text();
    filter.agencyIndex = cbb_zjjg->currentIndex();
    filter.agencyText = ed_zjjg->text();
    // The return value drives the print button, so a search that shows nothing after a good one
    // disables printing again.
    const bool shown = shell::openGrid(DBGridEh_xxbdc, m_context, this, resaleQuery(filter), resaleOrder());
    sb_print->setEnabled(shown);
}

void TForm_xxbdc_esfjy::print()
{
    shell::printGrid(m_context, this, *DBGridEh_xxbdc, QStringLiteral("report_xxbdc_esfjy.rmf"),
                     shell::MissingTemplate::Silent);
}

} // namespace realestate
