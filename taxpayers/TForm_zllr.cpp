/*
 * Enters the register data of a taxpayer under an id that must be looked up first. find() passes
 * the id to the shared field group, which does the look-up, and on success remembers the id and
 * enables saving; save() sends the field texts with that remembered id. Editing the id field
 * withdraws the confirmation, and a successful save clears the form for the next entry.
 */
#include "taxpayers/TForm_zllr.h"

#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "taxpayers/TaxpayerRegistration.h"

#include <QEvent>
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

TForm_zllr::TForm_zllr(shell::AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_zllr"));
    setWindowTitle(QStringLiteral("开票人资料录入"));

    m_qyid = namedEdit(QStringLiteral("ed_qyid"), "dy_kpdw", "qy_id");
    m_find = namedButton(QStringLiteral("查找"), QStringLiteral("sb_find"));
    m_save = namedButton(QStringLiteral("保存"), QStringLiteral("sb_save"));
    m_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));

    auto *grid = new QGridLayout;
    grid->addWidget(namedLabel(QStringLiteral("纳税人识别号："), QStringLiteral("lb_qyid")), 0, 0);
    grid->addWidget(m_qyid, 0, 1, 1, 2);
    grid->addWidget(m_find, 0, 3);
    // The id takes row 0, so the shared fields start at row 1. The list names the fields this
    // dialog shows.
    m_fields.addTo(grid, 1,
                   {TaxpayerInfoFields::Qymc, TaxpayerInfoFields::Frdb, TaxpayerInfoFields::Yyzhh,
                    TaxpayerInfoFields::Swdjh, TaxpayerInfoFields::Lxdh, TaxpayerInfoFields::Sjh,
                    TaxpayerInfoFields::Zy, TaxpayerInfoFields::Fy, TaxpayerInfoFields::Dz,
                    TaxpayerInfoFields::Zclx, TaxpayerInfoFields::Hymx, TaxpayerInfoFields::Swjg,
                    TaxpayerInfoFields::Swlxr});

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    shell::EnterToNext(m_qyid, m_find);
    // A length other than 15 or 18 is worth a word but no refusal: the window unit is filed under
    // its office code. The look-up button answers for the id itself.
    shell::WhenLeft(m_qyid,
                    [this] {
                        // Only a message results: a 17-character id is warned about, but it stays
                        // in the field and can still be looked up.
                        if (!idLengthAcceptable(m_qyid->text()))
                            m_context.prompter().message(this, idLengthMessage(),
                                                         platform::Prompter::Icon::Warning);
                    },
                    {m_find});
    // Editing the id forgets the id that the look-up confirmed.
    connect(m_qyid, &QLineEdit::textChanged, this, [this] { forgetConfirmedId(); });
    connect(m_find, &QPushButton::clicked, this, [this] { find(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);

    // Leaves the form empty with Save disabled until find() succeeds.
    clearAll();
}

void TForm_zllr::forgetConfirmedId()
{
    // Both change together, so that Save is not on offer without a confirmed id.
    m_confirmedId.clear();
    m_save->setEnabled(false);
}

void TForm_zllr::clearAll()
{
    m_qyid->clear();
    m_fields.clear();
    // Called directly because clearing an already empty id field emits no textChanged.
    forgetConfirmedId();
}

void TForm_zllr::find()
{
    const QString id = m_qyid->text().trimmed();
    try {
        // A failed look-up leaves m_confirmedId as it was. It is then empty or confirmed for the
        // text still in the field, because an edit would have cleared it.
        if (!m_fields.lookUp(m_context, this, registerEntryChannel(), id))
            return;
        m_confirmedId = id;
        m_save->setEnabled(true);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

void TForm_zllr::save()
{
    // Uses the remembered id rather than the text of the id field.
    const Outcome outcome = saveRegisterEntry(m_context.db(), m_confirmedId, m_fields.texts());
    if (!outcome.message.isEmpty()) {
        m_context.prompter().message(this, outcome.message,
                                     outcome.ok ? platform::Prompter::Icon::Information
                                                : platform::Prompter::Icon::Warning);
    }
    // After a refusal the typed data and the confirmed id stay, so the operator can correct the
    // entry and save again.
    if (outcome.ok)
        clearAll();
}

} // namespace taxpayers
