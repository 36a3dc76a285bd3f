#include "invoices/TForm_fptk_jzaz.h"

#include "invoices/InvoiceStock.h"
#include "invoices/TForm_fptk_jzaz_design.h"
#include "invoices/TForm_fptk_jzazxmcx.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/SaveTransaction.h"
#include "shell/TConvertUpperCase.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextDocument>
#include <QVBoxLayout>

namespace invoices {

namespace {

const QString kCaption = QStringLiteral("建筑安装发票填开");

QLabel *caption(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

} // namespace

TForm_fptk_jzaz::TForm_fptk_jzaz(shell::AppContext &context, QWidget *owner)
    : QDialog(owner), m_context(context)
{
    setObjectName(QStringLiteral("Form_fptk_jzaz"));
    buildForm();
    setWindowTitle(QStringLiteral("正在初始化，请稍候......"));
    InitIssueWindow();
    setWindowTitle(kCaption);
}

QLineEdit *TForm_fptk_jzaz::addEdit(const char *name, const char *table, const char *column)
{
    QLineEdit *edit = table ? shell::namedEdit(QString::fromLatin1(name), table, column)
                            : shell::namedEdit(QString::fromLatin1(name));
    edit->setParent(this);
    edit->installEventFilter(this);
    return edit;
}

void TForm_fptk_jzaz::buildForm()
{
    for (const auto &[label, name] : {std::pair{&lb_kpdw, "lb_kpdw"},
                                      {&lb_swdjzh, "lb_swdjzh"},
                                      {&lb_fpmc, "lb_fpmc"},
                                      {&lb_fpdm, "lb_fpdm"},
                                      {&lb_fphm, "lb_fphm"},
                                      {&lb_kprq, "lb_kprq"},
                                      {&lb_ts, "lb_ts"}})
        *label = shell::namedLabel(QString(), QString::fromLatin1(name));
    // A field whose text is saved names its column, whose width limits it.
    const struct
    {
        QLineEdit **edit;
        const char *name;
        const char *table;
        const char *column;
    } edits[] = {
        {&ed_qyid, "ed_qyid", "dy_kpdw", "qy_id"},  {&ed_xmbm, "ed_xmbm", "fp_jzazfp", "gcxmbm"},
        {&ed_xmmc, "ed_xmmc", "fp_jzazfp", "gcmc"}, {&ed_jzmj, "ed_jzmj", "fp_jzazfp", "jzmj"},
        {&ed_gcys, "ed_gcys", nullptr, nullptr},    {&ed_xmjl, "ed_xmjl", nullptr, nullptr},
        {&ed_jgrq, "ed_jgrq", nullptr, nullptr},    {&ed_fkdw, "ed_fkdw", "fp_jzazfp", "fkdw"},
        {&ed_gclb, "ed_gclb", "fp_jzazfp", "gclb"}, {&ed_glfy, "ed_glfy", nullptr, nullptr},
        {&ed_dxje, "ed_dxje", nullptr, nullptr},    {&ed_xxje, "ed_xxje", nullptr, nullptr},
        {&ed_cjdw, "ed_cjdw", "fp_jzazfp", "cjdw"}, {&ed_jsfs, "ed_jsfs", "fp_jzazfp", "jsfs"},
        {&ed_khyh, "ed_khyh", "fp_jzazfp", "khyh"}, {&ed_yhzh, "ed_yhzh", "fp_jzazfp", "yhzh"},
    };
    for (const auto &e : edits)
        *e.edit = addEdit(e.name, e.table, e.column);
    for (int i = 0; i < 3; ++i) {
        const QByteArray line = QByteArray::number(i + 1);
        ed_xm[size_t(i)] = addEdit(QByteArray("ed_xm" + line).constData(), "fp_fptkmx", "kpxm");
        ed_dw[size_t(i)] = addEdit(QByteArray("ed_dw" + line).constData(), "fp_fptkmx", "xm1");
        ed_sl[size_t(i)] = addEdit(QByteArray("ed_sl" + line).constData());
        ed_dj[size_t(i)] = addEdit(QByteArray("ed_dj" + line).constData());
        ed_je[size_t(i)] = addEdit(QByteArray("ed_je" + line).constData());
    }
    ed_xmbm->setToolTip(QStringLiteral("双击单元格，可查询项目编码"));
    me_bz = new QPlainTextEdit(this);
    me_bz->setObjectName(QStringLiteral("me_bz"));
    me_bz->setFixedHeight(48);
    shell::limitToColumn(me_bz, "fp_fptkzb", "bz1");
    cuc_1 = new shell::TConvertUpperCase(this);
    cuc_1->setObjectName(QStringLiteral("cuc_1"));
    cuc_1->setZeroStyle(shell::usEmpty);
    cuc_1->setRound(true);
    sb_findqyid = shell::namedButton(QStringLiteral("提取开票单位"), QStringLiteral("sb_findqyid"));
    sb_find = shell::namedButton(QStringLiteral("查找"), QStringLiteral("sb_find"));
    sb_save = shell::namedButton(QStringLiteral("保存"), QStringLiteral("sb_save"));
    sb_print = shell::namedButton(QStringLiteral("打印"), QStringLiteral("sb_print"));
    sb_close = shell::namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));

    // The top panel: taxpayer, invoice and permission. Its captions sit before their fields.
    m_topPanel = new QWidget(this);
    m_topPanel->setObjectName(QStringLiteral("pl_top"));
    m_topPanel->installEventFilter(this);
    auto *top = new QGridLayout(m_topPanel);
    top->setContentsMargins(0, 0, 0, 0);
    const struct
    {
        const char *caption;
        QWidget *field;
        int row;
        int column;
    } topFields[] = {
        {"微机编码：", ed_qyid, 0, 0}, {"开票单位：", lb_kpdw, 0, 3}, {"税务登记号：", lb_swdjzh, 0, 5},
        {"发票名称：", lb_fpmc, 1, 0}, {"发票代码：", lb_fpdm, 1, 3}, {"发票号码：", lb_fphm, 1, 5},
        {"开票日期：", lb_kprq, 2, 0},
    };
    for (const auto &f : topFields) {
        top->addWidget(caption(QString::fromUtf8(f.caption), this), f.row, f.column);
        top->addWidget(f.field, f.row, f.column + 1);
    }
    top->addWidget(sb_findqyid, 0, 2);
    top->addWidget(lb_ts, 2, 3, 1, 4);

    // The bill form: captions as printed on the paper invoice, edits over its cells.
    auto *bill = new QGridLayout;
    const struct
    {
        const char *caption;
        QWidget *field;
        int row;
        int column;
        int span;
    } billFields[] = {
        {"项目编码", ed_xmbm, 0, 0, 1},  {"项目名称", ed_xmmc, 0, 3, 3},  {"建筑面积", ed_jzmj, 1, 0, 1},
        {"工程预算", ed_gcys, 1, 3, 1},  {"项目经理", ed_xmjl, 1, 5, 1},  {"付款单位", ed_fkdw, 2, 0, 2},
        {"工程类别", ed_gclb, 2, 3, 1},  {"竣工日期", ed_jgrq, 2, 5, 1},  {"管理费", ed_glfy, 7, 4, 1},
        {"备注", me_bz, 8, 0, 5},        {"大写合计", ed_dxje, 9, 0, 3},  {"￥", ed_xxje, 9, 4, 1},
        {"承建单位", ed_cjdw, 10, 0, 2}, {"结算方式", ed_jsfs, 10, 3, 1}, {"开户银行", ed_khyh, 11, 0, 2},
        {"银行帐号", ed_yhzh, 11, 3, 3},
    };
    for (const auto &f : billFields) {
        bill->addWidget(caption(QString::fromUtf8(f.caption), this), f.row, f.column);
        bill->addWidget(f.field, f.row, f.column + 1, 1, f.span);
    }
    bill->addWidget(sb_find, 0, 2);
    const QStringList heads{QStringLiteral("结算项目"), QStringLiteral("单位"), QStringLiteral("数量"),
                            QStringLiteral("单价"), QStringLiteral("金额")};
    for (int c = 0; c < heads.size(); ++c)
        bill->addWidget(caption(heads.at(c), this), 3, c + 1);
    for (int i = 0; i < 3; ++i) {
        const std::array<QLineEdit *, 5> line{ed_xm[size_t(i)], ed_dw[size_t(i)], ed_sl[size_t(i)],
                                              ed_dj[size_t(i)], ed_je[size_t(i)]};
        for (int c = 0; c < 5; ++c)
            bill->addWidget(line[size_t(c)], 4 + i, c + 1);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {sb_save, sb_print, sb_close})
        buttons->addWidget(b);

    sb_ts = new QStatusBar(this);
    sb_ts->setObjectName(QStringLiteral("sb_ts"));
    sb_ts->setSizeGripEnabled(false);
    m_hint = shell::namedLabel(QString(), QStringLiteral("sb_ts_hint"));
    m_remainder = shell::namedLabel(QString(), QStringLiteral("sb_ts_remainder"));
    sb_ts->addWidget(m_hint, 1);
    sb_ts->addWidget(m_remainder, 1);

    // A shown value that comes and goes (a taxpayer looked up, the form starting over) keeps the
    // place of a typical value, so that it does not lay the whole window out and paint it again.
    const QString han(16, QChar(0x5EFA));
    const QString digits(20, QLatin1Char('0'));
    for (const auto &[label, sample] : {std::pair<QLabel *, QString>{lb_kpdw, han},
                                        {lb_swdjzh, digits},
                                        {lb_fpmc, han.left(10)},
                                        {lb_fpdm, digits.left(12)},
                                        {lb_fphm, digits.left(10)},
                                        {lb_kprq, QStringLiteral("0000.00.00")},
                                        {m_hint, han},
                                        {m_remainder, QStringLiteral("工程余款:") + digits.left(14)}}) {
        label->setText(sample);
        label->setMinimumSize(label->sizeHint());
        label->clear();
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_topPanel);
    layout->addLayout(bill);
    layout->addLayout(buttons);
    layout->addWidget(sb_ts);

    // Enter moves along the form as the paper is filled in.
    QList<QWidget *> chain{ed_qyid, ed_xmbm, ed_fkdw};
    for (int i = 0; i < 3; ++i)
        chain << ed_xm[size_t(i)] << ed_dw[size_t(i)] << ed_sl[size_t(i)] << ed_dj[size_t(i)]
              << ed_je[size_t(i)];
    chain << ed_glfy << me_bz;
    for (int i = 0; i + 1 < chain.size(); ++i)
        shell::EnterToNext(chain.at(i), chain.at(i + 1));
    shell::EnterToNext(ed_cjdw, ed_jsfs);
    shell::EnterToNext(ed_jsfs, ed_khyh);
    shell::EnterToNext(ed_khyh, ed_yhzh);

    // Editing a look-up field withdraws what its look-up confirmed.
    connect(ed_qyid, &QLineEdit::textChanged, this, [this] {
        if (m_initialising)
            return;
        m_payee.reset();
        lb_kpdw->clear();
        lb_swdjzh->clear();
        forgetProject();
    });
    connect(ed_xmbm, &QLineEdit::textChanged, this, [this] {
        if (!m_initialising)
            forgetProject();
    });
    // Leaving a field runs its handler; the look-up buttons look their field up themselves.
    shell::WhenLeft(ed_qyid, [this] { leave(ed_qyid); }, {sb_findqyid});
    shell::WhenLeft(ed_xmbm, [this] { leave(ed_xmbm); }, {sb_find});
    QList<QLineEdit *> figures{ed_glfy};
    for (int i = 0; i < 3; ++i)
        figures << ed_sl[size_t(i)] << ed_dj[size_t(i)] << ed_je[size_t(i)];
    for (QLineEdit *edit : figures)
        shell::WhenLeft(edit, [this, edit] { leave(edit); });
    connect(sb_findqyid, &QPushButton::clicked, this, [this] { lookUpTaxpayer(true); });
    connect(sb_find, &QPushButton::clicked, this, &TForm_fptk_jzaz::lookUpProject);
    connect(sb_save, &QPushButton::clicked, this, &TForm_fptk_jzaz::save);
    connect(sb_print, &QPushButton::clicked, this, &TForm_fptk_jzaz::print);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
}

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
