#include "invoices/TForm_fptkzf.h"

#include "invoices/InvoiceVoid.h"
#include "invoices/WindowInvoicePrint.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace invoices {

namespace {

constexpr int kCodeLength = 12;

QLabel *label(const QString &text, const QString &name)
{
    auto *l = new QLabel(text);
    l->setObjectName(name);
    return l;
}

QPushButton *button(const QString &text, const QString &name)
{
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

bool leftForAnotherControl(QEvent *event)
{
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

TForm_fptkzf::TForm_fptkzf(shell::AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_fptkzf"));
    setWindowTitle(QStringLiteral("填用发票作废"));

    auto *heading = label(QStringLiteral("【填用发票作废】"), QStringLiteral("lb_bt"));
    heading->setAlignment(Qt::AlignCenter);
    QFont headingFont = heading->font();
    headingFont.setPointSize(headingFont.pointSize() + 4);
    headingFont.setBold(true);
    heading->setFont(headingFont);

    m_code = new QLineEdit;
    m_code->setObjectName(QStringLiteral("ed_fpdm"));
    m_code->installEventFilter(this);
    m_number = new QLineEdit;
    m_number->setObjectName(QStringLiteral("ed_fphm"));
    m_number->installEventFilter(this);
    m_issueDate = label(QString(), QStringLiteral("lb_kprq"));
    m_amount = label(QString(), QStringLiteral("lb_kpje"));
    m_payer = label(QString(), QStringLiteral("lb_fkdw"));

    auto *fields = new QGridLayout;
    fields->addWidget(label(QStringLiteral("发票代码："), QStringLiteral("lb_fpdm")), 0, 0);
    fields->addWidget(m_code, 0, 1);
    fields->addWidget(label(QStringLiteral("发票号码："), QStringLiteral("lb_fphm")), 1, 0);
    fields->addWidget(m_number, 1, 1);
    fields->addWidget(m_issueDate, 2, 0, 1, 2);
    fields->addWidget(m_amount, 3, 0, 1, 2);
    fields->addWidget(m_payer, 4, 0, 1, 2);

    m_find = button(QStringLiteral("查询"), QStringLiteral("sb_find"));
    m_void = button(QStringLiteral("作废"), QStringLiteral("sb_zf"));
    m_close = button(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_find);
    buttons->addWidget(m_void);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    m_void->setEnabled(false);
    shell::EnterToNext(m_code, m_number);
    shell::EnterToNext(m_number, m_find);

    connect(m_find, &QPushButton::clicked, this, &TForm_fptkzf::find);
    connect(m_void, &QPushButton::clicked, this, &TForm_fptkzf::voidInvoice);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_code, &QLineEdit::textEdited, this, &TForm_fptkzf::codeOrNumberEdited);
    connect(m_number, &QLineEdit::textEdited, this, &TForm_fptkzf::codeOrNumberEdited);
}

bool TForm_fptkzf::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && leftForAnotherControl(event)) {
        if (watched == m_code && !m_code->text().isEmpty() && m_code->text().size() != kCodeLength)
            m_context.prompter().message(this, QStringLiteral("请输入12位的发票代码！"));
        else if (watched == m_number)
            m_number->setText(padInvoiceNumber(m_number->text()));
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_fptkzf::codeOrNumberEdited()
{
    // Another code or number is another invoice: it must be looked up before it can be voided.
    m_confirmedCode.clear();
    m_confirmedNumber.clear();
    m_void->setEnabled(false);
}

void TForm_fptkzf::clearInvoice()
{
    m_confirmedCode.clear();
    m_confirmedNumber.clear();
    m_issueDate->clear();
    m_amount->clear();
    m_payer->clear();
}

void TForm_fptkzf::find()
{
    m_number->setText(padInvoiceNumber(m_number->text()));
    VoidCandidate found;
    try {
        found = findVoidCandidate(m_context.db(), m_context.login().currentOperatorUnit, m_code->text(),
                                  m_number->text());
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        return;
    }
    switch (found.state) {
    case VoidCandidate::State::NotFound:
        clearInvoice();
        m_issueDate->setText(QStringLiteral("没有您所要查询的数据！"));
        m_void->setEnabled(false);
        return;
    case VoidCandidate::State::Voided:
        m_context.prompter().message(this, QStringLiteral("该份发票已被作废!"));
        return;
    case VoidCandidate::State::Valid:
        m_issueDate->setText(voidIssueDateText(found.issueDate));
        m_amount->setText(voidAmountText(found.amount));
        m_payer->setText(voidPayerText(found.payer));
        m_confirmedCode = m_code->text();
        m_confirmedNumber = m_number->text();
        m_void->setEnabled(true);
        return;
    }
}

void TForm_fptkzf::voidInvoice()
{
    if (m_confirmedCode.isEmpty())
        return;
    if (m_context.prompter().question(this, QStringLiteral("发票作废后不能恢复，您真的要继续吗？"),
                                      platform::Prompter::Icon::Warning) != platform::Prompter::Answer::Yes)
        return;
    const shell::LoginState &login = m_context.login();
    VoidRequest request;
    request.windowUnit = login.currentOperatorUnit;
    request.operatorCode = login.currentOperatorCode;
    request.code = m_confirmedCode;
    request.number = m_confirmedNumber;
    const VoidResult result = voidWindowInvoice(m_context.db(), request);
    switch (result.outcome) {
    case VoidResult::Outcome::NotFound:
        return;
    case VoidResult::Outcome::AlreadyVoided:
        m_context.prompter().message(this, QStringLiteral("该份发票已被作废!"));
        return;
    case VoidResult::Outcome::Failed:
        m_context.prompter().message(this, QStringLiteral("数据作废失败！"));
        return;
    case VoidResult::Outcome::Voided:
        m_context.prompter().message(this, QStringLiteral("数据作废成功！"));
        m_code->clear();
        m_number->clear();
        clearInvoice();
        m_void->setEnabled(false);
        return;
    }
}

} // namespace invoices
