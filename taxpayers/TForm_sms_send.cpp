/*
 * Runs the window that writes a short message and passes it, with the ids chosen in a picker, to
 * sendShortMessages(). The flag m_sends, fixed at construction, lets one class serve two windows:
 * when it is false, the send button is left unconnected and the picker's result is not taken. An
 * accepted picker fills m_recipients and the text of ed_qyid together; send() reads the list and
 * not the text, so the two must keep being set in the same place.
 */
#include "taxpayers/TForm_sms_send.h"

#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "shell/SaveTransaction.h"
#include "taxpayers/ShortMessages.h"
#include "taxpayers/TForm_sms_addr.h"
#include "taxpayers/TForm_sms_fshm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace taxpayers {

using shell::namedButton;
using shell::namedLabel;

TForm_sms_send::TForm_sms_send(shell::AppContext &context, QWidget *parent)
    : TForm_sms_send(context, parent, true)
{}

TForm_sms_send::TForm_sms_send(shell::AppContext &context, QWidget *parent, bool sends)
    : QDialog(parent), m_context(context), m_sends(sends)
{
    setObjectName(sends ? QStringLiteral("Form_sms_send") : QStringLiteral("Form_sms_fsdx"));
    setWindowTitle(sends ? QStringLiteral("发送短信管理") : QStringLiteral("发送手机短信"));

    ed_title = shell::namedEdit(QStringLiteral("ed_title"), "dy_sms", "title");
    memo_content = new QPlainTextEdit;
    memo_content->setObjectName(QStringLiteral("memo_content"));
    shell::limitToColumn(memo_content, "dy_sms", "content");
    ed_fsr = shell::namedEdit(QStringLiteral("ed_fsr"));
    ed_fsr->setReadOnly(true);
    ed_qyid = shell::namedEdit(QStringLiteral("ed_qyid"));
    ed_qyid->setReadOnly(true);
    SpeedButton1 = namedButton(QStringLiteral("选择对象"), QStringLiteral("SpeedButton1"));
    sb_send = namedButton(QStringLiteral("发送"), QStringLiteral("sb_send"));
    sb_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));

    auto *recipients = new QHBoxLayout;
    recipients->addWidget(ed_qyid, 1);
    recipients->addWidget(SpeedButton1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sb_send);
    buttons->addWidget(sb_close);
    auto *layout = new QFormLayout(this);
    layout->addRow(namedLabel(QStringLiteral("短信标题:"), QStringLiteral("lb_title")), ed_title);
    layout->addRow(namedLabel(QStringLiteral("发送内容:"), QStringLiteral("lb_content")), memo_content);
    layout->addRow(namedLabel(QStringLiteral("发送人:"), QStringLiteral("lb_fsr")), ed_fsr);
    layout->addRow(namedLabel(QStringLiteral("发送对象:"), QStringLiteral("lb_qyid")), recipients);
    layout->addRow(buttons);
    resize(560, 400);

    // A database error while reading the sender's name is reported, but construction goes on and
    // ed_fsr stays empty.
    try {
        ed_fsr->setText(messageSenderName(m_context.db()));
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }

    connect(SpeedButton1, &QPushButton::clicked, this, &TForm_sms_send::pickRecipients);
    if (m_sends)
        connect(sb_send, &QPushButton::clicked, this, &TForm_sms_send::send);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
}

void TForm_sms_send::pickRecipients()
{
    TForm_sms_addr *picker =
        m_sends ? new TForm_sms_addr(m_context, this) : new TForm_sms_fshm(m_context, this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    if (m_sends) {
        // Accepting replaces the earlier choice as a whole, while cancelling keeps it. The
        // captured picker is still alive here, because WA_DeleteOnClose deletes it later through
        // the event loop.
        connect(picker, &QDialog::accepted, this, [this, picker] {
            m_recipients = picker->chosenIds();
            // A semicolon follows every id, the last one too: 12 and 15 are shown as "12;15;".
            QString shown;
            for (const QString &id : std::as_const(m_recipients))
                shown += id + QLatin1Char(';');
            ed_qyid->setText(shown);
        });
    }
    // open() returns at once, so the choice can come back only through the accepted signal
    // connected above.
    picker->open();
}

void TForm_sms_send::send()
{
    const QString title = ed_title->text();
    const QString content = memo_content->toPlainText();
    if (title.isEmpty() || content.isEmpty())
        return;
    if (m_recipients.isEmpty()) {
        m_context.prompter().message(this, QStringLiteral("请选择发送对象！"));
        return;
    }
    // The lambda captures title and content by reference and therefore has to run before send()
    // returns.
    shell::SaveWithoutTransaction(
        {m_context.prompter(), this, QStringLiteral("数据提交成功！"), QStringLiteral("数据提交失败！")},
        [&] {
            sendShortMessages(m_context.db(), m_context.login().currentOperatorCode, m_recipients, title,
                              content);
        });
}

} // namespace taxpayers
