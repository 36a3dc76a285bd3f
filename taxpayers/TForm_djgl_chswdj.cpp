/*
 * Replaces the registration data of a registered unit with what an outside channel delivers for
 * the same id. find() works in two stages: it reads the unit's present register row into the
 * labels of the upper group, then has m_fields fetch the new values into the lower group. Only
 * when both stages succeed does it store the id in m_confirmedId and enable the save. save() hands
 * that id and the field texts to saveRegistrationChange, and a success empties the window.
 * Changing the id drops the confirmation, so values fetched for one unit cannot be saved under
 * another.
 */
#include "taxpayers/TForm_djgl_chswdj.h"

#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "taxpayers/TaxpayerRegistration.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace taxpayers {

using shell::namedButton;
using shell::namedEdit;
using shell::namedLabel;

TForm_djgl_chswdj::TForm_djgl_chswdj(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_djgl_chswdj"));
    setWindowTitle(QStringLiteral("变更税务登记信息"));

    m_qyid = namedEdit(QStringLiteral("ed_qyid"), "dy_kpdw", "qy_id");
    m_find = namedButton(QStringLiteral("查找"), QStringLiteral("sb_find"));
    auto *top = new QHBoxLayout;
    top->addWidget(namedLabel(QStringLiteral("纳税人识别号："), QStringLiteral("lb_qyid")));
    top->addWidget(m_qyid);
    top->addWidget(m_find);

    m_nsrmc = namedLabel(QString(), QStringLiteral("lb_nsrmc"));
    m_swdjhOld = namedLabel(QString(), QStringLiteral("lb_swdjh"));
    m_fr = namedLabel(QString(), QStringLiteral("lb_fr"));
    auto *old = new QGroupBox(QStringLiteral("原税务登记信息"));
    old->setObjectName(QStringLiteral("gb_yxx"));
    auto *oldLayout = new QGridLayout(old);
    oldLayout->addWidget(namedLabel(QStringLiteral("纳税人名称："), QStringLiteral("lb_nsrmc_t")), 0, 0);
    oldLayout->addWidget(m_nsrmc, 0, 1);
    oldLayout->addWidget(namedLabel(QStringLiteral("税务登记号："), QStringLiteral("lb_swdjh_t")), 1, 0);
    oldLayout->addWidget(m_swdjhOld, 1, 1);
    oldLayout->addWidget(namedLabel(QStringLiteral("法人："), QStringLiteral("lb_fr_t")), 2, 0);
    oldLayout->addWidget(m_fr, 2, 1);

    auto *changed = new QGroupBox(QStringLiteral("变更后登记信息"));
    changed->setObjectName(QStringLiteral("gb_bghxx"));
    auto *changedLayout = new QGridLayout(changed);
    m_fields.addTo(changedLayout, 0,
                   {TaxpayerInfoFields::Qymc, TaxpayerInfoFields::Frdb, TaxpayerInfoFields::Yyzhh,
                    TaxpayerInfoFields::Swdjh, TaxpayerInfoFields::Lxdh, TaxpayerInfoFields::Zy,
                    TaxpayerInfoFields::Fy, TaxpayerInfoFields::Sjh, TaxpayerInfoFields::Dz,
                    TaxpayerInfoFields::Zclx, TaxpayerInfoFields::Hymx, TaxpayerInfoFields::Swjg,
                    TaxpayerInfoFields::Swlxr});
    // The changed data come from the service bus only: read-only on a grey background.
    for (QLineEdit *edit : m_fields.edits()) {
        // Read-only and not disabled: the text can still be selected and copied, and it is still
        // what save() collects through m_fields.texts().
        edit->setReadOnly(true);
        // This is a copy of the palette, so the new colour shows only once setPalette hands it
        // back. Base is the role a line edit paints its background with.
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        edit->setPalette(palette);
    }

    m_save = namedButton(QStringLiteral("保存"), QStringLiteral("sb_save"));
    m_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(old);
    layout->addWidget(changed);
    layout->addLayout(buttons);

    // textChanged also fires when the program changes the text, so clearAll() emptying a filled id
    // comes through here as well.
    connect(m_qyid, &QLineEdit::textChanged, this, [this] { forgetConfirmedId(); });
    connect(m_find, &QPushButton::clicked, this, [this] { find(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);

    // Runs last because it needs the labels, the fields and the save button to exist.
    clearAll();
}

// Only the right to save is withdrawn. The labels and fields keep what they show while the
// operator edits the id, until the next look-up or clearAll() changes them.
void TForm_djgl_chswdj::forgetConfirmedId()
{
    m_confirmedId.clear();
    m_save->setEnabled(false);
}

void TForm_djgl_chswdj::clearAll()
{
    for (QLabel *label : {m_nsrmc, m_swdjhOld, m_fr})
        label->clear();
    m_qyid->clear();
    m_fields.clear();
    // Called directly because an id edit that is already empty, as at construction, emits no
    // textChanged when cleared.
    forgetConfirmedId();
}

void TForm_djgl_chswdj::find()
{
    if (m_qyid->text().isEmpty())
        return;
    const QString id = m_qyid->text().trimmed();
    // A look-up that does not succeed leaves nothing to save, even the values of a unit before.
    forgetConfirmedId();
    // One handler serves both stages. The id is confirmed at the very end, so an error thrown
    // anywhere before leaves the save disabled.
    try {
        RegisteredTaxpayer row;
        const Outcome found =
            findRegisteredTaxpayer(m_context.db(), m_context.login().operateOffices, id, &row);
        if (!found.ok) {
            m_context.prompter().message(this, found.message, platform::Prompter::Icon::Warning);
            return;
        }
        // Shown before the second stage, so the present register data stay visible even when no
        // new data can be fetched.
        m_nsrmc->setText(row.dwmc);
        m_swdjhOld->setText(row.swdjzh);
        m_fr->setText(row.frdb);

        if (!m_fields.lookUp(m_context, this, registrationChangeChannel(), id))
            return;
        // Stores the id both stages were run with, in its trimmed form, and not the text of the
        // edit.
        m_confirmedId = id;
        m_save->setEnabled(true);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

void TForm_djgl_chswdj::save()
{
    // There is no test for an empty id here; the method relies on the button being enabled only
    // while an id is confirmed.
    const Outcome outcome = saveRegistrationChange(m_context.db(), m_context.login().operateOffices,
                                                   m_confirmedId, m_fields.texts());
    m_context.prompter().message(this, outcome.message,
                                 outcome.ok ? platform::Prompter::Icon::Information
                                            : platform::Prompter::Icon::Warning);
    // A refused save keeps the id and the fetched values, so it can be tried again without another
    // look-up.
    if (outcome.ok)
        clearAll();
}

} // namespace taxpayers
