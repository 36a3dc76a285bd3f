#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace shell {
class AppContext;
}

namespace taxpayers {

// "发送短信管理": writes a short message to the invoicing units chosen in the picker.
class TForm_sms_send : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_sms_send(shell::AppContext &context, QWidget *parent = nullptr);

protected:
    // The mobile-message window has the same fields, but no sending and a picker that does nothing.
    TForm_sms_send(shell::AppContext &context, QWidget *parent, bool sends);

private:
    void pickRecipients();
    void send();

    shell::AppContext &m_context;
    bool m_sends;
    // The ids the picker handed back, in order.
    QStringList m_recipients;
    QLineEdit *ed_title = nullptr;
    QPlainTextEdit *memo_content = nullptr;
    QLineEdit *ed_fsr = nullptr;
    QLineEdit *ed_qyid = nullptr;
    QPushButton *SpeedButton1 = nullptr;
    QPushButton *sb_send = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace taxpayers
