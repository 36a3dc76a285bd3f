/*
 * Moves a registered taxpayer from one identification number to another through a small dialog.
 * Leaving the old-number edit looks the number up and checks the operator's right on it; success
 * stores it in m_confirmedId and enables the save. A change to that edit drops the confirmation
 * again, so save() works from the stored number and not from the edit. Leaving the new-number edit
 * can raise a length warning but blocks nothing. save() tests that the new number is free, then
 * runs the renumbering inside a transaction and empties the dialog when that succeeds.
 */
#include "taxpayers/TForm_djgl_chnsrsbh.h"

#include "platform/Prompter.h"
#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/CommonRoutines.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/SaveTransaction.h"
#include "taxpayers/TaxpayerIdChange.h"
#include "taxpayers/TaxpayerRegistration.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace taxpayers {

using shell::namedButton;
using shell::namedEdit;
using shell::namedLabel;

TForm_djgl_chnsrsbh::TForm_djgl_chnsrsbh(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_djgl_chnsrsbh"));
    setWindowTitle(QStringLiteral("变更纳税人识别号"));

    ed_ynsrsbh = namedEdit(QStringLiteral("ed_ynsrsbh"), "dy_kpdw", "qy_id");
    ed_xnsrsbh = namedEdit(QStringLiteral("ed_xnsrsbh"), "dy_kpdw", "qy_id");
    lb_nsrmc = namedLabel(QString(), QStringLiteral("lb_nsrmc"));
    sb_save = namedButton(QStringLiteral("保存"), QStringLiteral("sb_save"));
    sb_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));

    auto *grid = new QGridLayout;
    grid->addWidget(namedLabel(QStringLiteral("原纳税人识别号："), QStringLiteral("lb_ynsrsbh")), 0, 0);
    grid->addWidget(ed_ynsrsbh, 0, 1);
    grid->addWidget(namedLabel(QStringLiteral("纳税人名称："), QStringLiteral("lb_nsrmc_t")), 1, 0);
    grid->addWidget(lb_nsrmc, 1, 1);
    grid->addWidget(namedLabel(QStringLiteral("新纳税人识别号："), QStringLiteral("lb_xnsrsbh")), 2, 0);
    grid->addWidget(ed_xnsrsbh, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sb_save);
    buttons->addWidget(sb_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    shell::EnterToNext(ed_ynsrsbh, ed_xnsrsbh);
    shell::WhenLeft(ed_ynsrsbh, [this] { oldIdLeft(); });
    shell::WhenLeft(ed_xnsrsbh, [this] { newIdLeft(); });
    // Editing the old id forgets the taxpayer that was found for it.
    connect(ed_ynsrsbh, &QLineEdit::textChanged, this, [this] { forgetConfirmedId(); });
    connect(sb_save, &QPushButton::clicked, this, [this] { save(); });
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);

    // Puts the save into its disabled starting state. It touches the name label and the save
    // button, so it has to come after both are created.
    reset();
}

void TForm_djgl_chnsrsbh::forgetConfirmedId()
{
    m_confirmedId.clear();
    lb_nsrmc->clear();
    sb_save->setEnabled(false);
}

void TForm_djgl_chnsrsbh::reset()
{
    ed_ynsrsbh->clear();
    ed_xnsrsbh->clear();
    // Clearing an edit that is already empty emits no textChanged, so the connected handler cannot
    // be relied on to do this.
    forgetConfirmedId();
}

void TForm_djgl_chnsrsbh::oldIdLeft()
{
    const QString id = ed_ynsrsbh->text().trimmed();
    if (id.isEmpty())
        return;
    // The save stays enabled through the look-up of an id it was enabled for, so that a click on
    // it, which leaves the edit, still lands.
    try {
        // An id that is not registered only keeps the save disabled.
        const std::optional<QString> name = shell::registeredTaxpayerName(m_context.db(), id);
        // The rights check runs only for a registered number, because || stops at a missing name.
        if (!name || !shell::check_czqx(m_context, this, id)) {
            forgetConfirmedId();
            return;
        }
        lb_nsrmc->setText(*name);
        // The trimmed form is kept: an entry of " 123 " is renumbered as "123".
        m_confirmedId = id;
        sb_save->setEnabled(true);
    } catch (const platform::DbError &error) {
        forgetConfirmedId();
        m_context.prompter().error(this, error.message());
    }
}

void TForm_djgl_chnsrsbh::newIdLeft()
{
    // A length other than 15 or 18 is worth a word but no refusal, as in the register entry,
    // which registers the window unit under its office code.
    if (!idLengthAcceptable(ed_xnsrsbh->text()))
        m_context.prompter().message(this, idLengthMessage(), platform::Prompter::Icon::Warning);
}

bool TForm_djgl_chnsrsbh::NewIdIsFree(const QString &newId)
{
    if (!taxpayerRegistered(m_context.db(), newId))
        return true;
    m_context.prompter().message(this, newIdTakenMessage(), platform::Prompter::Icon::Warning);
    return false;
}

void TForm_djgl_chnsrsbh::save()
{
    if (m_confirmedId.isEmpty())
        return;
    const QString newId = ed_xnsrsbh->text().trimmed();
    if (newId.isEmpty()) {
        m_context.prompter().message(this, newIdMissingMessage(), platform::Prompter::Icon::Warning);
        return;
    }
    try {
        // Tested before the transaction starts, so a number already taken gives its own warning
        // and not the failed-save text. NewIdIsFree lets DbError through, hence the handler here.
        if (!NewIdIsFree(newId))
            return;
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        return;
    }
    // The renumbering works on a copy, because the member is emptied by any change to the
    // old-number edit.
    const QString oldId = m_confirmedId;
    const bool saved = shell::SaveInTransaction(
        m_context.db(),
        {m_context.prompter(), this, QStringLiteral("数据保存成功！"), QStringLiteral("数据保存失败！")},
        [&] { renumberTaxpayer(m_context.db(), m_context.login().operateOffices, oldId, newId); });
    // After a failure both numbers and the confirmation stay, so the save can be repeated without
    // a new look-up.
    if (saved)
        reset();
}

} // namespace taxpayers
