/*
 * Runs the dialog that corrects either a project's budget or its final accounts, with m_kind
 * choosing the texts, the extra labels and the queries. Control passes from lookUpTaxpayer, which
 * confirms the taxpayer, to find, which loads the project, and on to save, which writes it. Two
 * members link these steps: m_confirmedTaxpayer must be set before a project is searched, and
 * m_project before anything is saved. The save button is enabled only while m_project holds a
 * value, so forgetProject and showProject change both together. A successful save ends in
 * initialise, which empties the form.
 */
#include "invoices/ProjectCorrectionDialog.h"

#include "invoices/CaptionedFields.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/SaveTransaction.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace invoices {

namespace {

using platform::Prompter;

QLabel *valueLabel(const QString &name)
{
    // The label starts without text, so the minimum width keeps its grid column from collapsing
    // until a project is shown.
    QLabel *l = shell::namedLabel(QString(), name);
    l->setMinimumWidth(140);
    return l;
}

QString outcomeText(ProjectCorrection kind, CorrectionOutcome outcome)
{
    // There is no default branch, so a compiler that checks enum switches can point here when an
    // outcome is added. Saved shares the general text with Failed because save asks for a text
    // after every outcome, including a good one.
    switch (outcome) {
    case CorrectionOutcome::NoOperateRight:
        return QStringLiteral("您没有该户的操作权限！");
    case CorrectionOutcome::WrongSettlement:
        return wrongSettlementText(kind);
    case CorrectionOutcome::BelowInvoiced:
        return belowInvoicedText(kind);
    case CorrectionOutcome::Saved:
    case CorrectionOutcome::Failed:
        break;
    }
    return QStringLiteral("数据保存失败！");
}

} // namespace

ProjectCorrectionDialog::ProjectCorrectionDialog(ProjectCorrection kind, shell::AppContext &context,
                                                 QWidget *parent)
    : QDialog(parent), m_kind(kind), m_context(context)
{
    const bool budget = kind == ProjectCorrection::Budget;
    setObjectName(budget ? QStringLiteral("Form_jzazys_xg") : QStringLiteral("Form_jzazjs_xg"));
    setWindowTitle(budget ? QStringLiteral("建筑安装预算数据修改") : QStringLiteral("修改建筑安装决算数据"));

    ed_qyid = shell::namedEdit(QStringLiteral("ed_qyid"));
    ed_dwmc = shell::namedEdit(QStringLiteral("ed_dwmc"));
    ed_dwmc->setReadOnly(true);
    ed_hth = shell::namedEdit(QStringLiteral("ed_hth"));
    // No more than the taxpayer id and the project code columns hold.
    ed_qyid->setMaxLength(20);
    ed_hth->setMaxLength(50);
    sb_find = shell::namedButton(QStringLiteral("查询"), QStringLiteral("sb_find"));
    auto *lookUp = new QGridLayout;
    addCaptionedFields(lookUp,
                       {{"微机编码:", "lb_qyidbt", ed_qyid},
                        {"单位名称:", "lb_dwmcbt", ed_dwmc},
                        {"项目编号：", "lb_hthbt", ed_hth}},
                       3);
    lookUp->addWidget(sb_find, 0, 6);

    lb_xmmc = valueLabel(QStringLiteral("lb_xmmc"));
    lb_jzmj = valueLabel(QStringLiteral("lb_jzmj"));
    lb_gcys = valueLabel(QStringLiteral("lb_gcys"));
    lb_kgrq = valueLabel(QStringLiteral("lb_kgrq"));
    lb_zt = valueLabel(QStringLiteral("lb_zt"));
    lb_kpje = valueLabel(QStringLiteral("lb_kpje"));
    lb_jsdw = valueLabel(QStringLiteral("lb_jsdw"));
    lb_jzgq = valueLabel(QStringLiteral("lb_jzgq"));
    lb_jgrq = valueLabel(QStringLiteral("lb_jgrq"));
    lb_fkdw = valueLabel(QStringLiteral("lb_fkdw"));
    lb_skdw = valueLabel(QStringLiteral("lb_skdw"));
    auto *group = new QGroupBox(QStringLiteral("建筑工程基本情况"));
    group->setObjectName(QStringLiteral("gb_gcqk"));
    auto *groupLayout = new QGridLayout(group);
    QList<CaptionedField> fields{
        {"项目名称:", "lb_xmmcbt", lb_xmmc}, {"建筑面积:", "lb_jzmjbt", lb_jzmj},
        {"工程预算:", "lb_gcysbt", lb_gcys}, {"开工日期:", "lb_kgrqbt", lb_kgrq},
        {"当前状态:", "lb_ztbt", lb_zt},     {"开票金额:", "lb_kpjebt", lb_kpje},
        {"建设单位:", "lb_jsdwbt", lb_jsdw}, {"建筑工期:", "lb_jzgqbt", lb_jzgq},
        {"竣工日期:", "lb_jgrqbt", lb_jgrq}, {"付款单位:", "lb_fkdwbt", lb_fkdw},
        {"收款单位:", "lb_skdwbt", lb_skdw},
    };
    if (!budget) {
        // These three labels stay null in the budget correction, so code that touches them has to
        // test m_kind first, as showProject does.
        lb_jsmj = valueLabel(QStringLiteral("lb_jsmj"));
        lb_jsje = valueLabel(QStringLiteral("lb_jsje"));
        lb_jsrq = valueLabel(QStringLiteral("lb_jsrq"));
        fields.append({{"决算面积:", "lb_jsmjbt", lb_jsmj},
                       {"决算金额:", "lb_jsjebt", lb_jsje},
                       {"决算日期:", "lb_jsrqbt", lb_jsrq}});
    }
    addCaptionedFields(groupLayout, fields, 3);
    // The cast is unchecked and relies on every entry of fields being a label made by valueLabel;
    // an edit put into this list would break it. The loop runs after the final-accounts labels
    // were appended, so initialise clears those too.
    for (const CaptionedField &f : std::as_const(fields))
        m_values.append(static_cast<QLabel *>(f.field));

    ed_jsje = shell::namedEdit(QStringLiteral("ed_jsje"));
    ed_jsmj = shell::namedEdit(QStringLiteral("ed_jsmj"));
    auto *figures = new QGridLayout;
    // Only captions and order differ between the two kinds: the budget puts the amount first, the
    // final accounts the area. In both, ed_jsje holds the amount and ed_jsmj the area, which save
    // and showProject rely on.
    if (budget) {
        addCaptionedFields(
            figures, {{"工程预算金额:", "lb_jsjebt2", ed_jsje}, {"工程预算面积:", "lb_jsmjbt2", ed_jsmj}}, 2);
    } else {
        addCaptionedFields(
            figures, {{"工程决算面积:", "lb_jsmjbt2", ed_jsmj}, {"工程决算金额:", "lb_jsjebt2", ed_jsje}}, 2);
    }

    sb_save = shell::namedButton(QStringLiteral("保存"), QStringLiteral("sb_save"));
    sb_close = shell::namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(sb_save);
    buttons->addWidget(sb_close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lookUp);
    layout->addWidget(group);
    layout->addLayout(figures);
    if (!budget) {
        auto *note = shell::namedLabel(
            QStringLiteral("〖注意:该工程决算前,请对预算内金额要全部开完,决算后,不能再对该项目进行修改.〗"),
            QStringLiteral("lb_note"));
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    layout->addLayout(buttons);

    shell::EnterToNext(ed_qyid, ed_hth);
    if (!budget) {
        // The final figures take only digits and the decimal point.
        shell::NumericKeyFilter(ed_jsmj, shell::NumericKeys::Decimal, ed_jsje);
        shell::NumericKeyFilter(ed_jsje, shell::NumericKeys::Decimal);
    }
    // Lets eventFilter see the moment the taxpayer field is left, which starts the lookup without
    // a button.
    ed_qyid->installEventFilter(this);

    // A changed taxpayer or project code makes the project found before void.
    connect(ed_qyid, &QLineEdit::textEdited, this, &ProjectCorrectionDialog::forgetTaxpayer);
    // textEdited reports typing by the user but not setText or clear. Code that changes these
    // fields itself must therefore drop the old state on its own, as initialise does by calling
    // forgetTaxpayer.
    connect(ed_hth, &QLineEdit::textEdited, this, &ProjectCorrectionDialog::forgetProject);
    connect(sb_find, &QPushButton::clicked, this, &ProjectCorrectionDialog::find);
    connect(sb_save, &QPushButton::clicked, this, &ProjectCorrectionDialog::save);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);

    // Comes last because it works on the edits, m_values and sb_save, which are null or empty
    // until the code above has run.
    initialise();
}

void ProjectCorrectionDialog::initialise()
{
    for (QLineEdit *e : {ed_qyid, ed_dwmc, ed_hth, ed_jsje, ed_jsmj})
        e->clear();
    for (QLabel *l : std::as_const(m_values))
        l->clear();
    forgetTaxpayer();
}

// Drops the project as well, since it was found under the taxpayer being forgotten. The reverse
// does not hold: a new project code keeps the confirmed taxpayer.
void ProjectCorrectionDialog::forgetTaxpayer()
{
    m_confirmedTaxpayer.clear();
    forgetProject();
}

// Withdraws only the possibility to save; the labels and edits keep their texts until the next
// find or initialise.
void ProjectCorrectionDialog::forgetProject()
{
    m_project.reset();
    sb_save->setEnabled(false);
}

bool ProjectCorrectionDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ed_qyid && shell::leftForAnotherControl(event))
        lookUpTaxpayer();
    // The event is passed on rather than consumed, so the field still handles its own loss of
    // focus after the lookup.
    return QDialog::eventFilter(watched, event);
}

// Confirms the id in the field in three steps: completion, right check, name query.
// m_confirmedTaxpayer is cleared before the checks and set only after all have passed, so an early
// return or a DbError leaves no taxpayer confirmed.
void ProjectCorrectionDialog::lookUpTaxpayer()
{
    shell::CompleteTaxpayerId(ed_qyid, shell::IdCompletion::PrefixBelow15, m_context);
    const QString id = ed_qyid->text().trimmed();
    // Leaving the field with the confirmed id unchanged keeps the project already found and
    // repeats no query. The empty test matters because an empty id would equal a cleared
    // m_confirmedTaxpayer and skip the branch that disables the find button.
    if (id == m_confirmedTaxpayer && !id.isEmpty())
        return;
    forgetTaxpayer();
    if (id.isEmpty()) {
        sb_find->setEnabled(false);
        return;
    }
    try {
        if (!shell::check_czqx(m_context, this, id)) {
            sb_find->setEnabled(false);
            return;
        }
        // An id without a registered name stays unconfirmed, and find then stops before it queries
        // any project.
        const std::optional<QString> name = taxpayerName(m_context.db(), id);
        if (!name)
            return;
        ed_dwmc->setText(*name);
        m_confirmedTaxpayer = platform::DbSession::keyText(id);
        sb_find->setEnabled(true);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

void ProjectCorrectionDialog::find()
{
    const QString code = ed_hth->text().trimmed();
    if (code.isEmpty())
        return;
    // "查询" works on the taxpayer its field names now, checked as leaving the field checks it.
    if (m_confirmedTaxpayer.isEmpty())
        lookUpTaxpayer();
    // Still empty after the lookup means the id was blank, refused, not registered or could not be
    // read, so there is no taxpayer to search under.
    if (m_confirmedTaxpayer.isEmpty())
        return;
    try {
        // The state is tested first so that a project in the wrong state, or one that does not
        // exist, gets a message. An empty result from the query after it, such as a missing
        // final-accounts record, ends without one.
        if (!hasRequiredSettlement(m_context.db(), m_kind, m_confirmedTaxpayer, code)) {
            m_context.prompter().message(this, wrongSettlementText(m_kind), Prompter::Icon::Warning);
            return;
        }
        const std::optional<CorrectedProject> found =
            findCorrectedProject(m_context.db(), m_kind, m_confirmedTaxpayer, code);
        if (!found)
            return;
        showProject(*found);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

void ProjectCorrectionDialog::showProject(const CorrectedProject &p)
{
    lb_xmmc->setText(p.name);
    lb_jzmj->setText(p.floorArea);
    lb_jsdw->setText(p.owner);
    lb_jzgq->setText(p.period);
    lb_fkdw->setText(p.payer);
    lb_kgrq->setText(p.startDate);
    lb_skdw->setText(p.payee);
    lb_kpje->setText(p.invoiced);
    lb_gcys->setText(p.budget);
    lb_jgrq->setText(p.completion);
    lb_zt->setText(p.state);
    // The old figures appear twice for the final accounts: here as a fixed reference and below as
    // the starting text of the edits.
    if (m_kind == ProjectCorrection::FinalAccounts) {
        lb_jsmj->setText(p.oldArea);
        lb_jsje->setText(p.oldAmount);
        lb_jsrq->setText(p.accountsDate);
    }
    // The edits take the figures in general number form, not the two-decimal label text. An area
    // of 1200.5 shows as 1200.50 in lb_jzmj for the budget but starts as 1200.5 in the edit.
    ed_jsmj->setText(p.oldArea);
    ed_jsje->setText(p.oldAmount);
    m_project = p;
    sb_save->setEnabled(true);
}

// Checks in order of cost: the typed numbers, then the invoiced amount, then the user's answer,
// and only then the transaction. A refusal at any stage leaves the form and m_project as they are,
// so the user can correct a figure and try again.
void ProjectCorrectionDialog::save()
{
    if (!m_project)
        return;
    Prompter &prompter = m_context.prompter();
    // Both texts are read once, so the strings that are checked here are the very ones that are
    // logged and written later.
    const QString newAmount = ed_jsje->text();
    const QString newArea = ed_jsmj->text();
    // A figure that is no number, or one its column cannot hold, stops the save with the
    // failure text and the reason before anything is asked or written.
    const shell::CheckedNumber amount = shell::checkTypedNumber(newAmount, amountField(m_kind));
    const shell::CheckedNumber area = shell::checkTypedNumber(newArea, areaField(m_kind));
    for (const shell::CheckedNumber *figure : {&amount, &area}) {
        if (!*figure) {
            shell::ShowFailure(prompter, this, QStringLiteral("数据保存失败！"), figure->reason);
            return;
        }
    }
    try {
        const std::optional<qint64> invoiced =
            invoicedCents(m_context.db(), m_project->key, m_project->taxpayerId);
        // Both sides count hundredths: with 1000.00 invoiced, a new amount of 999.99 gives 100000
        // > 99999 and is refused, while 1000.00 passes. A project that is gone yields no value and
        // passes here; the transaction then reports it as Failed. The same limit is tested again
        // there, because invoices may be added while the question is open.
        if (invoiced && *invoiced > amount.units) {
            prompter.message(this, belowInvoicedText(m_kind), Prompter::Icon::Warning);
            return;
        }
    } catch (const platform::DbError &error) {
        prompter.error(this, error.message());
        return;
    }
    if (prompter.question(this, QStringLiteral("您要保存所做的修改吗？")) != Prompter::Answer::Yes)
        return;

    CorrectionInput input;
    input.project = *m_project;
    input.unitName = ed_dwmc->text();
    input.newArea = newArea;
    input.newAmount = newAmount;
    input.operatorCode = m_context.login().currentOperatorCode;
    CorrectionOutcome outcome = CorrectionOutcome::Failed;
    // A refusal found inside the transaction is the failure's own text; an error shows the
    // failure text with its reason beneath.
    shell::SaveTexts texts{prompter, this, QStringLiteral("数据保存成功！"), outcomeText(m_kind, outcome)};
    const bool saved = shell::SaveInTransactionOnReply(m_context.db(), texts, [&] {
        outcome = saveProjectCorrection(m_context.db(), m_kind, input, m_context.login().operateOffices,
                                        QDateTime::currentDateTime());
        // The lambda holds texts by reference, so the text set here replaces the general one given
        // above before the failure is shown.
        texts.failure = outcomeText(m_kind, outcome);
        return outcome == CorrectionOutcome::Saved;
    });
    if (!saved)
        return;
    initialise();
}

} // namespace invoices
