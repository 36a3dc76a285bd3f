/*
 * Finds a construction invoice by code and number and prints it again. find() hands a hit to the
 * base dialog through confirm(), and act() later prints what was confirmed. The invoice reaches
 * the print routine through the selected code and number in the shared login state.
 */
#include "invoices/TForm_fpcd_jzaz.h"

#include "invoices/TForm_fptk_jzaz_design.h"
#include "invoices/WindowInvoicePrint.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"

#include <QLabel>
#include <QLineEdit>

namespace invoices {

TForm_fpcd_jzaz::TForm_fpcd_jzaz(shell::AppContext &context, QWidget *parent)
    : InvoiceNumberDialog(context,
                          {QStringLiteral("Form_fpcd_jzaz"), QStringLiteral("建筑安装业发票重打"),
                           QStringLiteral("【发票重打】"), QStringLiteral("查找"), QStringLiteral("sb_print"),
                           QStringLiteral("打印")},
                          parent)
{
    m_hint = shell::namedLabel(QString(), QStringLiteral("lb_ts"));
    addRow(m_hint);
}

void TForm_fpcd_jzaz::find()
{
    const QString code = m_code->text();
    // The padded form is used for the lookup, the login state and confirm() alike, so all three
    // name the same invoice.
    const QString number = paddedNumber();
    ReprintLookup found = ReprintLookup::NotFound;
    try {
        found = findReprintableInvoice(m_context.db(), m_context.login().currentOperatorUnit, code, number);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        return;
    }
    shell::LoginState &login = m_context.login();
    switch (found) {
    case ReprintLookup::BadInput:
        m_context.prompter().message(this, QStringLiteral("发票代码或发票号码输入不正确，请重新输入！"));
        return;
    case ReprintLookup::NotFound:
        m_hint->setText(QStringLiteral("提示：没有所查询的信息！"));
        // Clearing the shared selection keeps an earlier hit from being taken for the result of
        // this search.
        login.selectedInvoiceCode.clear();
        login.selectedInvoiceNumber.clear();
        withdraw();
        return;
    case ReprintLookup::Found:
        m_hint->setText(QStringLiteral("提示：已找到一条开票信息！"));
        login.selectedInvoiceCode = code;
        login.selectedInvoiceNumber = number;
        confirm(code, number);
        return;
    }
}

// The selection is written again just before printing because the login state is shared and may
// have changed since find().
void TForm_fpcd_jzaz::act()
{
    // The print repeats the invoice the last "查找" found.
    m_context.login().selectedInvoiceCode = confirmedCode();
    m_context.login().selectedInvoiceNumber = confirmedNumber();
    TForm_fptk_jzaz_design::printSelectedInvoice(m_context, this);
}

} // namespace invoices
