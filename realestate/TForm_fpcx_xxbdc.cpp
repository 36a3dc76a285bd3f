/*
 * Searches real-estate sale invoices and leads from a result row to the invoice or the agreement
 * behind it. find() copies the conditions from the widgets into an EstateInvoiceFilter, opens the
 * grid with the query built from it and lets printing follow the outcome. print() outputs that
 * same grid. openRow() answers a double-click by writing the row's keys to the shared login state
 * and then opening a display window. m_fields translates field names to column positions for
 * find() and openRow().
 */
#include "realestate/TForm_fpcx_xxbdc.h"

#include "invoices/TForm_dpxs.h"
#include "platform/db/DbSession.h"
#include "platform/grid/ResultGrid.h"
#include "realestate/EstateInvoiceQueries.h"
#include "realestate/TForm_fpcx_fdcxy.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace realestate {

// Positions in m_fields are used as grid column numbers, so estateInvoiceFields() has to list the
// fields in the order of estateInvoiceColumns().
TForm_fpcx_xxbdc::TForm_fpcx_xxbdc(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_fields(estateInvoiceFields())
{
    setObjectName(QStringLiteral("Form_fpcx_xxbdc"));
    setWindowTitle(QStringLiteral("销售不动产开票数据查询"));

    QGroupBox *basic = shell::makeBasicConditions(
        QStringLiteral("gb_jbtj"), shell::namedLabel(QStringLiteral("协议录入日期"), QStringLiteral("lb_rq")),
        shell::DatesRow::First, dtp_kp_rq1, dtp_kp_rq2, scb_kpswjg, cb_kpall,
        {QStringLiteral("dtp_kp_rq1"), QStringLiteral("dtp_kp_rq2"), QStringLiteral("scb_kpswjg"),
         QStringLiteral("cb_kpall")},
        QStringLiteral("税务机关:"));

    cbb_kp_mhcx =
        shell::conditionCombo(kEstateInvoiceFuzzy, kEstateInvoiceFuzzyCount, QStringLiteral("cbb_kp_mhcx"));
    ed_kp_mhcx = shell::namedEdit(QStringLiteral("ed_kp_mhcx"));
    cbb_kp_jqcx =
        shell::conditionCombo(kEstateInvoiceExact, kEstateInvoiceExactCount, QStringLiteral("cbb_kp_jqcx"));
    ed_kp_jqcx = shell::namedEdit(QStringLiteral("ed_kp_jqcx"));
    cbb_fclx = shell::namedCombo(QStringLiteral("cbb_fclx"));
    auto *kindBox = new QGroupBox(QStringLiteral("房屋类型"));
    kindBox->setObjectName(QStringLiteral("gb_fclx"));
    (new QVBoxLayout(kindBox))->addWidget(cbb_fclx);

    rb_kp1 = new QRadioButton(QStringLiteral("全部"));
    rb_kp1->setObjectName(QStringLiteral("rb_kp1"));
    rb_kp2 = new QRadioButton(QStringLiteral("自开"));
    rb_kp2->setObjectName(QStringLiteral("rb_kp2"));
    rb_kp3 = new QRadioButton(QStringLiteral("代开"));
    rb_kp3->setObjectName(QStringLiteral("rb_kp3"));
    auto *sourceBox = new QGroupBox(QStringLiteral("发票填开来源"));
    sourceBox->setObjectName(QStringLiteral("gb_kply"));
    auto *sources = new QHBoxLayout(sourceBox);
    // Radio buttons under one parent exclude each other, so placing the three in sourceBox is what
    // makes them a group.
    for (QRadioButton *b : {rb_kp1, rb_kp2, rb_kp3})
        sources->addWidget(b);

    sb_dpcx = shell::namedCheck(QStringLiteral("查看发票"), QStringLiteral("sb_dpcx"));
    sb_kp_find = shell::namedButton(QStringLiteral("查询"), QStringLiteral("sb_kp_find"));
    sb_kp_print = shell::namedButton(QStringLiteral("打印"), QStringLiteral("sb_kp_print"));
    sb_fpkc_close = shell::namedButton(QStringLiteral("关闭"), QStringLiteral("sb_fpkc_close"));
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(sb_dpcx);
    buttons->addWidget(
        shell::namedLabel(QStringLiteral("双击可查看协议明细信息"), QStringLiteral("lb_note")));
    for (QPushButton *b : {sb_kp_find, sb_kp_print, sb_fpkc_close})
        buttons->addWidget(b);

    auto *conditions = new QHBoxLayout;
    conditions->addWidget(basic);
    conditions->addWidget(shell::conditionGroup(QStringLiteral("模糊查询"), QStringLiteral("gb_mhcx"),
                                                cbb_kp_mhcx, QStringLiteral("包含"), ed_kp_mhcx));
    conditions->addWidget(shell::conditionGroup(QStringLiteral("精确查询"), QStringLiteral("gb_jqcx"),
                                                cbb_kp_jqcx, QStringLiteral("等于"), ed_kp_jqcx));
    auto *more = new QVBoxLayout;
    more->addWidget(kindBox);
    more->addWidget(sourceBox);
    conditions->addLayout(more);
    conditions->addLayout(buttons);

    DBGridEh_kpcx = shell::resultGrid(QStringLiteral("DBGridEh_kpcx"), estateInvoiceColumns());
    DBGridEh_kpcx->setToolTip(QStringLiteral("双击可查看明细"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(conditions);
    layout->addWidget(DBGridEh_kpcx, 1);
    resize(1150, 620);

    shell::startWithCurrentMonth(dtp_kp_rq1, dtp_kp_rq2);
    shell::setUpOfficeChoice(scb_kpswjg, cb_kpall, m_context, this);
    rb_kp1->setChecked(true);
    // A failed read of the house kinds is reported and leaves the list empty, but the window still
    // opens with its other conditions.
    try {
        cbb_fclx->addItems(houseKindNames(m_context.db()));
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
    // Filling an empty combo box makes Qt select the first item. Going back to -1 means that no
    // house kind is chosen.
    cbb_fclx->setCurrentIndex(-1);
    shell::EnterToNext(ed_kp_jqcx, sb_kp_find);
    // Printing stays off until find() has shown a result.
    sb_kp_print->setEnabled(false);

    connect(sb_kp_find, &QPushButton::clicked, this, &TForm_fpcx_xxbdc::find);
    connect(sb_kp_print, &QPushButton::clicked, this, &TForm_fpcx_xxbdc::print);
    connect(sb_fpkc_close, &QPushButton::clicked, this, &QDialog::close);
    // The signal comes from the inner table view and carries the clicked index. openRow() leaves
    // that out and asks the grid for its current row.
    connect(DBGridEh_kpcx->view(), &QTableView::doubleClicked, this, &TForm_fpcx_xxbdc::openRow);
}

void TForm_fpcx_xxbdc::find()
{
    EstateInvoiceFilter filter;
    filter.from = dtp_kp_rq1->date();
    filter.to = dtp_kp_rq2->date();
    filter.fuzzyIndex = cbb_kp_mhcx->currentIndex();
    filter.fuzzyText = ed_kp_mhcx->text();
    filter.exactIndex = cbb_kp_jqcx->currentIndex();
    filter.exactText = ed_kp_jqcx->text();
    // With nothing chosen the index is -1 and the filter gets an empty string, so a house kind
    // goes in only when the user picked one.
    filter.houseKind = cbb_fclx->currentIndex() >= 0 ? cbb_fclx->currentText() : QString();
    filter.allOffices = cb_kpall->isChecked();
    filter.officeName = scb_kpswjg->currentText();
    const bool shown =
        shell::openGrid(DBGridEh_kpcx, m_context, this,
                        estateInvoiceQuery(filter, m_context.login().queryOffices), estateInvoiceOrder());
    // Column fkdw is hidden only when a result is shown and the login lacks canQuery: shown true
    // with canQuery false gives true, while shown false gives false. The call is repeated after
    // each query, so the state of an earlier one does not linger.
    DBGridEh_kpcx->setColumnHidden(m_fields.indexOf(QStringLiteral("fkdw")),
                                   shown && !m_context.login().canQuery);
    // When openGrid returns false, printing is turned off even if an earlier query had enabled it.
    sb_kp_print->setEnabled(shown);
}

void TForm_fpcx_xxbdc::print()
{
    shell::printGrid(m_context, this, *DBGridEh_kpcx, QStringLiteral("report_fptk_xxbdc.rmf"),
                     shell::MissingTemplate::Silent);
}

void TForm_fpcx_xxbdc::openRow()
{
    const int row = shell::currentRow(DBGridEh_kpcx);
    // Without a current row or without data nothing happens, and the login state keeps the keys it
    // had.
    if (row < 0 || !DBGridEh_kpcx->hasRows())
        return;
    // Reads a cell of the chosen row by field name, so the code below is free of fixed column
    // numbers. indexOf gives -1 for an unknown name, so each name used here has to occur in
    // estateInvoiceFields().
    auto value = [&](const char *field) {
        return shell::rowText(DBGridEh_kpcx, row, int(m_fields.indexOf(QString::fromLatin1(field))));
    };
    shell::LoginState &login = m_context.login();
    // The keys have to be stored before a display opens, because the show calls receive only the
    // context and the owner. Both paths need the taxpayer id; the invoice path adds code and
    // number, the agreement path adds sfdh as the document key.
    login.selectedTaxpayerId = value("qy_id");
    if (sb_dpcx->isChecked()) {
        login.selectedInvoiceCode = value("fpdm");
        login.selectedInvoiceNumber = value("fphm");
        invoices::TForm_dpxs::showSelectedInvoice(m_context, this);
    } else {
        login.selectedDocumentKey = value("sfdh");
        TForm_fpcx_fdcxy::showSelectedAgreement(m_context, this);
    }
}

} // namespace realestate
