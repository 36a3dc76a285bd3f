/*
 * Corrects one field of a sales agreement at a time. find() loads the agreement into the inherited
 * panel, chooseField() unlocks the edit that belongs to the combo's choice, and save() checks,
 * confirms and writes that edit's text with a log entry in one transaction. The combo's index
 * doubles as the AgreementField value and so ties caption, edit and stored field together. Saving
 * needs both an agreement and a chosen field, and a successful save resets the two.
 */
#include "realestate/TForm_xxbdc_xght.h"

#include "platform/Prompter.h"
#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "shell/SaveTransaction.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace realestate {

TForm_xxbdc_xght::TForm_xxbdc_xght(shell::AppContext &context, QWidget *parent)
    : AgreementCorrectionDialog(context, parent)
{
    setObjectName(QStringLiteral("Form_xxbdc_xght"));
    setWindowTitle(QStringLiteral("修改房地产合同信息"));
    cbb_option = new QComboBox;
    cbb_option->setObjectName(QStringLiteral("cbb_option"));
    // The index is later cast back to AgreementField, so the enumerators have to run without gaps
    // from 0 to kAgreementFieldCount - 1.
    for (int i = 0; i < kAgreementFieldCount; ++i)
        cbb_option->addItem(fieldCaption(static_cast<AgreementField>(i)));
    // A combo box selects its first item by itself when it is filled; -1 makes the operator
    // choose. It is set before the signal is connected, so chooseField() does not run yet.
    cbb_option->setCurrentIndex(-1);
    auto *option = new QHBoxLayout;
    option->addWidget(shell::namedLabel(QStringLiteral("选择修改项:"), QStringLiteral("lb_option")));
    option->addWidget(cbb_option);
    option->addWidget(
        shell::namedLabel(QStringLiteral("『提示:您一次只能对一项内容进行修改』"), QStringLiteral("lb_ts")));
    option->addStretch(1);
    option->addWidget(sb_save);
    option->addWidget(sb_close);
    m_layout->addLayout(option);

    connect(sb_find, &QPushButton::clicked, this, &TForm_xxbdc_xght::find);
    connect(cbb_option, &QComboBox::currentIndexChanged, this, &TForm_xxbdc_xght::chooseField);
    connect(sb_save, &QPushButton::clicked, this, &TForm_xxbdc_xght::save);
    sb_save->setEnabled(false);
}

// Maps a field to the panel edit that shows it. The callers use the result without a null test, so
// a new enumerator needs a case here. Having no default lets the compiler warn about a missing
// one.
QLineEdit *TForm_xxbdc_xght::editOf(AgreementField field) const
{
    switch (field) {
    case AgreementField::BuyerName:
        return ed_gfrmc;
    case AgreementField::IdNumber:
        return ed_sfzh;
    case AgreementField::FloorArea:
        return ed_jzmj;
    case AgreementField::UnitPrice:
        return ed_dj;
    case AgreementField::TotalPrice:
        return ed_fcje;
    case AgreementField::Received:
        return ed_ysje;
    case AgreementField::Address:
        return ed_fcdz;
    }
    return nullptr;
}

// Saving needs both halves, and either can change first, so chooseField() calls this as well after
// a new choice.
void TForm_xxbdc_xght::agreementChanged()
{
    sb_save->setEnabled(m_agreement.has_value() && cbb_option->currentIndex() >= 0);
}

void TForm_xxbdc_xght::find()
{
    if (findAgreementRow())
        return;
    // No such agreement: the search starts again.
    forgetDeveloper();
    ed_qyid->clear();
    ed_dwmc->clear();
    ed_hth->clear();
    ts_fp->setText(QStringLiteral("该协议无填用发票"));
}

void TForm_xxbdc_xght::chooseField(int index)
{
    // Every edit of the panel is locked before one is unlocked, so a change typed into a field can
    // be saved only while that field is the chosen one.
    for (QLineEdit *e : std::as_const(m_panel))
        setWritable(e, false);
    // An index of -1, as set after a successful save, leaves the whole panel locked.
    if (index >= 0)
        setWritable(editOf(static_cast<AgreementField>(index)), true);
    agreementChanged();
}

void TForm_xxbdc_xght::save()
{
    const int index = cbb_option->currentIndex();
    if (!m_agreement || index < 0)
        return;
    platform::Prompter &prompter = m_context.prompter();
    const AgreementField field = static_cast<AgreementField>(index);
    // The new value is typed into the panel's own edit, over the one that was found, so there is
    // no separate input field.
    const QString typed = editOf(field)->text();
    const shell::SaveTexts texts{prompter, this, QStringLiteral("数据修改成功!"),
                                 QStringLiteral("数据修改失败!")};
    // A figure its column cannot hold is refused before anything is written.
    if (isNumericField(field)) {
        const shell::CheckedNumber checked = shell::checkTypedNumber(typed, numberField(field));
        if (!checked) {
            shell::ShowFailure(texts.prompter, texts.parent, texts.failure, checked.reason);
            return;
        }
    }
    if (prompter.question(this, QStringLiteral("您真的要修改这项数据吗?"),
                          platform::Prompter::Icon::Information) != platform::Prompter::Answer::Yes)
        return;
    const FoundAgreement found = *m_agreement;
    const CorrectionLog log = correctionLog();
    const bool saved = shell::SaveInTransaction(m_context.db(), texts, [&] {
        const CorrectionOutcome outcome =
            saveFieldCorrection(m_context.db(), found, field, typed, log, m_context.login().operateOffices);
        // The exception turns a refusal into a failed save, so SaveInTransaction returns false and
        // the panel keeps the typed value.
        if (outcome != CorrectionOutcome::Saved)
            throw std::runtime_error(refusalText(outcome).toStdString());
    });
    if (!saved)
        return;
    // The operator finds the agreement again for a further change.
    clearAgreementPanel();
    m_agreement.reset();
    // This emits currentIndexChanged, so chooseField() locks the edits again. m_agreement is
    // already reset by then, and agreementChanged() therefore finds nothing to save.
    cbb_option->setCurrentIndex(-1);
    sb_find->setEnabled(true);
    sb_save->setEnabled(false);
}

} // namespace realestate
