/*
 * Builds one query dialog in two variants and runs its searches; the Kind given at construction
 * decides the grids, the signal connections and whether printing is offered. A click on the find
 * button makes find() copy the controls into an AgreementFilter, turn it into a query and fill the
 * agreement grid. In the master/detail variant find() then puts the cursor on the first row, and
 * the selection signal loads the invoice grid from there. m_fields links grid and code: column
 * numbers are looked up in it by field name, so it has to describe the same variant as the grid's
 * columns.
 */
#include "realestate/AgreementQueryWindow.h"

#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridModel.h"
#include "realestate/TForm_fpcx_fdcxy.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace realestate {

// The order matters: widgets are created first, then they get their start values, and only then
// are the signals connected, so setting the start values does not run the handlers connected here.
AgreementQueryWindow::AgreementQueryWindow(Kind kind, shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_kind(kind), m_context(context)
{
    const bool agreements = kind == Kind::Agreements;
    setObjectName(agreements ? QStringLiteral("Form_fpcx_xxbdcht") : QStringLiteral("Form_fpcx_xxbdczc"));
    setWindowTitle(agreements ? QStringLiteral("销售不动产客户协议查询")
                              : QStringLiteral("销售不动产明细数据查询"));
    // The flag is true for master/detail, the same value agreementColumns() gets below. If the two
    // calls disagreed, fieldIndex() would point at the wrong grid columns.
    m_fields = agreementFields(!agreements);

    cbb_tj = shell::conditionCombo(kAgreementConditions, kAgreementConditionCount, QStringLiteral("cbb_tj"));
    ed_tj = shell::namedEdit(QStringLiteral("ed_tj"));
    auto *conditionGroup = shell::conditionGroup(QStringLiteral("查询条件"), QStringLiteral("gb_tj"), cbb_tj,
                                                 QStringLiteral("包含"), ed_tj);

    Lb_rq = shell::namedLabel(QStringLiteral("录入日期"), QStringLiteral("Lb_rq"));
    QGroupBox *basic = shell::makeBasicConditions(
        QStringLiteral("gb_rq"), Lb_rq, shell::DatesRow::First, dtp_rq1, dtp_rq2, scb_swjg, cb_all,
        shell::BasicConditionNames::withOffice(QStringLiteral("scb_swjg")));

    rb_1 = new QRadioButton(QStringLiteral("全部协议"));
    rb_1->setObjectName(QStringLiteral("rb_1"));
    rb_2 = new QRadioButton(QStringLiteral("有效协议"));
    rb_2->setObjectName(QStringLiteral("rb_2"));
    rb_3 = new QRadioButton(QStringLiteral("退房协议"));
    rb_3->setObjectName(QStringLiteral("rb_3"));
    // Adding this layout to the filter panel makes the three buttons children of one widget, and
    // Qt then keeps them mutually exclusive. Under different parents several could be checked at
    // once.
    auto *statuses = new QVBoxLayout;
    for (QRadioButton *b : {rb_1, rb_2, rb_3})
        statuses->addWidget(b);

    shell::makeQueryButtons(this, sb_find, sb_print, sb_close);
    auto *buttonPanel = new QWidget;
    buttonPanel->setObjectName(QStringLiteral("pl_con"));
    auto *buttons = new QHBoxLayout(buttonPanel);
    for (QPushButton *b : {sb_find, sb_print, sb_close})
        buttons->addWidget(b);

    auto *filterPanel = new QWidget;
    filterPanel->setObjectName(QStringLiteral("pl_parent"));
    auto *filters = new QHBoxLayout(filterPanel);
    filters->addWidget(conditionGroup);
    filters->addWidget(basic);
    filters->addLayout(statuses);
    filters->addStretch(1);
    filters->addWidget(buttonPanel);

    DBGridEh_xxbdc = shell::resultGrid(QStringLiteral("DBGridEh_xxbdc"),
                                       agreementColumns(!agreements, AgreementFilter::Status::All));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filterPanel);
    layout->addWidget(DBGridEh_xxbdc, 1);
    if (!agreements) {
        // Created for master/detail only, so the pointer stays null in the agreement variant. Code
        // that touches it must be reachable in master/detail alone.
        DBGridEh_kpcx = new platform::ResultGrid;
        DBGridEh_kpcx->setObjectName(QStringLiteral("DBGridEh_kpcx"));
        DBGridEh_kpcx->setColumns(agreementInvoiceColumns());
        layout->addWidget(DBGridEh_kpcx, 1);
        sb_print->hide();
    }
    resize(1100, 650);

    shell::startWithCurrentMonth(dtp_rq1, dtp_rq2);
    // Checked before the toggled connections exist, so statusChosen() does not run here; the label
    // already carries the text that fits this choice.
    rb_1->setChecked(true);
    shell::setUpOfficeChoice(scb_swjg, cb_all, m_context, this);
    shell::EnterToNext(ed_tj, sb_find);
    sb_print->setEnabled(false);

    if (agreements) {
        // Refunded agreements stand out in red.
        const int state = fieldIndex(m_fields, QStringLiteral("zt"));
        // The column number is captured by value and the rule looks at the whole row's status, so
        // every cell of a row with "02" turns red. An invalid QColor leaves the other rows with
        // their normal background.
        DBGridEh_xxbdc->setBackgroundRule([state](const QAbstractItemModel &model, int row, int) {
            const QVariant value = model.data(model.index(row, state), Qt::EditRole);
            return value.toString().trimmed() == QLatin1String("02") ? QColor(Qt::red) : QColor();
        });
        connect(DBGridEh_xxbdc->view(), &QTableView::doubleClicked, this,
                &AgreementQueryWindow::openAgreement);
        // A change of choice emits toggled twice, once for the button switched off and once for
        // the one switched on. Testing the flag makes statusChosen() run once per change.
        for (QRadioButton *b : {rb_1, rb_2, rb_3})
            connect(b, &QRadioButton::toggled, this, [this](bool on) {
                if (on)
                    statusChosen();
            });
        connect(sb_print, &QPushButton::clicked, this, &AgreementQueryWindow::print);
    } else {
        // This binds to the selection model the view has now. A Qt view gets a new selection model
        // when setModel() is called, and the connection would not follow it.
        connect(DBGridEh_xxbdc->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &AgreementQueryWindow::showInvoicesOfCurrent);
    }
    connect(sb_find, &QPushButton::clicked, this, &AgreementQueryWindow::find);
}

// "全部协议" is the fallback, so the result is also All if no button is checked.
AgreementFilter::Status AgreementQueryWindow::status() const
{
    if (rb_3->isChecked())
        return AgreementFilter::Status::Returned;
    return rb_2->isChecked() ? AgreementFilter::Status::Valid : AgreementFilter::Status::All;
}

// Only the label changes here. The rows on screen stay as they are until the next find(), which
// reads the status again.
void AgreementQueryWindow::statusChosen()
{
    Lb_rq->setText(status() == AgreementFilter::Status::Returned ? QStringLiteral("退房日期")
                                                                 : QStringLiteral("录入日期"));
}

void AgreementQueryWindow::find()
{
    AgreementFilter filter;
    filter.from = dtp_rq1->date();
    filter.to = dtp_rq2->date();
    filter.conditionIndex = cbb_tj->currentIndex();
    filter.conditionText = ed_tj->text();
    filter.status = status();
    filter.allOffices = cb_all->isChecked();
    filter.officeName = scb_swjg->currentText();
    const bool masterDetail = m_kind == Kind::MasterDetail;
    // "全部协议" leaves the change-date column's title as it was.
    if (filter.status != AgreementFilter::Status::All)
        DBGridEh_xxbdc->setColumns(agreementColumns(masterDetail, filter.status));
    // Columns are set before the grid is opened, so the new rows appear under titles that fit the
    // chosen status.
    const bool shown = shell::openGrid(DBGridEh_xxbdc, m_context, this,
                                       agreementQuery(filter, m_context.login().queryOffices, masterDetail),
                                       agreementOrder());
    const bool canQuery = m_context.login().canQuery;
    // An operator without canQuery gets rows with these two columns hidden. The state is set again
    // on each search, so nothing is left over from the previous one.
    DBGridEh_xxbdc->setColumnHidden(fieldIndex(m_fields, QStringLiteral("gfrmc")), shown && !canQuery);
    DBGridEh_xxbdc->setColumnHidden(fieldIndex(m_fields, QStringLiteral("zjhm")), shown && !canQuery);
    sb_print->setEnabled(shown);
    if (masterDetail) {
        // Moving the current index makes the selection model report a row change, which loads the
        // invoices through showInvoicesOfCurrent(). Without rows there is no such change to rely
        // on, so the old invoices are cleared directly.
        if (shown)
            DBGridEh_xxbdc->view()->setCurrentIndex(DBGridEh_xxbdc->view()->model()->index(0, 0));
        else
            DBGridEh_kpcx->clear();
    }
}

// Runs whenever the cursor moves to another agreement, by the user or by find(), and so issues one
// invoice query per row visited.
void AgreementQueryWindow::showInvoicesOfCurrent()
{
    const int row = shell::currentRow(DBGridEh_xxbdc);
    if (row < 0 || !DBGridEh_xxbdc->hasRows()) {
        DBGridEh_kpcx->clear();
        return;
    }
    const QString key = shell::rowText(DBGridEh_xxbdc, row, fieldIndex(m_fields, QStringLiteral("wdh")));
    shell::openGrid(DBGridEh_kpcx, m_context, this, agreementInvoiceQuery(key), agreementInvoiceOrder());
}

void AgreementQueryWindow::print()
{
    shell::printGrid(m_context, this, *DBGridEh_xxbdc, QStringLiteral("fpcx_xxbdcht.rls"),
                     shell::MissingTemplate::Silent);
}

// The chosen agreement is handed over through the login state, not as arguments. Both keys must
// therefore be written before the display is opened, and they keep their values afterwards.
void AgreementQueryWindow::openAgreement()
{
    const int row = shell::currentRow(DBGridEh_xxbdc);
    if (row < 0 || !DBGridEh_xxbdc->hasRows())
        return;
    m_context.login().selectedDocumentKey =
        shell::rowText(DBGridEh_xxbdc, row, fieldIndex(m_fields, QStringLiteral("sfdh")));
    m_context.login().selectedTaxpayerId =
        shell::rowText(DBGridEh_xxbdc, row, fieldIndex(m_fields, QStringLiteral("qy_id")));
    TForm_fpcx_fdcxy::showSelectedAgreement(m_context, this);
}

} // namespace realestate
