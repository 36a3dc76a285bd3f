/*
 * Voids an invoice in two steps, a look-up and a confirmed action, on top of the dialog base
 * class. find() shows the invoice and passes its code and number to confirm(); act() later builds
 * its request from that confirmed pair and not from what the edits hold by then. clearInvoice()
 * withdraws the confirmation together with the displayed details, so the two go away as one.
 */
#include "invoices/TForm_fptkzf.h"

#include "invoices/InvoiceVoid.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "shell/SaveTransaction.h"

#include <QLabel>
#include <QLineEdit>

namespace invoices {

namespace {

constexpr int kCodeLength = 12;

} // namespace

TForm_fptkzf::TForm_fptkzf(shell::AppContext &context, QWidget *parent)
    : InvoiceNumberDialog(context,
                          {QStringLiteral("Form_fptkzf"), QStringLiteral("填用发票作废"),
                           QStringLiteral("【填用发票作废】"), QStringLiteral("查询"),
                           QStringLiteral("sb_zf"), QStringLiteral("作废")},
                          parent)
{
    m_issueDate = shell::namedLabel(QString(), QStringLiteral("lb_kprq"));
    m_amount = shell::namedLabel(QString(), QStringLiteral("lb_kpje"));
    m_payer = shell::namedLabel(QString(), QStringLiteral("lb_fkdw"));
    // The rows are added in this order, which is the order date, amount, payer.
    for (QLabel *label : {m_issueDate, m_amount, m_payer})
        addRow(label);
}

void TForm_fptkzf::codeLeft()
{
    // Only the length is tested, not whether the characters are digits: 11 characters bring the
    // message, 12 pass. An empty field passes too, so the user can leave it without being stopped.
    // The text itself is not changed.
    if (!m_code->text().isEmpty() && m_code->text().size() != kCodeLength)
        m_context.prompter().message(this, QStringLiteral("请输入12位的发票代码！"));
}

void TForm_fptkzf::clearInvoice()
{
    withdraw();
    m_issueDate->clear();
    m_amount->clear();
    m_payer->clear();
}

void TForm_fptkzf::find()
{
    // Both values are read once, so the pair that is confirmed below is exactly the pair that was
    // queried, with the number in its padded form.
    const QString code = m_code->text();
    const QString number = paddedNumber();
    VoidCandidate found;
    try {
        found = findVoidCandidate(m_context.db(), m_context.login().currentOperatorUnit, code, number);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        return;
    }
    switch (found.state) {
    case VoidCandidate::State::NotFound:
        // Clearing has to come first, because the date label then carries the "no data" text and
        // would otherwise be wiped.
        clearInvoice();
        m_issueDate->setText(QStringLiteral("没有您所要查询的数据！"));
        return;
    case VoidCandidate::State::Voided:
        m_context.prompter().message(this, QStringLiteral("该份发票已被作废!"));
        return;
    case VoidCandidate::State::Valid:
        m_issueDate->setText(voidIssueDateText(found.issueDate));
        m_amount->setText(voidAmountText(found.amount));
        m_payer->setText(voidPayerText(found.payer));
        // Reached only for a valid invoice, after its details are on display, so the user sees
        // what the action would void.
        confirm(code, number);
        return;
    }
}

void TForm_fptkzf::act()
{
    if (m_context.prompter().question(this, QStringLiteral("发票作废后不能恢复，您真的要继续吗？"),
                                      platform::Prompter::Icon::Warning) != platform::Prompter::Answer::Yes)
        return;
    // The unit and operator are taken from the login state at the moment of voiding, not from the
    // time of the look-up.
    const shell::LoginState &login = m_context.login();
    VoidRequest request;
    request.windowUnit = login.currentOperatorUnit;
    request.operatorCode = login.currentOperatorCode;
    request.code = confirmedCode();
    request.number = confirmedNumber();
    const VoidResult result = voidWindowInvoice(m_context.db(), request);
    switch (result.outcome) {
    case VoidResult::Outcome::NotFound:
        return;
    // Possible although find() saw the invoice as valid, since it can be voided elsewhere between
    // the look-up and the answer to the question.
    case VoidResult::Outcome::AlreadyVoided:
        m_context.prompter().message(this, QStringLiteral("该份发票已被作废!"));
        return;
    // The edits and the displayed invoice stay as they are, so the user can try again.
    case VoidResult::Outcome::Failed:
        shell::ShowFailure(m_context.prompter(), this, QStringLiteral("数据作废失败！"), result.error);
        return;
    case VoidResult::Outcome::Voided:
        m_context.prompter().message(this, QStringLiteral("数据作废成功！"));
        // The edits are emptied along with the confirmation, so the next invoice starts from a new
        // look-up.
        m_code->clear();
        m_number->clear();
        clearInvoice();
        return;
    }
}

} // namespace invoices
