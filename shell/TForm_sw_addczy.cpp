/*
 * Takes the data of a new operator and inserts it, staying open so that several can be entered in
 * a row. save() checks the input, stores it in a transaction and, on success, calls reset() to
 * empty the form for the next operator. The close button goes through closeAndRefresh(), which
 * brings the owner's tree up to date before the dialog closes.
 */
#include "shell/TForm_sw_addczy.h"

#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/SaveTransaction.h"
#include "shell/TForm_sw_czygl.h"
#include "shell/TaxOperators.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace shell {

TForm_sw_addczy::TForm_sw_addczy(AppContext &context, TForm_sw_czygl *owner)
    : QDialog(owner), m_context(context), m_owner(owner)
{
    setObjectName(QStringLiteral("Form_sw_addczy"));
    setWindowTitle(QStringLiteral("新增操作员"));

    ed_dlm = namedEdit(QStringLiteral("ed_dlm"));
    ed_dlm->setMaxLength(50);
    ed_yhmc = namedEdit(QStringLiteral("ed_yhmc"));
    ed_yhmc->setMaxLength(50);
    me_yhmm = namedPasswordEdit(QStringLiteral("me_yhmm"));
    me_yhmm1 = namedPasswordEdit(QStringLiteral("me_yhmm1"));
    cbb_dw = new QComboBox;
    cbb_dw->setObjectName(QStringLiteral("cbb_dw"));
    sb_save = namedButton(QStringLiteral("保存"), QStringLiteral("sb_save"));
    sb_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(namedLabel(QStringLiteral("登录名："), QStringLiteral("lb_dlm")), 0, 0);
    layout->addWidget(ed_dlm, 0, 1);
    layout->addWidget(namedLabel(QStringLiteral("用户名称："), QStringLiteral("lb_yhmc")), 1, 0);
    layout->addWidget(ed_yhmc, 1, 1);
    layout->addWidget(namedLabel(QStringLiteral("用户密码:"), QStringLiteral("lb_yhmm")), 2, 0);
    layout->addWidget(me_yhmm, 2, 1);
    layout->addWidget(namedLabel(QStringLiteral("密码确认:"), QStringLiteral("lb_yhmm1")), 3, 0);
    layout->addWidget(me_yhmm1, 3, 1);
    layout->addWidget(namedLabel(QStringLiteral("所在单位:"), QStringLiteral("lb_dw")), 4, 0);
    layout->addWidget(cbb_dw, 4, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(sb_save);
    buttons->addWidget(sb_close);
    layout->addLayout(buttons, 5, 0, 1, 2);

    EnterToNext(ed_dlm, ed_yhmc);
    EnterToNext(ed_yhmc, me_yhmm);
    EnterToNext(me_yhmm, me_yhmm1);

    connect(sb_save, &QPushButton::clicked, this, &TForm_sw_addczy::save);
    connect(sb_close, &QPushButton::clicked, this, &TForm_sw_addczy::closeAndRefresh);
    reset();
}

// Runs at construction and after each successful save. The offices are read again every time, and
// the combo is cleared first so that entries do not pile up. If it ends up empty, save() stops at
// its check of officeName.
void TForm_sw_addczy::reset()
{
    ed_dlm->clear();
    ed_yhmc->clear();
    me_yhmm->clear();
    me_yhmm1->clear();
    cbb_dw->clear();
    try {
        FillOfficeCombo(cbb_dw, m_context, OfficeScope::OperateJurisdiction);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

void TForm_sw_addczy::save()
{
    // The values are assigned by position, so their order must match the fields of NewTaxOperator.
    NewTaxOperator op{ed_dlm->text(), ed_yhmc->text(), me_yhmm->text(), cbb_dw->currentText()};
    try {
        // This check comes first, so a login name already in use is reported even when the
        // password or office is still missing. A database error ends the save before anything is
        // written.
        if (loginNameTaken(m_context.db(), op.login)) {
            m_context.prompter().message(this, QStringLiteral("该操作员已存在!"));
            return;
        }
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        return;
    }
    // Missing input ends the save without a message. The login is tested in its keyText() form,
    // the password and office as entered; the user name is not part of this test.
    if (platform::DbSession::keyText(op.login).isEmpty() || op.password.isEmpty() || op.officeName.isEmpty())
        return;
    if (op.password != me_yhmm1->text()) {
        m_context.prompter().message(this, QStringLiteral("您的新密码与确认密码不相符！"));
        return;
    }
    // The form is emptied after a successful save; after a failure the entries stay in place for
    // another attempt.
    if (SaveInTransaction(m_context.db(),
                          {m_context.prompter(), this, QStringLiteral("操作员保存成功!"),
                           QStringLiteral("操作员保存失败!")},
                          [&] { insertTaxOperator(m_context.db(), op); }))
        reset();
}

// Reached through the close button, not by closing the window in other ways. The owner is
// optional, hence the null test.
void TForm_sw_addczy::closeAndRefresh()
{
    if (m_owner)
        m_owner->rebuildTree();
    close();
}

} // namespace shell
