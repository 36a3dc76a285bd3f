/*
 * Sets a new total price for one sales agreement. find() loads the agreement into the panel
 * inherited from AgreementCorrectionDialog, and leaving the new total's edit shows the unit price
 * that follows from it and the floor area. save() checks the typed total, compares it with the
 * amount already received, asks for confirmation and then writes the change with its log in one
 * transaction. m_agreement links the steps: save() refuses to work until a search has set it.
 */
#include "realestate/TForm_xxbdc_tzje.h"

#include "platform/Prompter.h"
#include "shell/AppContext.h"
#include "shell/CommonRoutines.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/SaveTransaction.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <stdexcept>

namespace realestate {

TForm_xxbdc_tzje::TForm_xxbdc_tzje(shell::AppContext &context, QWidget *parent)
    : AgreementCorrectionDialog(context, parent)
{
    setObjectName(QStringLiteral("Form_xxbdc_tzje"));
    setWindowTitle(QStringLiteral("销售不动产业调整房产总金额"));
    ed_tzfj = shell::namedEdit(QStringLiteral("ed_tzfj"));
    ed_tzfj->setMaxLength(18);
    ed_tzdj = shell::namedEdit(QStringLiteral("ed_tzdj"));
    // The unit price is a result of the total and the area, so it is shown here but cannot be
    // typed.
    ed_tzdj->setReadOnly(true);
    auto *adjust = new QHBoxLayout;
    adjust->addWidget(shell::namedLabel(QStringLiteral("调整房价："), QStringLiteral("lb_tzfj")));
    adjust->addWidget(ed_tzfj);
    adjust->addWidget(shell::namedLabel(QStringLiteral("单价："), QStringLiteral("lb_tzdj")));
    adjust->addWidget(ed_tzdj);
    adjust->addStretch(1);
    adjust->addWidget(sb_save);
    adjust->addWidget(sb_close);
    m_layout->addLayout(adjust);
    m_layout->addWidget(
        shell::namedLabel(QStringLiteral("『提示:您仅能对房产总价修改，修改后面积不变，单价自动调整』"),
                          QStringLiteral("lb_ts")));

    shell::NumericKeyFilter(ed_tzfj, shell::NumericKeys::DecimalLf, ed_tzdj);
    shell::WhenLeft(ed_tzfj, [this] { deriveUnitPrice(); });
    connect(sb_find, &QPushButton::clicked, this, &TForm_xxbdc_tzje::find);
    connect(sb_save, &QPushButton::clicked, this, &TForm_xxbdc_tzje::save);
    // The button is usable from the start, which is why save() itself has to turn down a call
    // without an agreement.
    sb_save->setEnabled(true);
}

void TForm_xxbdc_tzje::find()
{
    // A total typed for the previous agreement must not be carried over to the next one.
    ed_tzfj->clear();
    ed_tzdj->clear();
    if (findAgreementRow())
        return;
    // No such agreement: the panel's start state, and "查询" waits until the developer's field is
    // left again, which checks the developer anew.
    clearAgreementPanel();
    forgetDeveloper();
    sb_save->setEnabled(true);
}

// The unit price is written only if the total and the area both read as numbers and a price can be
// derived from them; otherwise the edit is not touched.
void TForm_xxbdc_tzje::deriveUnitPrice()
{
    const std::optional<double> total = typedNumber(ed_tzfj->text());
    const std::optional<double> area = typedNumber(ed_jzmj->text());
    if (!total || !area)
        return;
    const std::optional<double> price = derivedUnitPrice(*total, *area);
    if (price)
        ed_tzdj->setText(shell::generalNumber(*price));
}

void TForm_xxbdc_tzje::save()
{
    platform::Prompter &prompter = m_context.prompter();
    const shell::SaveTexts texts{prompter, this, QStringLiteral("数据修改成功!"),
                                 QStringLiteral("数据修改失败!")};
    if (!m_agreement) {
        shell::ShowFailure(texts.prompter, texts.parent, texts.failure,
                           QStringLiteral("请先查询要修改的协议！"));
        return;
    }
    // The figures are checked before anything is written.
    const QString typed = ed_tzfj->text();
    const shell::CheckedNumber total = shell::checkTypedNumber(typed, newTotalField());
    if (!total) {
        shell::ShowFailure(texts.prompter, texts.parent, texts.failure, total.reason);
        return;
    }
    const std::optional<double> received = typedNumber(ed_ysje->text());
    // Both amounts are compared as whole cents, which avoids rounding trouble with fractions.
    // Equality is refused too: with 100000.00 received, a new total of 100000.00 is turned down
    // and 100000.01 passes.
    if (received && shell::toCents(*received) >= total.units) {
        prompter.message(this, QStringLiteral("调整后的房价要大于已收金额！"),
                         platform::Prompter::Icon::Warning);
        return;
    }
    // Brings the unit price on screen into line with the typed total before the operator is asked
    // to confirm. The save itself is given the typed total, not this price.
    deriveUnitPrice();
    if (prompter.question(this, QStringLiteral("您真的要修改这项数据吗?"),
                          platform::Prompter::Icon::Information) != platform::Prompter::Answer::Yes)
        return;
    const FoundAgreement found = *m_agreement;
    const CorrectionLog log = correctionLog();
    const bool saved = shell::SaveInTransaction(m_context.db(), texts, [&] {
        const CorrectionOutcome outcome =
            saveTotalPrice(m_context.db(), found, typed, log, m_context.login().operateOffices);
        // A refused outcome is not an exception by itself. Throwing one makes SaveInTransaction
        // treat the refusal as a failed save, with the refusal's text as the reason.
        if (outcome != CorrectionOutcome::Saved)
            throw std::runtime_error(refusalText(outcome).toStdString());
    });
    // After a failure the typed total stays in its edit, so it can be corrected and saved again.
    if (!saved)
        return;
    // The panel shows the agreement as it now stands.
    ed_tzfj->clear();
    ed_tzdj->clear();
    findAgreementRow();
    sb_find->setEnabled(true);
    sb_save->setEnabled(true);
}

} // namespace realestate
