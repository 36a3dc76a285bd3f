/*
 * Builds the query dialog in code, turns its widgets into a VoidFilter and shows the rows
 * voidQuery selects in a grid. The constructor creates and connects the widgets; find() fills the
 * grid, which print() and openRow() then work from. Positions in m_fields serve as grid column
 * numbers, so voidFields() has to stay in step with the columns the query returns. The row chosen
 * by double-click reaches the agreement window through the shared login state, not through
 * arguments.
 */
#include "realestate/TForm_xxbdc_zfcx.h"

#include "platform/grid/ResultGrid.h"
#include "realestate/EstateInvoiceQueries.h"
#include "realestate/TForm_fpcx_fdcxy.h"
#include "shell/AppContext.h"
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
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace realestate {

TForm_xxbdc_zfcx::TForm_xxbdc_zfcx(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_fields(voidFields())
{
    setObjectName(QStringLiteral("Form_xxbdc_zfcx"));
    setWindowTitle(QStringLiteral("销售不动产作废发票查询"));

    // The four member pointers are still null here and are filled in by this call, so it has to
    // come before startWithCurrentMonth and setUpOfficeChoice use them.
    QGroupBox *basic = shell::makeBasicConditions(
        QStringLiteral("gb_jbtj"), shell::namedLabel(QStringLiteral("作废日期:"), QStringLiteral("lb_zfrq")),
        shell::DatesRow::First, dtp_zf_rq1, dtp_zf_rq2, scb_zfswjg, cb_zfall,
        {QStringLiteral("dtp_zf_rq1"), QStringLiteral("dtp_zf_rq2"), QStringLiteral("scb_zfswjg"),
         QStringLiteral("cb_zfall")},
        QStringLiteral("税务机关:"));

    // The invoice kind list is given no items: the kind never narrows the list.
    cbb_zf_fplx = shell::namedCombo(QStringLiteral("cbb_zf_fplx"));
    auto *kindBox = new QGroupBox(QStringLiteral("发票类型"));
    kindBox->setObjectName(QStringLiteral("gb_fplx"));
    auto *kindLayout = new QHBoxLayout(kindBox);
    kindLayout->addWidget(shell::namedLabel(QStringLiteral("请选择:"), QStringLiteral("lb_fplx")));
    kindLayout->addWidget(cbb_zf_fplx);

    // find() hands on the position of the chosen entry, not its text, so reordering kVoidAmounts
    // changes what a position means to voidQuery.
    cbb_zf_tj = shell::conditionCombo(kVoidAmounts, kVoidAmountCount, QStringLiteral("cbb_zf_tj"));
    ed_zf_je = shell::namedEdit(QStringLiteral("ed_zf_je"));
    auto *amountBox = new QGroupBox(QStringLiteral("作废金额"));
    amountBox->setObjectName(QStringLiteral("gb_zfje"));
    auto *amountLayout = new QHBoxLayout(amountBox);
    amountLayout->addWidget(cbb_zf_tj);
    amountLayout->addWidget(ed_zf_je);

    cbb_zf_cxtj = shell::conditionCombo(kVoidConditions, kVoidConditionCount, QStringLiteral("cbb_zf_cxtj"));
    ed_zf_cxtj = shell::namedEdit(QStringLiteral("ed_zf_cxtj"));
    QGroupBox *fuzzyBox = shell::conditionGroup(QStringLiteral("模糊查询"), QStringLiteral("gb_mhcx"),
                                                cbb_zf_cxtj, QString(), ed_zf_cxtj);

    sb_zf_find = shell::namedButton(QStringLiteral("查询"), QStringLiteral("sb_zf_find"));
    sb_zf_print = shell::namedButton(QStringLiteral("打印"), QStringLiteral("sb_zf_print"));
    sb_zfclose = shell::namedButton(QStringLiteral("关闭"), QStringLiteral("sb_zfclose"));
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {sb_zf_find, sb_zf_print, sb_zfclose})
        buttons->addWidget(b);

    auto *conditions = new QHBoxLayout;
    conditions->addWidget(basic);
    auto *middle = new QVBoxLayout;
    middle->addWidget(kindBox);
    middle->addWidget(amountBox);
    conditions->addLayout(middle);
    conditions->addWidget(fuzzyBox);
    conditions->addLayout(buttons);

    DBGridEh_zfcx = shell::resultGrid(QStringLiteral("DBGridEh_zfcx"), voidColumns());

    // Installing this layout gives the boxes, buttons and grid gathered above the dialog as their
    // parent, so they are deleted with it.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(conditions);
    layout->addWidget(DBGridEh_zfcx, 1);
    resize(1100, 600);

    shell::startWithCurrentMonth(dtp_zf_rq1, dtp_zf_rq2);
    shell::setUpOfficeChoice(scb_zfswjg, cb_zfall, m_context, this);
    // Printing stays off until find() has shown a result.
    sb_zf_print->setEnabled(false);

    connect(sb_zf_find, &QPushButton::clicked, this, &TForm_xxbdc_zfcx::find);
    connect(sb_zf_print, &QPushButton::clicked, this, &TForm_xxbdc_zfcx::print);
    connect(sb_zfclose, &QPushButton::clicked, this, &QDialog::close);
    // The clicked index is dropped by this connection; openRow() asks the grid for its current row
    // instead.
    connect(DBGridEh_zfcx->view(), &QTableView::doubleClicked, this, &TForm_xxbdc_zfcx::openRow);
}

void TForm_xxbdc_zfcx::find()
{
    VoidFilter filter;
    filter.from = dtp_zf_rq1->date();
    filter.to = dtp_zf_rq2->date();
    filter.conditionIndex = cbb_zf_cxtj->currentIndex();
    filter.conditionText = ed_zf_cxtj->text();
    // The amount narrows the list only when a comparison is chosen and text is typed. The
    // emptiness test sees the untrimmed text: " 100.5 " is read as 100.5, but a field of blanks
    // alone passes the test, trims to nothing and ends in the error below.
    if (cbb_zf_tj->currentIndex() >= 0 && !ed_zf_je->text().isEmpty()) {
        bool ok = false;
        filter.amount = ed_zf_je->text().trimmed().toDouble(&ok);
        // "NaN" and "inf" would filter on nothing sensible: they are no amount.
        if (!ok || !std::isfinite(filter.amount)) {
            // The grid keeps what it showed.
            m_context.prompter().error(this,
                                       QStringLiteral("作废金额“%1”不是有效的数字！").arg(ed_zf_je->text()));
            // Leaving before openGrid also keeps the print button in its earlier state, matching
            // the rows still shown.
            return;
        }
        // Set only after the number was accepted; otherwise the filter keeps the default index
        // VoidFilter gives it.
        filter.amountIndex = cbb_zf_tj->currentIndex();
    }
    filter.allOffices = cb_zfall->isChecked();
    filter.officeName = scb_zfswjg->currentText();
    const bool shown = shell::openGrid(DBGridEh_zfcx, m_context, this,
                                       voidQuery(filter, m_context.login().queryOffices), voidOrder());
    // Follows the latest query: a failed one switches printing off again even if an earlier one
    // had succeeded.
    sb_zf_print->setEnabled(shown);
}

// Works from the grid and not from the condition widgets, so conditions changed since the last
// find() have no effect on the printout.
void TForm_xxbdc_zfcx::print()
{
    shell::printGrid(m_context, this, *DBGridEh_zfcx, QStringLiteral("report_xxbdc_fpzf.rmf"),
                     shell::MissingTemplate::Silent);
}

void TForm_xxbdc_zfcx::openRow()
{
    const int row = shell::currentRow(DBGridEh_zfcx);
    // Returning here leaves the document and taxpayer selected earlier in the login untouched.
    if (row < 0 || !DBGridEh_zfcx->hasRows())
        return;
    // Finds a cell by field name through its position in m_fields. An unknown name would give
    // column -1, so the names used below must occur in voidFields().
    auto value = [&](const char *field) {
        return shell::rowText(DBGridEh_zfcx, row, int(m_fields.indexOf(QString::fromLatin1(field))));
    };
    // Both keys must be stored before the window opens, because showSelectedAgreement receives
    // only the context and the parent.
    m_context.login().selectedDocumentKey = value("sfdh");
    m_context.login().selectedTaxpayerId = value("qy_id");
    TForm_fpcx_fdcxy::showSelectedAgreement(m_context, this);
}

} // namespace realestate
