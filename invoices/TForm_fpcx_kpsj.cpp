/*
 * Offers invoice searches on five tabs, each with its own conditions, grid and buttons. The
 * constructor builds the tabs, wires what they have in common, fills the lists of invoice kinds
 * and prepares the first tab; after that each change of tab goes through initTab(). A search for
 * issued invoices gathers an IssuedFilter, fits the grid columns to the chosen kind and opens the
 * grid. m_issuedWithAgreement keeps the column layout of that search, so that a double-click can
 * later read the right fields and hand the invoice over through the login state.
 */
#include "invoices/TForm_fpcx_kpsj.h"

#include "invoices/InvoiceDataQueries.h"
#include "invoices/InvoiceDataQueryParts.h"
#include "invoices/TForm_dpxs.h"
#include "platform/db/DbSession.h"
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
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>

namespace invoices {

TForm_fpcx_kpsj::TForm_fpcx_kpsj(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_fpcx_kpsj"));
    setWindowTitle(QStringLiteral("发票数据查询"));

    pc_kpsj = new QTabWidget;
    pc_kpsj->setObjectName(QStringLiteral("pc_kpsj"));
    // The order of these calls fixes the tab indexes from 0 to 4 that initTab() switches on, so
    // moving a tab means changing the cases there too. The calls also create the widgets, whose
    // pointers the rest of the constructor needs.
    pc_kpsj->addTab(buildReceivedTab(), QStringLiteral("领用发票"));
    pc_kpsj->addTab(buildStockTab(), QStringLiteral("库存发票"));
    pc_kpsj->addTab(buildIssuedTab(), QStringLiteral("开票数据"));
    pc_kpsj->addTab(buildVoidedTab(), QStringLiteral("作废发票"));
    pc_kpsj->addTab(buildSurrenderedTab(), QStringLiteral("缴销发票"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pc_kpsj);
    resize(1150, 620);

    for (QPushButton *close : {sb_lrclose, sb_fpkc_close, sb_close, sb_zfclose, sb_jxclose})
        connect(close, &QPushButton::clicked, this, &QDialog::close);
    const std::pair<QLineEdit *, QPushButton *> enterToFind[] = {{ed_lrtj, sb_find},
                                                                 {ed_kc_cxtj, sb_kc_find},
                                                                 {ed_kp_jqcx, sb_kp_find},
                                                                 {ed_zf_cxtj, sb_zf_find},
                                                                 {ed_jx_cxtj, sb_jx_find}};
    // Return moves the focus to the tab's find button, and this handler does not start the search
    // itself. The capture copies the pointer under its own name, because C++17 does not let a
    // lambda capture a structured binding directly.
    for (const auto &[edit, button] : enterToFind)
        connect(edit, &QLineEdit::returnPressed, button, [button = button] { button->setFocus(); });
    // While "全部" is checked the office list is disabled, since a single office then has no
    // meaning. The fifth tab has no such pair.
    const std::pair<QCheckBox *, QComboBox *> officeBoxes[] = {
        {cb_lrall, scb_lrswjg}, {cb_kcall, scb_kcswjg}, {cb_kpall, scb_kpswjg}, {cb_zfall, scb_zfswjg}};
    for (const auto &[all, office] : officeBoxes)
        connect(all, &QCheckBox::toggled, office,
                [office = office](bool checked) { office->setEnabled(!checked); });

    fillKinds();
    pc_kpsj->setCurrentIndex(0);
    // The first tab is prepared by hand and the signal is connected afterwards. A tab widget
    // already emits currentChanged when its first page is added, so connecting earlier would run
    // initTab() during the setup.
    initTab(0);
    connect(pc_kpsj, &QTabWidget::currentChanged, this, &TForm_fpcx_kpsj::initTab);
}

// Reads the invoice kinds once and gives the same list to all five tabs. The names are collected
// before any combo box is touched, so an error in the query leaves all of them empty.
void TForm_fpcx_kpsj::fillKinds()
{
    try {
        QSqlQuery rows =
            m_context.db().exec(QStringLiteral("select fplxmc from bm_fplx where qybj=:bj order by fplxbm"),
                                {{QStringLiteral("bj"), QStringLiteral("01")}});
        QStringList names;
        while (rows.next())
            names.append(rows.value(0).toString());
        for (QComboBox *kinds : {cbb_lr_fplx, cbb_kc_fplx, cbb_kp_fplx, cbb_zf_fplx, cbb_jx_fplx}) {
            kinds->addItems(names);
            // Adding entries to an empty combo box selects the first one, so the choice is taken
            // back to none, which findIssued() treats as no particular kind.
            kinds->setCurrentIndex(-1);
        }
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

// Puts the conditions of the tab being entered back to their starting values. It runs on each
// change of tab, so what was typed on a tab is gone when the user returns to it.
void TForm_fpcx_kpsj::initTab(int index)
{
    // The stock and surrendered tabs start their period here, while the other three start with the
    // current month.
    const QDate longAgo(2005, 1, 1);
    const auto reset = [](std::initializer_list<QComboBox *> combos,
                          std::initializer_list<QLineEdit *> edits) {
        for (QComboBox *c : combos)
            c->setCurrentIndex(-1);
        for (QLineEdit *e : edits)
            e->clear();
    };
    switch (index) {
    case 0:
        reset({cbb_lrtj, cbb_lr_fplx}, {ed_lrtj});
        shell::startWithCurrentMonth(dtp_rq1, dtp_rq2);
        shell::resetOfficeChoice(scb_lrswjg, cb_lrall, m_context, this);
        DBGridEh_fplr->clear();
        sb_print->setEnabled(false);
        break;
    case 1:
        reset({cbb_kc_cxtj, cbb_kc_fplx}, {ed_kc_cxtj});
        shell::startFrom(longAgo, dtp_kc_rq1, dtp_kc_rq2);
        shell::resetOfficeChoice(scb_kcswjg, cb_kcall, m_context, this);
        DBGridEh_kccx->clear();
        sb_kc_print->setEnabled(false);
        break;
    case 2:
        reset({cbb_kp_mhcx, cbb_kp_jqcx, cbb_kp_fplx}, {ed_kp_mhcx, ed_kp_jqcx});
        shell::startWithCurrentMonth(dtp_kp_rq1, dtp_kp_rq2);
        shell::resetOfficeChoice(scb_kpswjg, cb_kpall, m_context, this);
        // Resetting the combo box from code does not emit activated, so chooseExactCondition() is
        // not called. The state it would set for a condition other than the amount is therefore
        // restored by hand.
        cbb_kp_tj->hide();
        lb_kp_tj->show();
        rb_kp1->setChecked(true);
        break;
    case 3:
        reset({cbb_zf_cxtj, cbb_zf_tj, cbb_zf_fplx}, {ed_zf_cxtj, ed_zf_je});
        shell::startWithCurrentMonth(dtp_zf_rq1, dtp_zf_rq2);
        shell::resetOfficeChoice(scb_zfswjg, cb_zfall, m_context, this);
        break;
    case 4:
        reset({cbb_jx_cxtj, cbb_jx_fplx}, {ed_jx_cxtj, ed_jx_fpdm, ed_jx_fphm});
        shell::startFrom(longAgo, dtp_jx_rq1, dtp_jx_rq2);
        break;
    // Reached with -1, the index a tab widget reports when it has no page left.
    default:
        break;
    }
}

// ---- 开票数据

QWidget *TForm_fpcx_kpsj::buildIssuedTab()
{
    dtp_kp_rq1 = shell::namedDatePicker(QStringLiteral("dtp_kp_rq1"));
    dtp_kp_rq2 = shell::namedDatePicker(QStringLiteral("dtp_kp_rq2"));
    // The choice of conditions depends on the query right. findIssued() passes on the position in
    // this list together with the same right, so that the position can be read correctly.
    cbb_kp_mhcx =
        shell::namedCombo(QStringLiteral("cbb_kp_mhcx"), issuedFuzzyNames(m_context.login().canQuery));
    ed_kp_mhcx = shell::namedEdit(QStringLiteral("ed_kp_mhcx"));
    cbb_kp_jqcx = shell::namedCombo(QStringLiteral("cbb_kp_jqcx"), issuedExactNames());
    // The order must match AmountRelation, because findIssued() casts the position directly to
    // that type.
    cbb_kp_tj = shell::namedCombo(QStringLiteral("cbb_kp_tj"),
                                  {QStringLiteral(">="), QStringLiteral("="), QStringLiteral("<=")});
    lb_kp_tj = shell::namedLabel(QStringLiteral("等于"), QStringLiteral("lb_kp_tj"));
    ed_kp_jqcx = shell::namedEdit(QStringLiteral("ed_kp_jqcx"));
    rb_kp1 = new QRadioButton(QStringLiteral("全部"));
    rb_kp1->setObjectName(QStringLiteral("rb_kp1"));
    rb_kp2 = new QRadioButton(QStringLiteral("自开"));
    rb_kp2->setObjectName(QStringLiteral("rb_kp2"));
    rb_kp3 = new QRadioButton(QStringLiteral("代开"));
    rb_kp3->setObjectName(QStringLiteral("rb_kp3"));
    cbb_kp_fplx = shell::namedCombo(QStringLiteral("cbb_kp_fplx"));
    scb_kpswjg = shell::namedCombo(QStringLiteral("scb_kpswjg"));
    cb_kpall = shell::namedCheck(QStringLiteral("全部"), QStringLiteral("cb_kpall"));
    sb_kp_find = shell::namedButton(QStringLiteral("查询"), QStringLiteral("sb_kp_find"));
    sb_kp_print = shell::namedButton(QStringLiteral("打印"), QStringLiteral("sb_kp_print"));
    sb_close = shell::namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    // The grid starts without the agreement columns. findIssued() sets the columns anew for each
    // search.
    DBGridEh_kpcx = shell::resultGrid(QStringLiteral("DBGridEh_kpcx"), issuedColumns(false));
    sb_kp_print->setEnabled(false);

    auto *conditions = new QHBoxLayout;
    conditions->addWidget(
        shell::groupOf(QStringLiteral("开票日期"), QStringLiteral("gb_kp_kprq"), {dtp_kp_rq1, dtp_kp_rq2}));
    conditions->addWidget(shell::groupOf(
        QStringLiteral("模糊查询"), QStringLiteral("gb_kp_mhcx"),
        {cbb_kp_mhcx, shell::namedLabel(QStringLiteral("包含"), QStringLiteral("lb_kp_bh")), ed_kp_mhcx}));
    conditions->addWidget(shell::groupOf(QStringLiteral("精确查询"), QStringLiteral("gb_kp_jqcx"),
                                         {cbb_kp_jqcx, cbb_kp_tj, lb_kp_tj, ed_kp_jqcx}));
    conditions->addWidget(shell::groupOf(QStringLiteral("发票填开来源"), QStringLiteral("gb_kp_tkly"),
                                         {rb_kp1, rb_kp2, rb_kp3}));
    conditions->addWidget(
        shell::groupOf(QStringLiteral("发票类型"), QStringLiteral("gb_kp_fplx"), {cbb_kp_fplx}));
    conditions->addWidget(
        shell::groupOf(QStringLiteral("税务机关"), QStringLiteral("gb_kp_swjg"), {scb_kpswjg, cb_kpall}));
    conditions->addLayout(shell::buttonColumn({sb_kp_find, sb_kp_print, sb_close}));

    // The signal activated comes from a choice made by the user and not from setCurrentIndex(), so
    // a reset in initTab() does not lead here.
    connect(cbb_kp_jqcx, qOverload<int>(&QComboBox::activated), this, &TForm_fpcx_kpsj::chooseExactCondition);
    connect(sb_kp_find, &QPushButton::clicked, this, &TForm_fpcx_kpsj::findIssued);
    connect(sb_kp_print, &QPushButton::clicked, this,
            [this] { print(DBGridEh_kpcx, QStringLiteral("report_fptk.rmf")); });
    connect(DBGridEh_kpcx->view(), &QTableView::doubleClicked, this, &TForm_fpcx_kpsj::showInvoice);
    return tabPage(QStringLiteral("tb_kpsj"), conditions, DBGridEh_kpcx);
}

// Shows the list of relations for the amount condition and the fixed label "等于" for the others, so
// that one of the two is visible at a time. Choosing the amount also sets the relation back to the
// first entry, ">=".
void TForm_fpcx_kpsj::chooseExactCondition(int index)
{
    const bool amount = index == kIssuedAmountCondition;
    cbb_kp_tj->setVisible(amount);
    lb_kp_tj->setVisible(!amount);
    if (amount)
        cbb_kp_tj->setCurrentIndex(0);
}

void TForm_fpcx_kpsj::findIssued()
{
    IssuedFilter filter;
    filter.from = dtp_kp_rq1->date();
    filter.to = dtp_kp_rq2->date();
    filter.fuzzy = {cbb_kp_mhcx->currentIndex(), ed_kp_mhcx->text()};
    filter.exact = {cbb_kp_jqcx->currentIndex(), ed_kp_jqcx->text()};
    // Just the amount condition needs a number. A text of 1000 with the third relation chosen
    // gives amount 1000 and position 2, which stands for "<=".
    if (filter.exact.index == kIssuedAmountCondition) {
        const std::optional<double> amount = amountFromText(filter.exact.text);
        if (!amount) {
            m_context.prompter().error(this, QStringLiteral("“%1”不是有效的数值").arg(filter.exact.text));
            // Leaving here keeps the grid and the print button as the last search left them.
            return;
        }
        filter.amount = *amount;
        // No selected relation gives -1, which is not a position in the list. Raising it to 0
        // makes it ">=".
        filter.relation = AmountRelation(std::max(cbb_kp_tj->currentIndex(), 0));
    }
    filter.kindName = shell::chosenText(cbb_kp_fplx);
    filter.office = {cb_kpall->isChecked(), scb_kpswjg->currentText()};
    filter.canQuery = m_context.login().canQuery;
    try {
        // The database is asked for the code only if a kind is chosen. Without one the code stays
        // empty, and the comparison with kSaleKind below is made on that empty text.
        filter.kindCode =
            filter.kindName.isEmpty() ? QString() : invoiceKindCode(m_context.db(), filter.kindName);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        return;
    }
    // Stored before the columns are built and kept after the search, since showInvoice() needs the
    // layout of the rows on screen and not the kind selected at that moment.
    m_issuedWithAgreement = filter.kindCode == kSaleKind;
    QList<platform::GridColumn> columns = issuedColumns(m_issuedWithAgreement);
    // Without the query right the payer is shown nowhere: not on screen, so not in the printout.
    columns[kIssuedPayerColumn].hidden = !filter.canQuery;
    // The columns are set before the query is opened, so the new rows meet the layout that belongs
    // to them.
    DBGridEh_kpcx->setColumns(columns);
    sb_kp_print->setEnabled(shell::openGrid(
        DBGridEh_kpcx, m_context, this, issuedQuery(filter, m_context.login().queryOffices), issuedOrder()));
}

void TForm_fpcx_kpsj::showInvoice()
{
    const int row = shell::currentRow(DBGridEh_kpcx);
    if (row < 0 || !DBGridEh_kpcx->hasRows())
        return;
    // Read by field name, so that a hidden or moved column never hands over another field.
    const QStringList fields = issuedFields(m_issuedWithAgreement);
    const auto field = [&](const char *name) {
        return shell::rowText(DBGridEh_kpcx, row, int(fields.indexOf(QString::fromLatin1(name))));
    };
    shell::LoginState &login = m_context.login();
    // All three values are set before the display opens, because it receives just the context and
    // takes the invoice from the login state.
    login.selectedTaxpayerId = field("qy_id");
    login.selectedInvoiceCode = field("fpdm");
    login.selectedInvoiceNumber = field("fphm");
    TForm_dpxs::showSelectedInvoice(m_context, this);
}

// Prints the given grid with the given template, so a tab's print button needs to supply only
// these two. A missing template is handled with the Silent setting.
void TForm_fpcx_kpsj::print(platform::ResultGrid *grid, const QString &templateFile)
{
    shell::printGrid(m_context, this, *grid, templateFile, shell::MissingTemplate::Silent);
}

} // namespace invoices
