#include "invoices/OtherWindowInvoiceWindow.h"

#include "invoices/OtherWindowInvoiceQueries.h"
#include "platform/grid/ResultGrid.h"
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
#include <QVBoxLayout>

namespace invoices {

OtherWindowInvoiceWindow::OtherWindowInvoiceWindow(Kind kind, shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_kind(kind), m_context(context)
{
    const bool estate = kind == Kind::RealEstate;
    setObjectName(estate ? QStringLiteral("Form_fpcx_xxbdcdk") : QStringLiteral("Form_fpcx_jadk"));
    setWindowTitle(estate ? QStringLiteral("销售不动产代开发票填用查询")
                          : QStringLiteral("建筑安装代开发票数据查询"));

    dtp_rq1 = shell::namedDatePicker(QStringLiteral("dtp_rq1"));
    dtp_rq2 = shell::namedDatePicker(QStringLiteral("dtp_rq2"));
    auto *basic = new QGroupBox(estate ? QStringLiteral("基本条件") : QStringLiteral("开票时间"));
    basic->setObjectName(QStringLiteral("gb_jbtj"));
    auto *basicLayout = new QGridLayout(basic);
    if (estate) {
        cbb_swjg = shell::officeCombo(QStringLiteral("cbb_swjg"));
        cb_all = shell::allOfficesBox(QStringLiteral("cb_all"));
        basicLayout->addWidget(shell::namedLabel(QStringLiteral("税务机关："), QStringLiteral("lb_swjg")), 0,
                               0);
        basicLayout->addWidget(cbb_swjg, 0, 1);
        basicLayout->addWidget(cb_all, 0, 2);
        basicLayout->addWidget(shell::namedLabel(QStringLiteral("录入日期"), QStringLiteral("lb_lrrq")), 1,
                               0);
        basicLayout->addWidget(dtp_rq1, 1, 1);
        basicLayout->addWidget(dtp_rq2, 1, 2);
    } else {
        basicLayout->addWidget(shell::namedLabel(QStringLiteral("起："), QStringLiteral("lb_rq1")), 0, 0);
        basicLayout->addWidget(dtp_rq1, 0, 1);
        basicLayout->addWidget(shell::namedLabel(QStringLiteral("止："), QStringLiteral("lb_rq2")), 1, 0);
        basicLayout->addWidget(dtp_rq2, 1, 1);
    }

    cbb_mhcxtj = estate
                     ? shell::conditionCombo(kEstateFuzzy, kEstateFuzzyCount, QStringLiteral("cbb_mhcxtj"))
                     : shell::conditionCombo(kTaxDataFuzzy, kTaxDataFuzzyCount, QStringLiteral("cbb_mhcxtj"));
    ed_mhcxtj = shell::namedEdit(QStringLiteral("ed_mhcxtj"));
    cbb_jqcxtj = estate
                     ? shell::conditionCombo(kEstateExact, kEstateExactCount, QStringLiteral("cbb_jqcxtj"))
                     : shell::conditionCombo(kTaxDataExact, kTaxDataExactCount, QStringLiteral("cbb_jqcxtj"));
    ed_jqcxtj = shell::namedEdit(QStringLiteral("ed_jqcxtj"));

    shell::makeQueryButtons(this, sb_find, sb_print, sb_close, QStringLiteral("查找"));
    QVBoxLayout *buttons = shell::buttonColumn({sb_find, sb_print, sb_close});

    auto *conditions = new QHBoxLayout;
    conditions->addWidget(basic);
    conditions->addWidget(shell::conditionGroup(QStringLiteral("模糊查询"), QStringLiteral("gb_mhcx"),
                                                cbb_mhcxtj, QStringLiteral("包含"), ed_mhcxtj));
    conditions->addWidget(shell::conditionGroup(QStringLiteral("精确查询"), QStringLiteral("gb_jqcx"),
                                                cbb_jqcxtj, QStringLiteral("等于"), ed_jqcxtj));
    conditions->addLayout(buttons);

    DBGridEh_fpcx = shell::resultGrid(QStringLiteral("DBGridEh_fpcx"),
                                      estate ? estateWindowInvoiceColumns() : taxDataInvoiceColumns());

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(conditions);
    layout->addWidget(DBGridEh_fpcx, 1);
    resize(1100, 600);

    shell::startWithCurrentMonth(dtp_rq1, dtp_rq2);
    if (estate) {
        shell::setUpOfficeChoice(cbb_swjg, cb_all, m_context, this);
        shell::EnterToNext(cbb_jqcxtj, sb_find);
    }
    sb_print->setEnabled(false);

    connect(sb_find, &QPushButton::clicked, this, &OtherWindowInvoiceWindow::find);
    connect(sb_print, &QPushButton::clicked, this, &OtherWindowInvoiceWindow::print);
}

void OtherWindowInvoiceWindow::find()
{
    OtherWindowInvoiceFilter filter;
    filter.from = dtp_rq1->date();
    filter.to = dtp_rq2->date();
    filter.conditions = shell::conditionInput(cbb_mhcxtj, ed_mhcxtj, cbb_jqcxtj, ed_jqcxtj);
    bool shown = false;
    if (m_kind == Kind::RealEstate) {
        filter.allOffices = cb_all->isChecked();
        filter.officeName = cbb_swjg->currentText();
        shown = shell::openGrid(DBGridEh_fpcx, m_context, this,
                                estateWindowInvoiceQuery(filter, m_context.login().queryOffices),
                                estateWindowInvoiceOrder());
    } else {
        shown = shell::openGrid(DBGridEh_fpcx, m_context, this, taxDataInvoiceQuery(filter),
                                taxDataInvoiceOrder());
    }
    sb_print->setEnabled(shown);
}

void OtherWindowInvoiceWindow::print()
{
    // The construction template's name is spelled as installations have always carried it.
    shell::printGrid(m_context, this, *DBGridEh_fpcx,
                     m_kind == Kind::RealEstate ? QStringLiteral("report_fpcx_xxbdcdk.rmf")
                                                : QStringLiteral("rpeort_fpcx_jadk.rmf"),
                     shell::MissingTemplate::FormatMissing);
}

} // namespace invoices
