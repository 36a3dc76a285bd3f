/*
 * Sets the logins of one invoicing unit back to the initial password from the installation's
 * settings. find checks the operator's right, shows the unit's name and a login, and records the
 * unit in m_unit; save then checks its preconditions, asks for confirmation and writes in a
 * transaction. An empty m_unit means that nothing is confirmed: a changed id or clearFound empties
 * it, and save then does nothing.
 */
#include "shell/TForm_init_czymm.h"

#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/EnterpriseUsers.h"
#include "shell/NamedWidgets.h"
#include "shell/SaveTransaction.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace shell {

TForm_init_czymm::TForm_init_czymm(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_init_czymm"));
    setWindowTitle(QStringLiteral("初始化开票单位操作员密码"));

    ed_qyid = namedEdit(QStringLiteral("ed_qyid"));
    ed_qyid->setMaxLength(20);
    sb_find = namedButton(QStringLiteral("查询"), QStringLiteral("sb_find"));
    lb_qymc = namedLabel(QString(), QStringLiteral("lb_qymc"));
    ed_dlm = namedEdit(QStringLiteral("ed_dlm"));
    ed_dlm->setMaxLength(50);
    ed_dlm->setReadOnly(true);
    sb_save = namedButton(QStringLiteral("初始化密码"), QStringLiteral("sb_save"));
    sb_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(namedLabel(QStringLiteral("纳税人识别号:"), QStringLiteral("lb_qyid")), 0, 0);
    layout->addWidget(ed_qyid, 0, 1);
    layout->addWidget(sb_find, 0, 2);
    layout->addWidget(namedLabel(QStringLiteral("企业名称:"), QStringLiteral("lb_qymc_t")), 1, 0);
    layout->addWidget(lb_qymc, 1, 1, 1, 2);
    layout->addWidget(namedLabel(QStringLiteral("用户登录名:"), QStringLiteral("lb_dlm")), 2, 0);
    layout->addWidget(ed_dlm, 2, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(sb_save);
    buttons->addWidget(sb_close);
    layout->addLayout(buttons, 3, 0, 1, 3);

    EnterToNext(ed_qyid, sb_find);
    // The unit found belongs to the old id, so any edit of the id calls for a new find before a
    // reset.
    connect(ed_qyid, &QLineEdit::textChanged, this, [this] {
        m_unit.clear();
        sb_save->setEnabled(false);
    });
    connect(sb_find, &QPushButton::clicked, this, &TForm_init_czymm::find);
    connect(sb_save, &QPushButton::clicked, this, &TForm_init_czymm::save);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);

    // Clearing an edit that is already empty emits no textChanged, so clearFound has to set the
    // starting state itself.
    ed_qyid->clear();
    clearFound();
}

// Keeps the typed id, so after a refusal or a finished reset the same unit can be looked up again
// without retyping it.
void TForm_init_czymm::clearFound()
{
    lb_qymc->clear();
    ed_dlm->clear();
    m_unit.clear();
    sb_save->setEnabled(false);
}

void TForm_init_czymm::find()
{
    const QString id = ed_qyid->text();
    try {
        // The reset changes the unit's logins, so it asks for the operate right on the unit.
        if (!check_czqx(m_context, this, id)) {
            clearFound();
            return;
        }
        const UnitLogins found = unitLogins(m_context.db(), id);
        if (found.logins.size() > 2)
            return;
        // A unit without logins has nothing to reset, so the results of an earlier find are
        // removed and sb_save goes off.
        if (found.logins.isEmpty()) {
            clearFound();
            return;
        }
        lb_qymc->setText(found.unitName);
        ed_dlm->setText(found.logins.first());
        // With two users the operator may name the other one.
        ed_dlm->setReadOnly(found.logins.size() == 1);
        // Set together with enabling sb_save and after the reads, so a DbError above cannot
        // confirm a new unit.
        m_unit = platform::DbSession::keyText(id);
        sb_save->setEnabled(true);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

void TForm_init_czymm::save()
{
    if (m_unit.isEmpty())
        return;
    // Checked before any database work: with no initial password configured there is nothing to
    // reset to, and the message gives the path of the settings file.
    const QString password = resetPassword(m_context.settings());
    if (password.isEmpty()) {
        m_context.prompter().message(
            this,
            QStringLiteral("安装设置中缺少初始密码，无法初始化！\n"
                           "请在 %1 的 [enterpriseusers] resetpassword 中设置。")
                .arg(
                    QDir(m_context.settings().installationDir).filePath(QStringLiteral("installation.ini"))));
        return;
    }
    // The login can be edited when the unit has two, so it is checked against the unit here. It
    // serves only as this check: the reset below is given the unit and not the login.
    try {
        if (!unitHasLogin(m_context.db(), m_unit, ed_dlm->text())) {
            m_context.prompter().message(this, QStringLiteral("该操作员登录名不存在！"));
            return;
        }
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        return;
    }
    if (m_context.prompter().question(this, QStringLiteral("您真的要初始化该开票单位用户密码吗?"),
                                      platform::Prompter::Icon::Warning) != platform::Prompter::Answer::Yes)
        return;
    // The copy holds the confirmed unit for the transaction, whatever happens to m_unit meanwhile.
    const QString unit = m_unit;
    // On success the message ends with the new password and the form is cleared; on failure m_unit
    // stays, so the reset can be tried again without a new find.
    if (SaveInTransaction(m_context.db(),
                          {m_context.prompter(), this, QStringLiteral("用户密码已初始为 ") + password,
                           QStringLiteral("用户密码初始化失败!")},
                          [&] {
                              resetUnitPasswords(m_context.db(), m_context.settings().passwordKey,
                                                 m_context.login().operateOffices, unit, password);
                          }))
        clearFound();
}

} // namespace shell
