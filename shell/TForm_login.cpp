/*
 * Asks for a user name and password and closes as accepted only after checkLogin has approved
 * them. login passes the result to applyLogin, which brings it into the shared login state of the
 * context, and then either shows the refusal or accepts. A refusal or a DbError leaves the dialog
 * open for another try.
 */
#include "shell/TForm_login.h"

#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/LoginCheck.h"
#include "shell/NamedWidgets.h"
#include "shell/PasswordScrambler.h"
#include "shell/Resources.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace shell {

TForm_login::TForm_login(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("TForm_login"));
    // Comes before the pixmap below, which is loaded from a resource path and would be empty if
    // the resource were not registered.
    ensureResources();
    setWindowTitle(QStringLiteral("用户登录"));
    // Reset on opening, so a cancelled dialog cannot leave an earlier login marked as valid.
    m_context.login().loginOk = false;

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(QPixmap(QStringLiteral(":/shell/images/login.jpg")));

    auto *userLabel = new QLabel(QStringLiteral("用户名称："), this);
    userLabel->setObjectName(QStringLiteral("lb_username"));
    m_username = new QLineEdit(this);
    m_username->setObjectName(QStringLiteral("ed_username"));
    auto *passwordLabel = new QLabel(QStringLiteral("用户密码："), this);
    passwordLabel->setObjectName(QStringLiteral("lb_password"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("me_password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(kPasswordMaxLength);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    refuseControlCharacters(m_username);
    refuseControlCharacters(m_password);

    // Enter moves between the fields (handled below); only a focused button acts on it.
    m_log = namedButton(QStringLiteral("登录 "), QStringLiteral("sb_log"));
    QPushButton *cancel = namedButton(QStringLiteral("取消"), QStringLiteral("sb_close"));
    connect(m_log, &QPushButton::clicked, this, &TForm_login::login);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QGridLayout(this);
    layout->addWidget(picture, 0, 0, 1, 3);
    layout->addWidget(userLabel, 1, 0);
    layout->addWidget(m_username, 1, 1, 1, 2);
    layout->addWidget(passwordLabel, 2, 0);
    layout->addWidget(m_password, 2, 1, 1, 2);
    layout->addWidget(m_log, 3, 1);
    layout->addWidget(cancel, 3, 2);
}

// Enter leads from the name to the password, from there to the login button, and clicks only when
// a button has the focus. Other keys go to QDialog, so Escape still rejects.
void TForm_login::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    QWidget *focus = focusWidget();
    if (focus == m_username)
        m_password->setFocus();
    else if (focus == m_password)
        m_log->setFocus();
    else if (auto *button = qobject_cast<QPushButton *>(focus))
        button->click();
    // Accepted even if no branch applied, so Enter does not travel on to a parent widget.
    event->accept();
}

void TForm_login::login()
{
    LoginResult result;
    try {
        result = checkLogin(m_context.db(), m_context.settings().passwordKey, m_username->text(),
                            m_password->text());
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        return;
    }
    // Applied before the check of ok, so a refused result reaches the login state too.
    applyLogin(result, m_context.login());
    if (!result.ok) {
        m_context.prompter().message(this, result.message);
        return;
    }
    accept();
}

} // namespace shell
