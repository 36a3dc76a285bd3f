/*
 * Searches the booked comparison rows by month, taxpayer, invoice kind, result and tax offices,
 * and prints what the grid shows. The window's fields are gathered into a RegisterFilter, from
 * which the register's query is built. Two conditions are kept as state besides the fields: the
 * office list, which starts as the operator's query offices and can be replaced through the
 * picker, and the taxpayer id confirmed by a name look-up. Printing is enabled only while the last
 * search left rows in the grid.
 */
#include "taxpayers/TForm_sjbdqc.h"

#include "platform/db/DbSession.h"
#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/CommonRoutines.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"
#include "shell/ReportDisplay.h"
#include "taxpayers/ComparisonKinds.h"
#include "taxpayers/ComparisonRegister.h"
#include "taxpayers/TForm_sjbd_swjg.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace taxpayers {

using shell::namedButton;
using shell::namedLabel;

TForm_sjbdqc::TForm_sjbdqc(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_offices(context.login().queryOffices)
{
    setObjectName(QStringLiteral("Form_sjbdqc"));
    setWindowTitle(QStringLiteral("开票申报数据比对"));

    // Read once, so the year and month defaults belong to the same day even when the window opens
    // around midnight.
    const QDate today = QDate::currentDate();
    sb_swjg = namedButton(QStringLiteral("选择税务机关"), QStringLiteral("sb_swjg"));
    se_year = new QSpinBox;
    se_year->setObjectName(QStringLiteral("se_year"));
    // Both ends are included: in 2024 the years 2019 to 2024 can be chosen.
    se_year->setRange(today.year() - 5, today.year());
    se_year->setValue(today.year());
    se_month = new QSpinBox;
    se_month->setObjectName(QStringLiteral("se_month"));
    se_month->setRange(1, 12);
    se_month->setValue(today.month());
    ed_qyid = shell::namedEdit(QStringLiteral("ed_qyid"), "dy_kpdw", "qy_id");
    ed_qymc = shell::namedEdit(QStringLiteral("ed_qymc"));
    ed_qymc->setReadOnly(true);
    cbb_fplx = shell::namedCombo(QStringLiteral("cbb_fplx"));
    rb_1 = new QRadioButton(QStringLiteral("少申报"));
    rb_1->setObjectName(QStringLiteral("rb_1"));
    rb_2 = new QRadioButton(QStringLiteral("多申报"));
    rb_2->setObjectName(QStringLiteral("rb_2"));
    rb_3 = new QRadioButton(QStringLiteral("全部"));
    rb_3->setObjectName(QStringLiteral("rb_3"));
    rb_3->setChecked(true);
    shell::makeQueryButtons(this, sb_find, sb_print, sb_close);
    DBGridEh_qc = shell::resultGrid(QStringLiteral("DBGridEh_qc"), registerColumns());
    DBGridEh_qc->view()->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto *fields = new QGridLayout;
    fields->addWidget(namedLabel(QStringLiteral("主管税务机关："), QStringLiteral("lb_swjg")), 0, 0);
    fields->addWidget(sb_swjg, 0, 1);
    fields->addWidget(namedLabel(QStringLiteral("年度:"), QStringLiteral("lb_year")), 0, 2);
    fields->addWidget(se_year, 0, 3);
    fields->addWidget(namedLabel(QStringLiteral("月份:"), QStringLiteral("lb_month")), 0, 4);
    fields->addWidget(se_month, 0, 5);
    fields->addWidget(namedLabel(QStringLiteral("微机编码："), QStringLiteral("lb_qyid")), 1, 0);
    fields->addWidget(ed_qyid, 1, 1);
    fields->addWidget(namedLabel(QStringLiteral("企业名称："), QStringLiteral("lb_qymc")), 1, 2);
    fields->addWidget(ed_qymc, 1, 3, 1, 3);
    fields->addWidget(namedLabel(QStringLiteral("发票类型："), QStringLiteral("lb_fplx")), 2, 0);
    fields->addWidget(cbb_fplx, 2, 1);
    auto *results = new QHBoxLayout;
    for (QRadioButton *rb : {rb_1, rb_2, rb_3})
        results->addWidget(rb);
    fields->addLayout(results, 2, 2, 1, 4);
    QVBoxLayout *buttons = shell::buttonColumn({sb_find, sb_print, sb_close});
    auto *top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh_qc, 1);

    // Stays disabled until find() has produced rows, since print() takes its data from the grid.
    sb_print->setEnabled(false);
    try {
        cbb_fplx->addItems(enabledKindNames(m_context.db()));
    } catch (const platform::DbError &e) {
        m_context.prompter().message(this, e.message());
    }
    // Adding items to an empty combo selects the first one, so the selection is removed
    // afterwards; otherwise a search would be narrowed to that kind unasked.
    cbb_fplx->setCurrentIndex(-1);

    shell::NumericKeyFilter(ed_qyid, shell::NumericKeys::Digits, sb_find);
    shell::WhenLeft(ed_qyid, [this] { checkId(); });
    // A changed id no longer names the taxpayer whose name is shown.
    connect(ed_qyid, &QLineEdit::textEdited, this, [this] {
        m_confirmedId.clear();
        ed_qymc->clear();
    });
    connect(sb_swjg, &QPushButton::clicked, this, &TForm_sjbdqc::chooseOffices);
    connect(sb_find, &QPushButton::clicked, this, &TForm_sjbdqc::find);
    connect(sb_print, &QPushButton::clicked, this, &TForm_sjbdqc::print);
}

void TForm_sjbdqc::chooseOffices()
{
    TForm_sjbd_swjg picker(m_context, this);
    picker.exec();
    // Leaving the picker without a confirmed tick keeps the offices chosen before, so the office
    // condition is never replaced by an empty list here.
    if (!picker.chosenOffices().isEmpty())
        m_offices = picker.chosenOffices();
}

void TForm_sjbdqc::checkId()
{
    const QString text = ed_qyid->text();
    // Only one to seven characters start a look-up. With an empty or longer text the method
    // returns before it clears anything, so the grid and the print button keep their state.
    if (text.isEmpty() || text.size() > 7)
        return;
    // The rows on display may belong to another taxpayer, so they go before the new id is looked
    // up, and printing goes with them.
    DBGridEh_qc->clear();
    sb_print->setEnabled(false);
    // Completion has to come before the query, which reads the field again and so uses the
    // completed id rather than the typed one.
    shell::CompleteTaxpayerId(ed_qyid, shell::IdCompletion::UpTo7, m_context);
    try {
        const QVariant name =
            m_context.db().scalar(QStringLiteral("select dwmc from dy_kpdw where qy_id=:qyid"),
                                  {{QStringLiteral("qyid"), ed_qyid->text()}});
        // An invalid value means that no row has this id; then neither the name nor the confirmed
        // id is set, and find() passes no taxpayer.
        if (name.isValid()) {
            ed_qymc->setText(name.toString());
            m_confirmedId = ed_qyid->text();
        }
    } catch (const platform::DbError &e) {
        m_context.prompter().message(this, e.message());
    }
}

void TForm_sjbdqc::find()
{
    RegisterFilter filter;
    filter.year = se_year->value();
    filter.month = se_month->value();
    // The id counts only while its name is shown. Text that was typed but not matched to a name
    // therefore does not reach the filter, which gets an empty id instead.
    filter.taxpayerId = ed_qymc->text().isEmpty() ? QString() : m_confirmedId;
    filter.result = rb_1->isChecked()   ? ResultFilter::UnderDeclared
                    : rb_2->isChecked() ? ResultFilter::OverDeclared
                                        : ResultFilter::All;
    filter.offices = m_offices;
    try {
        // Inside the try because translating the name to its code uses the database as well. With
        // no kind selected, the name passed is empty.
        filter.kindCode = kindCodeForName(m_context.db(), cbb_fplx->currentText());
        DBGridEh_qc->open(m_context.db(), registerQuery(filter), registerOrder());
    } catch (const platform::DbError &e) {
        DBGridEh_qc->clear();
        m_context.prompter().message(this, e.message());
    }
    // Runs after success and failure alike; the catch has emptied the grid by then, so a failed
    // search cannot leave old rows to print.
    sb_print->setEnabled(DBGridEh_qc->hasRows());
}

void TForm_sjbdqc::print()
{
    shell::printGrid(m_context, this, *DBGridEh_qc, QStringLiteral("report_sjbd_qc.rls"),
                     shell::MissingTemplate::Silent);
}

} // namespace taxpayers
