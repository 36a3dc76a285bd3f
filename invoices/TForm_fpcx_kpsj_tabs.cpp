// The received, stock, voided and surrendered tabs of the invoice data query.

#include "invoices/InvoiceDataQueries.h"
#include "invoices/InvoiceDataQueryParts.h"
#include "invoices/TForm_fpcx_kpsj.h"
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

namespace invoices {

namespace {

// The button is created without a parent, so the caller has to place it in a container that takes
// ownership. It starts unchecked. Qt makes radio buttons under one parent exclusive, so buttons
// meant as alternatives belong in the same group.
QRadioButton *namedRadio(const QString &text, const QString &name)
{
    auto *radio = new QRadioButton(text);
    radio->setObjectName(name);
    return radio;
}

} // namespace

// ---- 领用发票

QWidget *TForm_fpcx_kpsj::buildReceivedTab()
{
    // The widgets are stored in members because findReceived reads them later; they have to exist
    // before the layout below takes them and before the signal is connected.
    dtp_rq1 = shell::namedDatePicker(QStringLiteral("dtp_rq1"));
    dtp_rq2 = shell::namedDatePicker(QStringLiteral("dtp_rq2"));
    // The search passes on the position of the chosen name, not its text. The order of
    // receivedConditionNames therefore has to agree with what receivedQuery expects for each
    // index.
    cbb_lrtj = shell::namedCombo(QStringLiteral("cbb_lrtj"), receivedConditionNames());
    ed_lrtj = shell::namedEdit(QStringLiteral("ed_lrtj"));
    // The kind and office combos get no items here. They have to be filled before the operator can
    // choose from them.
    cbb_lr_fplx = shell::namedCombo(QStringLiteral("cbb_lr_fplx"));
    scb_lrswjg = shell::namedCombo(QStringLiteral("scb_lrswjg"));
    cb_lrall = shell::namedCheck(QStringLiteral("全部"), QStringLiteral("cb_lrall"));
    sb_find = shell::namedButton(QStringLiteral("查询"), QStringLiteral("sb_find"));
    sb_print = shell::namedButton(QStringLiteral("打印"), QStringLiteral("sb_print"));
    sb_lrclose = shell::namedButton(QStringLiteral("关闭"), QStringLiteral("sb_lrclose"));
    DBGridEh_fplr = shell::resultGrid(QStringLiteral("DBGridEh_fplr"), receivedColumns());

    // The row has no parent yet. It is handed to tabPage together with the grid, and the page that
    // comes back carries both.
    auto *conditions = new QHBoxLayout;
    conditions->addWidget(
        shell::groupOf(QStringLiteral("领入日期:"), QStringLiteral("gb_lrrq"), {dtp_rq1, dtp_rq2}));
    conditions->addWidget(
        shell::groupOf(QStringLiteral("查询条件"), QStringLiteral("gb_lrtj"), {cbb_lrtj, ed_lrtj}));
    conditions->addWidget(
        shell::groupOf(QStringLiteral("发票类型"), QStringLiteral("gb_lr_fplx"), {cbb_lr_fplx}));
    conditions->addWidget(
        shell::groupOf(QStringLiteral("税务机关"), QStringLiteral("gb_lrswjg"), {scb_lrswjg, cb_lrall}));
    conditions->addLayout(shell::buttonColumn({sb_find, sb_print, sb_lrclose}));
    // The received list has no printout: its print button does nothing.
    connect(sb_find, &QPushButton::clicked, this, &TForm_fpcx_kpsj::findReceived);
    return tabPage(QStringLiteral("tb_fplr"), conditions, DBGridEh_fplr);
}

void TForm_fpcx_kpsj::findReceived()
{
    // The filter is built anew for each click, so a search depends on what the widgets hold now
    // and on nothing left from an earlier search.
    ReceivedFilter filter;
    filter.from = dtp_rq1->date();
    filter.to = dtp_rq2->date();
    // An index of -1 means that no condition is chosen; it is passed on as it is with the text,
    // and receivedQuery has to cope with it.
    filter.condition = {cbb_lrtj->currentIndex(), ed_lrtj->text()};
    filter.kindName = shell::chosenText(cbb_lr_fplx);
    // Both the state of the check box and the office name are passed, so a name can still be
    // present while \"全部\" is checked. The query builder decides between them.
    filter.office = {cb_lrall->isChecked(), scb_lrswjg->currentText()};
    // The login's query offices go into the query beside the operator's own choice. The button
    // follows the bool that openGrid returns, so each search sets it again.
    sb_print->setEnabled(shell::openGrid(DBGridEh_fplr, m_context, this,
                                         receivedQuery(filter, m_context.login().queryOffices),
                                         receivedOrder()));
}

// ---- 库存发票

QWidget *TForm_fpcx_kpsj::buildStockTab()
{
    // The stock tab has the same shape as the received tab, with a group for the state of the
    // invoices added and a working printout.
    dtp_kc_rq1 = shell::namedDatePicker(QStringLiteral("dtp_kc_rq1"));
    dtp_kc_rq2 = shell::namedDatePicker(QStringLiteral("dtp_kc_rq2"));
    // The condition names are those of the received tab, so a change to receivedConditionNames
    // changes both combos and has to suit stockQuery as well as receivedQuery.
    cbb_kc_cxtj = shell::namedCombo(QStringLiteral("cbb_kc_cxtj"), receivedConditionNames());
    ed_kc_cxtj = shell::namedEdit(QStringLiteral("ed_kc_cxtj"));
    // None of the three is checked here. As long as that is so, findStock searches with state 0.
    rb_1 = namedRadio(QStringLiteral("未使用"), QStringLiteral("rb_1"));
    rb_2 = namedRadio(QStringLiteral("正在使用"), QStringLiteral("rb_2"));
    rb_3 = namedRadio(QStringLiteral("已用完"), QStringLiteral("rb_3"));
    cbb_kc_fplx = shell::namedCombo(QStringLiteral("cbb_kc_fplx"));
    scb_kcswjg = shell::namedCombo(QStringLiteral("scb_kcswjg"));
    cb_kcall = shell::namedCheck(QStringLiteral("全部"), QStringLiteral("cb_kcall"));
    sb_kc_find = shell::namedButton(QStringLiteral("查询"), QStringLiteral("sb_kc_find"));
    sb_kc_print = shell::namedButton(QStringLiteral("打印"), QStringLiteral("sb_kc_print"));
    sb_fpkc_close = shell::namedButton(QStringLiteral("关闭"), QStringLiteral("sb_fpkc_close"));
    DBGridEh_kccx = shell::resultGrid(QStringLiteral("DBGridEh_kccx"), stockColumns());

    auto *conditions = new QHBoxLayout;
    conditions->addWidget(
        shell::groupOf(QStringLiteral("领入日期"), QStringLiteral("gb_kc_lrrq"), {dtp_kc_rq1, dtp_kc_rq2}));
    conditions->addWidget(
        shell::groupOf(QStringLiteral("查询条件"), QStringLiteral("gb_kc_cxtj"), {cbb_kc_cxtj, ed_kc_cxtj}));
    conditions->addWidget(
        shell::groupOf(QStringLiteral("发票状态"), QStringLiteral("gb_kc_fpzt"), {rb_1, rb_2, rb_3}));
    conditions->addWidget(
        shell::groupOf(QStringLiteral("发票类型"), QStringLiteral("gb_kc_fplx"), {cbb_kc_fplx}));
    conditions->addWidget(
        shell::groupOf(QStringLiteral("税务机关"), QStringLiteral("gb_kcswjg"), {scb_kcswjg, cb_kcall}));
    conditions->addLayout(shell::buttonColumn({sb_kc_find, sb_kc_print, sb_fpkc_close}));
    connect(sb_kc_find, &QPushButton::clicked, this, &TForm_fpcx_kpsj::findStock);
    // The lambda reads the grid member when the button is clicked, so it prints whatever the last
    // search left there. With the dialog as context object, the connection ends when the dialog is
    // destroyed.
    connect(sb_kc_print, &QPushButton::clicked, this,
            [this] { print(DBGridEh_kccx, QStringLiteral("report_kccx.rmf")); });
    return tabPage(QStringLiteral("tb_fpkc"), conditions, DBGridEh_kccx);
}

void TForm_fpcx_kpsj::findStock()
{
    // Works as findReceived does, with the state as an additional condition.
    StockFilter filter;
    filter.from = dtp_kc_rq1->date();
    filter.to = dtp_kc_rq2->date();
    filter.condition = {cbb_kc_cxtj->currentIndex(), ed_kc_cxtj->text()};
    // The chain takes the first checked button. With rb_2 checked the first test fails, the second
    // gives 2 and the third is not reached; with none checked the result is 0. The numbers have to
    // match those stockQuery uses.
    filter.state = rb_1->isChecked() ? 1 : rb_2->isChecked() ? 2 : rb_3->isChecked() ? 3 : 0;
    filter.kindName = shell::chosenText(cbb_kc_fplx);
    filter.office = {cb_kcall->isChecked(), scb_kcswjg->currentText()};
    // Searching again replaces the earlier verdict on printing, whether the button was enabled or
    // not.
    sb_kc_print->setEnabled(shell::openGrid(
        DBGridEh_kccx, m_context, this, stockQuery(filter, m_context.login().queryOffices), stockOrder()));
}

// ---- 作废发票

QWidget *TForm_fpcx_kpsj::buildVoidedTab()
{
    // Here the dates are those of voiding, and a comparison of amounts joins the conditions.
    dtp_zf_rq1 = shell::namedDatePicker(QStringLiteral("dtp_zf_rq1"));
    dtp_zf_rq2 = shell::namedDatePicker(QStringLiteral("dtp_zf_rq2"));
    cbb_zf_cxtj = shell::namedCombo(QStringLiteral("cbb_zf_cxtj"), voidedConditionNames());
    ed_zf_cxtj = shell::namedEdit(QStringLiteral("ed_zf_cxtj"));
    // The order of these three items is part of the logic: findVoided casts the index to
    // AmountRelation, so the enumerators have to stand in the order >=, =, <=. Moving or inserting
    // an item changes the comparison made, not just the display.
    cbb_zf_tj = shell::namedCombo(QStringLiteral("cbb_zf_tj"),
                                  {QStringLiteral(">="), QStringLiteral("="), QStringLiteral("<=")});
    ed_zf_je = shell::namedEdit(QStringLiteral("ed_zf_je"));
    cbb_zf_fplx = shell::namedCombo(QStringLiteral("cbb_zf_fplx"));
    scb_zfswjg = shell::namedCombo(QStringLiteral("scb_zfswjg"));
    cb_zfall = shell::namedCheck(QStringLiteral("全部"), QStringLiteral("cb_zfall"));
    sb_zf_find = shell::namedButton(QStringLiteral("查询"), QStringLiteral("sb_zf_find"));
    sb_zf_print = shell::namedButton(QStringLiteral("打印"), QStringLiteral("sb_zf_print"));
    sb_zfclose = shell::namedButton(QStringLiteral("关闭"), QStringLiteral("sb_zfclose"));
    DBGridEh_zfcx = shell::resultGrid(QStringLiteral("DBGridEh_zfcx"), voidedColumns());
    // There is nothing to print before the first search; findVoided sets the button from then on.
    sb_zf_print->setEnabled(false);

    auto *conditions = new QHBoxLayout;
    conditions->addWidget(
        shell::groupOf(QStringLiteral("作废日期:"), QStringLiteral("gb_zfrq"), {dtp_zf_rq1, dtp_zf_rq2}));
    conditions->addWidget(
        shell::groupOf(QStringLiteral("模糊查询"), QStringLiteral("gb_zf_cxtj"), {cbb_zf_cxtj, ed_zf_cxtj}));
    conditions->addWidget(
        shell::groupOf(QStringLiteral("作废金额"), QStringLiteral("gb_zf_je"), {cbb_zf_tj, ed_zf_je}));
    conditions->addWidget(
        shell::groupOf(QStringLiteral("发票类型"), QStringLiteral("gb_zf_fplx"), {cbb_zf_fplx}));
    conditions->addWidget(
        shell::groupOf(QStringLiteral("税务机关"), QStringLiteral("gb_zfswjg"), {scb_zfswjg, cb_zfall}));
    conditions->addLayout(shell::buttonColumn({sb_zf_find, sb_zf_print, sb_zfclose}));
    connect(sb_zf_find, &QPushButton::clicked, this, &TForm_fpcx_kpsj::findVoided);
    connect(sb_zf_print, &QPushButton::clicked, this,
            [this] { print(DBGridEh_zfcx, QStringLiteral("report_fpzf.rmf")); });
    return tabPage(QStringLiteral("tb_zffp"), conditions, DBGridEh_zfcx);
}

void TForm_fpcx_kpsj::findVoided()
{
    // Unlike the other searches this one can stop before the query, because the amount is typed as
    // free text and has to be read as a number first.
    VoidedFilter filter;
    filter.from = dtp_zf_rq1->date();
    filter.to = dtp_zf_rq2->date();
    filter.condition = {cbb_zf_cxtj->currentIndex(), ed_zf_cxtj->text()};
    // With nothing chosen the index is -1, which is no relation, so the optional stays empty.
    // Index 0, the item >=, is a valid choice and has to pass this test.
    if (cbb_zf_tj->currentIndex() >= 0)
        filter.relation = AmountRelation(cbb_zf_tj->currentIndex());
    filter.amountText = ed_zf_je->text();
    // The amount is read as a number only if both halves are given. With >= and 100 the filter
    // gets relation 0 and amount 100. With a relation but no text, or text but no relation,
    // nothing is parsed and no error is shown; the filter still carries both as they stand.
    if (filter.relation && !filter.amountText.isEmpty()) {
        const std::optional<double> amount = amountFromText(filter.amountText);
        if (!amount) {
            // Leaving here keeps the grid and the print button as the previous search left them,
            // and the typed text stays for correction.
            m_context.prompter().error(this, QStringLiteral("“%1”不是有效的数值").arg(filter.amountText));
            return;
        }
        filter.amount = *amount;
    }
    filter.kindName = shell::chosenText(cbb_zf_fplx);
    filter.office = {cb_zfall->isChecked(), scb_zfswjg->currentText()};
    // Reached with a readable amount or with an incomplete amount condition, so voidedQuery has to
    // handle a filter with only one half set.
    sb_zf_print->setEnabled(shell::openGrid(
        DBGridEh_zfcx, m_context, this, voidedQuery(filter, m_context.login().queryOffices), voidedOrder()));
}

// ---- 缴销发票

QWidget *TForm_fpcx_kpsj::buildSurrenderedTab()
{
    // This tab has no office group, unlike the three above, and offers fields for an invoice code
    // and number instead.
    dtp_jx_rq1 = shell::namedDatePicker(QStringLiteral("dtp_jx_rq1"));
    dtp_jx_rq2 = shell::namedDatePicker(QStringLiteral("dtp_jx_rq2"));
    // As on the other tabs the chosen position is what reaches the query, so the order of these
    // names and surrenderedQuery have to agree.
    cbb_jx_cxtj = shell::namedCombo(QStringLiteral("cbb_jx_cxtj"), surrenderedConditionNames());
    ed_jx_cxtj = shell::namedEdit(QStringLiteral("ed_jx_cxtj"));
    ed_jx_fpdm = shell::namedEdit(QStringLiteral("ed_jx_fpdm"));
    ed_jx_fphm = shell::namedEdit(QStringLiteral("ed_jx_fphm"));
    cbb_jx_fplx = shell::namedCombo(QStringLiteral("cbb_jx_fplx"));
    sb_jx_find = shell::namedButton(QStringLiteral("查询"), QStringLiteral("sb_jx_find"));
    sb_jx_print = shell::namedButton(QStringLiteral("打印"), QStringLiteral("sb_jx_print"));
    sb_jxclose = shell::namedButton(QStringLiteral("关闭"), QStringLiteral("sb_jxclose"));
    DBGridEh_jxcx = shell::resultGrid(QStringLiteral("DBGridEh_jxcx"), surrenderedColumns());

    auto *conditions = new QHBoxLayout;
    conditions->addWidget(
        shell::groupOf(QStringLiteral("缴销日期"), QStringLiteral("gb_jxrq"), {dtp_jx_rq1, dtp_jx_rq2}));
    conditions->addWidget(
        shell::groupOf(QStringLiteral("查询条件"), QStringLiteral("gb_jx_cxtj"), {cbb_jx_cxtj, ed_jx_cxtj}));
    conditions->addWidget(
        shell::groupOf(QStringLiteral("发票信息"), QStringLiteral("gb_jx_fpxx"), {ed_jx_fpdm, ed_jx_fphm}));
    conditions->addWidget(
        shell::groupOf(QStringLiteral("发票类型"), QStringLiteral("gb_jx_fplx"), {cbb_jx_fplx}));
    conditions->addLayout(shell::buttonColumn({sb_jx_find, sb_jx_print, sb_jxclose}));
    // The surrendered list has no printout: its print button stays disabled.
    sb_jx_print->setEnabled(false);
    // The query button is the one connected here; its search never touches the print button.
    connect(sb_jx_find, &QPushButton::clicked, this, &TForm_fpcx_kpsj::findSurrendered);
    return tabPage(QStringLiteral("tb_jxfp"), conditions, DBGridEh_jxcx);
}

void TForm_fpcx_kpsj::findSurrendered()
{
    // Collects the conditions as the other searches do, but without an office, so surrenderedQuery
    // receives neither an office choice nor the login's query offices.
    SurrenderedFilter filter;
    filter.from = dtp_jx_rq1->date();
    filter.to = dtp_jx_rq2->date();
    filter.condition = {cbb_jx_cxtj->currentIndex(), ed_jx_cxtj->text()};
    // Code and number are passed exactly as typed, untrimmed, and may both be empty.
    filter.invoiceCode = ed_jx_fpdm->text();
    filter.invoiceNumber = ed_jx_fphm->text();
    filter.kindName = cbb_jx_fplx->currentText();
    // The result of openGrid is not used because no print button depends on it.
    shell::openGrid(DBGridEh_jxcx, m_context, this, surrenderedQuery(filter), surrenderedOrder());
}

} // namespace invoices
