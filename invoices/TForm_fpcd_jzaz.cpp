#include "invoices/TForm_fpcd_jzaz.h"

#include "invoices/TForm_fptk_jzaz_design.h"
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

} // namespace

TForm_fpcd_jzaz::TForm_fpcd_jzaz(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_fpcd_jzaz"));
    setWindowTitle(QStringLiteral("建筑安装业发票重打"));

    auto *heading = label(QStringLiteral("【发票重打】"), QStringLiteral("lb_bt"));
    heading->setAlignment(Qt::AlignCenter);
    QFont headingFont = heading->font();
    headingFont.setPointSize(headingFont.pointSize() + 4);
    headingFont.setBold(true);
    heading->setFont(headingFont);

    m_code = new QLineEdit;
    m_code->setObjectName(QStringLiteral("ed_fpdm"));
    m_number = new QLineEdit;
    m_number->setObjectName(QStringLiteral("ed_fphm"));
    m_number->installEventFilter(this);
    m_hint = label(QString(), QStringLiteral("lb_ts"));

    auto *fields = new QGridLayout;
    fields->addWidget(label(QStringLiteral("发票代码："), QStringLiteral("lb_fpdm")), 0, 0);
    fields->addWidget(m_code, 0, 1);
    fields->addWidget(label(QStringLiteral("发票号码："), QStringLiteral("lb_fphm")), 1, 0);
    fields->addWidget(m_number, 1, 1);

    m_find = button(QStringLiteral("查找"), QStringLiteral("sb_find"));
    m_print = button(QStringLiteral("打印"), QStringLiteral("sb_print"));
    m_close = button(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_find);
    buttons->addWidget(m_print);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(fields);
    layout->addWidget(m_hint);
    layout->addLayout(buttons);

    m_print->setEnabled(false);
    shell::EnterToNext(m_code, m_number);
    shell::EnterToNext(m_number, m_find);

    connect(m_find, &QPushButton::clicked, this, &TForm_fpcd_jzaz::find);
    connect(m_print, &QPushButton::clicked, this, &TForm_fpcd_jzaz::print);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_code, &QLineEdit::textEdited, this, &TForm_fpcd_jzaz::codeOrNumberEdited);
    connect(m_number, &QLineEdit::textEdited, this, &TForm_fpcd_jzaz::codeOrNumberEdited);
}

bool TForm_fpcd_jzaz::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_number && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_number->setText(padInvoiceNumber(m_number->text()));
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_fpcd_jzaz::codeOrNumberEdited()
{
    // What "打印" prints was confirmed by the last "查找"; another code or number needs its own.
    m_print->setEnabled(false);
}

void TForm_fpcd_jzaz::find()
{
    // The number is padded as leaving its edit pads it, so a find never depends on that having run.
    m_number->setText(padInvoiceNumber(m_number->text()));
    const QString code = m_code->text();
    const QString number = m_number->text();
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
        login.selectedInvoiceCode.clear();
        login.selectedInvoiceNumber.clear();
        m_print->setEnabled(false);
        return;
    case ReprintLookup::Found:
        m_hint->setText(QStringLiteral("提示：已找到一条开票信息！"));
        login.selectedInvoiceCode = code;
        login.selectedInvoiceNumber = number;
        m_print->setEnabled(true);
        return;
    }
}

void TForm_fpcd_jzaz::print()
{
    TForm_fptk_jzaz_design::printSelectedInvoice(m_context, this);
}

} // namespace invoices
