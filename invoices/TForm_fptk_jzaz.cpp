#include "invoices/TForm_fptk_jzaz.h"

#include "invoices/InvoiceStock.h"
#include "invoices/TForm_fptk_jzaz_design.h"
#include "invoices/TForm_fptk_jzazxmcx.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/SaveTransaction.h"
#include "shell/TConvertUpperCase.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextDocument>

namespace invoices {

void TForm_fptk_jzaz::InitIssueWindow()
{
    for (QLabel *l : {lb_fpmc, lb_fpdm, lb_fphm, lb_kprq})
        l->clear();
    clearForm();
    loadStockAndPermission();
    sb_print->setEnabled(false);
}

void TForm_fptk_jzaz::clearForm()
{
    m_initialising = true;
    lb_kpdw->clear();
    lb_swdjzh->clear();
    // Every field of the form starts empty: taxpayer, project, items, amounts, payer and bank.
    // A field already empty is left alone, so that only what changes is painted again.
    for (QLineEdit *e : findChildren<QLineEdit *>()) {
        if (!e->text().isEmpty())
            e->clear();
    }
    if (!me_bz->document()->isEmpty())
        me_bz->clear();
    for (QLineEdit *e : {ed_xmmc, ed_jzmj, ed_gcys, ed_xmjl, ed_jgrq, ed_dxje, ed_xxje})
        e->setReadOnly(true);
    m_payee.reset();
    forgetProject();
    m_initialising = false;
}

void TForm_fptk_jzaz::loadStockAndPermission()
{
    const QString unit = m_context.login().currentOperatorUnit;
    const QDate today = QDate::currentDate();
    m_stockAvailable = false;
    IssuePermission permission;
    try {
        const std::optional<StockRoll> roll =
            currentStockRoll(m_context.db(), unit, kConstructionInvoiceKind);
        m_stockAvailable = roll.has_value();
        lb_fpdm->setText(roll ? roll->invoiceCode : QString());
        lb_fphm->setText(roll ? roll->currentNumber : QString());
        ed_xmbm->setReadOnly(!m_stockAvailable);
        if (!m_stockAvailable)
            m_context.prompter().message(this, QStringLiteral("您的发票已用完，请领入新票！"));
        lb_fpmc->setText(invoiceKindName(m_context.db(), kConstructionInvoiceKind));
        lb_kprq->setText(today.toString(QStringLiteral("yyyy.MM.dd")));
        permission = loadIssuePermission(m_context.db(), unit, kConstructionInvoiceKind, today);
    } catch (const platform::DbError &e) {
        lb_fpdm->clear();
        lb_fphm->clear();
        m_context.prompter().error(this, e.message());
    }
    showPermission(permission);
}

void TForm_fptk_jzaz::showPermission(const IssuePermission &permission)
{
    const QDate today = QDate::currentDate();
    m_permission = permission;
    lb_ts->setText(m_permission.describe(today));
    const QString colour = m_permission.isValid(today) ? QStringLiteral("color: rgb(0,128,0)")
                                                       : QStringLiteral("color: rgb(255,0,0)");
    // A new style sheet polishes the label anew; the colour seldom changes.
    if (lb_ts->styleSheet() != colour)
        lb_ts->setStyleSheet(colour);
    updateSaveEnabled();
}

// After a save the form starts over on what the save left behind: the number the roll moved
// on to and the permission read under its lock, both within the committed transaction. The
// stock is read again only when the save used the roll up, to offer the next roll.
void TForm_fptk_jzaz::startOver(const IssueResult &saved)
{
    clearForm();
    if (saved.nextNumber.isEmpty()) {
        loadStockAndPermission();
        return;
    }
    lb_fphm->setText(saved.nextNumber);
    lb_kprq->setText(QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")));
    showPermission(saved.permission);
}

// After a save that another console overtook (the number issued, the permission changed, the
// budget spent): what was typed stays; the number, the stock, the permission and the project's
// remainder are read again, so the operator can check them and save again.
void TForm_fptk_jzaz::refreshAfterRefusedSave()
{
    loadStockAndPermission();
    refreshRemainder();
}

void TForm_fptk_jzaz::refreshRemainder()
{
    if (!m_payee || !m_project)
        return;
    try {
        const std::optional<Project> project =
            invoices::lookUpProject(m_context.db(), m_payee->taxpayerId, m_project->code);
        m_remainder->setText(project ? project->remainderText() : QString());
    } catch (const platform::DbError &e) {
        m_context.prompter().error(this, e.message());
    }
}

void TForm_fptk_jzaz::updateSaveEnabled()
{
    // Both gates of the initialisation, and a taxpayer and project the look-ups confirmed.
    sb_save->setEnabled(m_stockAvailable && m_permission.isValid(QDate::currentDate()) &&
                        m_payee.has_value() && m_project.has_value());
}

bool TForm_fptk_jzaz::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
        if (watched == ed_xmbm)
            m_hint->setText(QStringLiteral("提示：双击单元格，可查询项目编码！"));
        else if (watched == ed_xmmc || watched == ed_gcys || watched == m_topPanel)
            m_hint->clear();
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == ed_xmbm && !ed_xmbm->isReadOnly()) {
            openProjectPicker();
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

bool TForm_fptk_jzaz::leave(QObject *edit, bool saving)
{
    if (edit == ed_qyid) {
        lookUpTaxpayer(false);
    } else if (edit == ed_xmbm) {
        lookUpProject();
    } else if (edit == ed_glfy) {
        return RecalcTotal(saving);
    } else {
        for (int i = 0; i < 3; ++i) {
            if (edit == ed_sl[size_t(i)] || edit == ed_dj[size_t(i)])
                return leaveItemNumber(i, saving);
            if (edit == ed_je[size_t(i)])
                return RecalcTotal(saving);
        }
    }
    return true;
}

void TForm_fptk_jzaz::lookUpTaxpayer(bool fromButton)
{
    shell::CompleteTaxpayerId(ed_qyid, shell::IdCompletion::FixedKeep8, m_context);
    const QString id = ed_qyid->text();
    if (id.isEmpty())
        return;
    QString error;
    try {
        m_payee = lookUpPayee(m_context.db(), id, m_context.login().queryOffices);
    } catch (const platform::DbError &e) {
        m_payee.reset();
        error = e.message();
    }
    lb_kpdw->setText(m_payee ? m_payee->name : QString());
    lb_swdjzh->setText(m_payee ? m_payee->regNo : QString());
    if (!m_payee)
        forgetProject();
    updateSaveEnabled();
    // A database error is reported as such, not as a taxpayer that does not exist.
    if (!error.isEmpty())
        m_context.prompter().error(this, error);
    else if (!m_payee)
        m_context.prompter().message(this, fromButton ? kPayeeNotFound + QLatin1Char('!') : kPayeeNotFound);
}

void TForm_fptk_jzaz::forgetProject()
{
    m_project.reset();
    m_remainder->clear();
    updateSaveEnabled();
}

void TForm_fptk_jzaz::showProject(const std::optional<Project> &project)
{
    // The fields the project fills in; all emptied when no project was found.
    const Project p = project.value_or(Project());
    const std::pair<QLineEdit *, QString> fields[] = {
        {ed_xmmc, p.name},
        {ed_jzmj, p.floorArea},
        {ed_gcys, p.budget},
        {ed_xmjl, p.manager},
        {ed_jgrq, p.completion.toString(QStringLiteral("yyyy.MM.dd"))},
        {ed_gclb, p.category},
        {ed_cjdw, p.contractor},
        {ed_fkdw, p.owner}};
    for (const auto &[edit, text] : fields)
        edit->setText(text);
    m_remainder->setText(project ? p.remainderText() : QString());
    m_project = project;
    updateSaveEnabled();
}

void TForm_fptk_jzaz::lookUpProject()
{
    if (ed_xmbm->text().isEmpty())
        return;
    // The project must belong to the confirmed taxpayer: without one there is nothing to look
    // in, and the operator is asked for the taxpayer rather than told the project is missing.
    if (!m_payee) {
        showProject(std::nullopt);
        m_context.prompter().message(this, QStringLiteral("请先输入微机编码，找到开票单位！"),
                                     platform::Prompter::Icon::Warning);
        return;
    }
    std::optional<Project> project;
    try {
        project = invoices::lookUpProject(m_context.db(), m_payee->taxpayerId, ed_xmbm->text());
    } catch (const platform::DbError &e) {
        showProject(std::nullopt);
        m_context.prompter().error(this, e.message());
        return;
    }
    showProject(project);
    if (!project)
        m_context.prompter().message(this, kProjectNotFound);
}

bool TForm_fptk_jzaz::leaveItemNumber(int item, bool saving)
{
    const ItemAmount amount = itemAmount(ed_sl[size_t(item)]->text(), ed_dj[size_t(item)]->text());
    if (!amount.error.isEmpty()) {
        refuseFigures(amount.error, saving);
        return false;
    }
    if (!amount.amount)
        return true;
    ed_je[size_t(item)]->setText(*amount.amount);
    return RecalcTotal(saving);
}

void TForm_fptk_jzaz::refuseFigures(const QString &error, bool saving)
{
    if (saving)
        shell::ShowFailure(m_context.prompter(), this, kIssueFailed, error,
                           platform::Prompter::Icon::Warning);
    else
        m_context.prompter().error(this, error);
    // The total on screen no longer stands for the figures typed.
    clearTotal();
}

void TForm_fptk_jzaz::clearTotal()
{
    ed_xxje->clear();
    ed_dxje->clear();
}

std::array<IssueItem, 3> TForm_fptk_jzaz::typedItems() const
{
    std::array<IssueItem, 3> items;
    for (size_t i = 0; i < 3; ++i)
        items[i] = {ed_xm[i]->text(), ed_dw[i]->text(), ed_sl[i]->text(), ed_dj[i]->text(), ed_je[i]->text()};
    return items;
}

bool TForm_fptk_jzaz::RecalcTotal(bool saving)
{
    QList<QLineEdit *> fields{ed_je[0], ed_je[1], ed_je[2], ed_glfy};
    QStringList texts;
    for (QLineEdit *e : fields)
        texts << e->text();
    // No total while a quantity or unit price is no number: the amount beside it is stale.
    QString error = itemFiguresError(typedItems());
    const Total total = recalcTotal(texts);
    if (error.isEmpty())
        error = total.error;
    if (!error.isEmpty()) {
        refuseFigures(error, saving);
        return false;
    }
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i)->text() != total.amounts.at(i))
            fields.at(i)->setText(total.amounts.at(i));
    }
    ed_xxje->setText(total.figures);
    if (total.cents > 0) {
        cuc_1->setValue(double(total.cents) / 100.0);
        ed_dxje->setText(cuc_1->UpperCase());
    } else {
        ed_dxje->clear();
    }
    return true;
}

void TForm_fptk_jzaz::openProjectPicker()
{
    TForm_fptk_jzazxmcx picker(m_context, ed_qyid->text(), ed_xmbm, this);
    picker.exec();
}

IssueRequest TForm_fptk_jzaz::issueRequest() const
{
    IssueRequest r;
    r.windowUnit = m_context.login().currentOperatorUnit;
    r.operatorCode = m_context.login().currentOperatorCode;
    r.counterKey = printCounterKey(m_context.settings());
    r.today = QDate::currentDate();
    if (m_payee)
        r.payee = *m_payee;
    if (m_project) {
        r.projectKey = m_project->key;
        r.projectCode = m_project->code;
    }
    r.projectName = ed_xmmc->text();
    r.floorArea = ed_jzmj->text();
    r.completion = ed_jgrq->text();
    r.category = ed_gclb->text();
    r.contractor = ed_cjdw->text();
    r.payer = ed_fkdw->text();
    r.settlement = ed_jsfs->text();
    r.bank = ed_khyh->text();
    r.account = ed_yhzh->text();
    r.remark = me_bz->toPlainText();
    r.items = typedItems();
    r.fee = ed_glfy->text();
    r.invoiceCode = lb_fpdm->text();
    r.invoiceNumber = lb_fphm->text();
    r.permission = m_permission;
    return r;
}

void TForm_fptk_jzaz::save()
{
    // The save does not rely on the field being left first: the focused field's leave runs now
    // and the total is recomputed from the amounts.
    if (QWidget *focused = QApplication::focusWidget(); focused && focused != ed_qyid && focused != ed_xmbm) {
        if (!leave(focused, true))
            return;
    }
    if (!RecalcTotal(true))
        return;
    const IssueRequest request = issueRequest();
    // The budget is checked by the save, against the project as it stands when it is saved.
    if (const QString failed = checkIssueForm(request); !failed.isEmpty()) {
        m_context.prompter().message(this, failed);
        return;
    }
    const IssueResult result = issueInvoice(m_context.db(), request, m_context.login());
    switch (result.status) {
    case IssueStatus::Saved:
        m_context.prompter().message(this, kIssueSaved);
        startOver(result);
        sb_print->setEnabled(true);
        break;
    case IssueStatus::NumberTaken:
        m_context.prompter().message(this, kIssueNumberTaken, platform::Prompter::Icon::Warning);
        sb_print->setEnabled(false);
        refreshAfterRefusedSave();
        break;
    case IssueStatus::Refused:
        m_context.prompter().message(this, result.refusal, platform::Prompter::Icon::Warning);
        // Too much for the budget or the limit: the operator lowers the figures and saves again,
        // the invoice saved last is still the one to print, and the number shown stays; the
        // limit and the remainder show as the save found them.
        if (result.refusal == kOverBudget || result.refusal == kOverLimit) {
            showPermission(result.permission);
            refreshRemainder();
            break;
        }
        sb_print->setEnabled(false);
        refreshAfterRefusedSave();
        break;
    case IssueStatus::Failed:
        shell::ShowFailure(m_context.prompter(), this, kIssueFailed, result.error,
                           platform::Prompter::Icon::Warning, result.errorDetail);
        sb_print->setEnabled(false);
        break;
    }
}

void TForm_fptk_jzaz::print()
{
    TForm_fptk_jzaz_design::printSelectedInvoice(m_context, this);
}

} // namespace invoices
