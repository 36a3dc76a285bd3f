/*
 * Lets the logged-in operator replace their own password, with the old one checked before the save
 * button is enabled. Leaving the old-password field triggers checkOldPassword through the event
 * filter, and its result switches sb_save. save() then compares the two new entries and passes the
 * old and new text to changeOwnPassword inside SaveInTransaction. Both database steps take the
 * operator code from the login and the key from the settings at the moment they run.
 */
#include "shell/TForm_chpass.h"

#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/EnterpriseUsers.h"
#include "shell/NamedWidgets.h"
#include "shell/SaveTransaction.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace shell {

TForm_chpass::TForm_chpass(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_chpass"));
    setWindowTitle(QStringLiteral("更改用户密码"));

    me_oldpass = namedPasswordEdit(QStringLiteral("me_oldpass"));
    me_newpass = namedPasswordEdit(QStringLiteral("me_newpass"));
    me_newpass1 = namedPasswordEdit(QStringLiteral("me_newpass1"));
    sb_save = namedButton(QStringLiteral("保存"), QStringLiteral("sb_save"));
    sb_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(namedLabel(QStringLiteral("用户旧密码："), QStringLiteral("lb_oldpass")), 0, 0);
    layout->addWidget(me_oldpass, 0, 1);
    layout->addWidget(namedLabel(QStringLiteral("用户密码："), QStringLiteral("lb_newpass")), 1, 0);
    layout->addWidget(me_newpass, 1, 1);
    layout->addWidget(namedLabel(QStringLiteral("确认密码："), QStringLiteral("lb_newpass1")), 2, 0);
    layout->addWidget(me_newpass1, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(sb_save);
    buttons->addWidget(sb_close);
    layout->addLayout(buttons, 3, 0, 1, 2);

    EnterToNext(me_oldpass, me_newpass);
    EnterToNext(me_newpass, me_newpass1);
    // The filter lets the dialog notice focus leaving this field; without it nothing would enable
    // sb_save, which starts disabled below.
    me_oldpass->installEventFilter(this);
    connect(sb_save, &QPushButton::clicked, this, &TForm_chpass::save);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
    sb_save->setEnabled(false);
}

bool TForm_chpass::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed: it still goes on to the base class, so the focus change proceeds
    // as usual.
    if (watched == me_oldpass && leftForAnotherControl(event))
        oldPasswordLeft();
    return QDialog::eventFilter(watched, event);
}

void TForm_chpass::oldPasswordLeft()
{
    // An empty field causes no query and no message, so tabbing through it stays quiet.
    if (me_oldpass->text().isEmpty())
        return;
    try {
        switch (checkOldPassword(m_context.db(), m_context.settings().passwordKey,
                                 m_context.login().currentOperatorCode, me_oldpass->text())) {
        case OldPasswordCheck::NoOperator:
            sb_save->setEnabled(false);
            m_context.prompter().message(this, QStringLiteral("用户信息未查到！"));
            break;
        case OldPasswordCheck::Wrong:
            sb_save->setEnabled(false);
            m_context.prompter().message(this, QStringLiteral("用户密码输入错误！"));
            break;
        case OldPasswordCheck::Matches:
            sb_save->setEnabled(true);
            break;
        }
    } catch (const platform::DbError &error) {
        // A database error leaves sb_save as the last completed check set it.
        m_context.prompter().error(this, error.message());
    }
}

void TForm_chpass::save()
{
    // Compared untrimmed, so a trailing blank in one entry alone counts as a mismatch.
    if (me_newpass->text() != me_newpass1->text()) {
        m_context.prompter().message(this, QStringLiteral("您的新密码与确认密码不相符！"));
        return;
    }
    // Trimming serves this test only: a password of blanks is refused, but an accepted one is
    // passed on with its outer blanks intact.
    if (me_newpass->text().trimmed().isEmpty()) {
        m_context.prompter().message(this, QStringLiteral("密码为空，请重新输入口令！"));
        return;
    }
    // The old password is checked again by the save itself.
    SaveInTransaction(
        m_context.db(),
        {m_context.prompter(), this, QStringLiteral("密码更改成功！"), QStringLiteral("密码更改失败！")},
        [&] {
            changeOwnPassword(m_context.db(), m_context.settings().passwordKey,
                              m_context.login().currentOperatorCode, me_oldpass->text(), me_newpass->text());
        });
}

} // namespace shell
