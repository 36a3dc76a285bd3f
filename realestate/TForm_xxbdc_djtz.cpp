/*
 * Queries and prints the deposit ledger for real-estate sales. find() checks the year if the month
 * summary is ticked, copies the conditions into a DepositFilter, opens the grid with the query
 * built from it and sets the print button by the outcome. print() outputs that grid. eventFilter()
 * watches the condition text and has a short taxpayer id completed when the user leaves the field.
 */
#include "realestate/TForm_xxbdc_djtz.h"

#include "platform/Prompter.h"
#include "platform/grid/ResultGrid.h"
#include "realestate/LedgerQueries.h"
#include "shell/AppContext.h"
#include "shell/CommonRoutines.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace realestate {

namespace {

// The first year the deposit ledger is searched by; the last is next year.
constexpr int kFirstDepositYear = 2000;

} // namespace

TForm_xxbdc_djtz::TForm_xxbdc_djtz(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_xxbdc_djtz"));
    setWindowTitle(QStringLiteral("销售不动产定金台帐"));

    cbb_tj = shell::conditionCombo(kDepositConditions, kDepositConditionCount, QStringLiteral("cbb_tj"));
    ed_tj = shell::namedEdit(QStringLiteral("ed_tj"));
    QGroupBox *conditionGroup = shell::conditionGroup(QStringLiteral("查询条件"), QStringLiteral("gb_tj"),
                                                      cbb_tj, QStringLiteral("包含"), ed_tj);

    QGroupBox *basic = shell::makeBasicConditions(
        QStringLiteral("gb_rq"), shell::namedLabel(QStringLiteral("录入日期"), QStringLiteral("lb_lrrq")),
        shell::DatesRow::First, dtp_rq1, dtp_rq2, scb_swjg, cb_all,
        shell::BasicConditionNames::withOffice(QStringLiteral("scb_swjg")));

    // The year and month are spin boxes: edit and up-down in one control.
    ed_yy = new QSpinBox;
    ed_yy->setObjectName(QStringLiteral("ed_yy"));
    // The box takes any number as typed, so that a year outside 2000 to next year is refused by the
    // find rather than silently put back to the last one; it starts at 2010.
    ed_yy->setRange(0, 9999);
    ed_yy->setValue(2010);
    ed_mm = new QSpinBox;
    ed_mm->setObjectName(QStringLiteral("ed_mm"));
    // Unlike the year, the month is held to 1 to 12 by the box itself, so find() needs no check
    // for it.
    ed_mm->setRange(1, 12);
    rb_sj = shell::namedCheck(QStringLiteral("汇总时间"), QStringLiteral("rb_sj"));
    auto *month = new QGroupBox;
    month->setObjectName(QStringLiteral("gb_sj"));
    auto *monthLayout = new QHBoxLayout(month);
    monthLayout->addWidget(rb_sj);
    monthLayout->addWidget(shell::namedLabel(QStringLiteral("所属年度"), QStringLiteral("lb_yy")));
    monthLayout->addWidget(ed_yy);
    monthLayout->addWidget(shell::namedLabel(QStringLiteral("月份"), QStringLiteral("lb_mm")));
    monthLayout->addWidget(ed_mm);

    shell::makeQueryButtons(this, sb_find, sb_print, sb_close);
    QVBoxLayout *buttons = shell::buttonColumn({sb_find, sb_print, sb_close});

    auto *conditions = new QHBoxLayout;
    conditions->addWidget(conditionGroup);
    conditions->addWidget(basic);
    conditions->addWidget(month);
    conditions->addLayout(buttons);

    DBGridEh_djtz = shell::resultGrid(QStringLiteral("DBGridEh_djtz"), depositColumns());

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(conditions);
    layout->addWidget(DBGridEh_djtz, 1);
    resize(1000, 560);

    shell::startWithCurrentMonth(dtp_rq1, dtp_rq2);
    shell::setUpOfficeChoice(scb_swjg, cb_all, m_context, this);
    // Both boxes are disabled by hand to match the unticked rb_sj, because toggled fires only on a
    // change and would not set this first state.
    ed_yy->setEnabled(false);
    ed_mm->setEnabled(false);
    connect(rb_sj, &QCheckBox::toggled, this, [this](bool on) {
        ed_yy->setEnabled(on);
        ed_mm->setEnabled(on);
    });
    shell::EnterToNext(ed_tj, sb_find);
    // Without this line eventFilter() would not see the events of ed_tj and no id would be
    // completed.
    ed_tj->installEventFilter(this);

    connect(sb_find, &QPushButton::clicked, this, &TForm_xxbdc_djtz::find);
    connect(sb_print, &QPushButton::clicked, this, &TForm_xxbdc_djtz::print);
}

// The test goes by position, so the unit code has to remain the first entry of kDepositConditions;
// if another entry moved there, its text would be treated as an id.
bool TForm_xxbdc_djtz::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving a unit code completes a number shorter than a full id; a full one stays as typed.
    if (watched == ed_tj && cbb_tj->currentIndex() == 0 && shell::leftForAnotherControl(event))
        shell::CompleteTaxpayerId(ed_tj, shell::IdCompletion::PrefixBelow15, m_context);
    // The event is passed on after a completion too, so the edit still handles it. Returning true
    // here would swallow it.
    return QDialog::eventFilter(watched, event);
}

void TForm_xxbdc_djtz::find()
{
    // The upper limit is worked out at each query and moves with the clock. With a current date in
    // 2030, the years 2000 to 2031 pass, while 1999 and 2032 are refused.
    const int lastYear = QDate::currentDate().year() + 1;
    // The year matters only while rb_sj is ticked, so an odd value left in the disabled box cannot
    // block a query. A refusal returns before the grid is touched, which leaves the earlier result
    // and the print button as they were.
    if (rb_sj->isChecked() && (ed_yy->value() < kFirstDepositYear || ed_yy->value() > lastYear)) {
        m_context.prompter().message(
            this,
            QStringLiteral("所属年度应为%1年到%2年之间的四位数字！").arg(kFirstDepositYear).arg(lastYear),
            platform::Prompter::Icon::Warning);
        return;
    }
    DepositFilter filter;
    filter.conditionIndex = cbb_tj->currentIndex();
    filter.conditionText = ed_tj->text();
    filter.byMonth = rb_sj->isChecked();
    // Year and month are handed over even when byMonth is false, so byMonth has to be looked at
    // before they are used.
    filter.year = ed_yy->value();
    filter.month = ed_mm->value();
    filter.allOffices = cb_all->isChecked();
    filter.officeName = scb_swjg->currentText();
    const bool shown = shell::openGrid(DBGridEh_djtz, m_context, this,
                                       depositQuery(filter, m_context.login().queryOffices), depositOrder());
    // A query that openGrid reports as not shown turns printing off again.
    sb_print->setEnabled(shown);
}

// Works on what the grid holds from the last find(); conditions changed since then do not affect
// the printout.
void TForm_xxbdc_djtz::print()
{
    shell::printGrid(m_context, this, *DBGridEh_djtz, QStringLiteral("report_xxbdc_djtz.rmf"),
                     shell::MissingTemplate::Silent);
}

} // namespace realestate
