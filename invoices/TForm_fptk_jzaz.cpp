#include "invoices/TForm_fptk_jzaz.h"

#include "invoices/InvoiceStock.h"
#include "invoices/TForm_fptk_jzaz_design.h"
#include "invoices/TForm_fptk_jzazxmcx.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/TConvertUpperCase.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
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

QLineEdit *TForm_fptk_jzaz::addEdit(const char *name)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->installEventFilter(this);
    return edit;
}

void TForm_fptk_jzaz::buildForm()
{
    ed_qyid = addEdit("ed_qyid");
    sb_findqyid = new QPushButton(QStringLiteral("提取开票单位"), this);
    sb_findqyid->setObjectName(QStringLiteral("sb_findqyid"));
    const auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lb_kpdw = label("lb_kpdw");
    lb_swdjzh = label("lb_swdjzh");
    lb_fpmc = label("lb_fpmc");
    lb_fpdm = label("lb_fpdm");
    lb_fphm = label("lb_fphm");
    lb_kprq = label("lb_kprq");
    lb_ts = label("lb_ts");

    ed_xmbm = addEdit("ed_xmbm");
    ed_xmbm->setToolTip(QStringLiteral("双击单元格，可查询项目编码"));
    sb_find = new QPushButton(QStringLiteral("查找"), this);
    sb_find->setObjectName(QStringLiteral("sb_find"));
    ed_xmmc = addEdit("ed_xmmc");
    ed_jzmj = addEdit("ed_jzmj");
    ed_gcys = addEdit("ed_gcys");
    ed_xmjl = addEdit("ed_xmjl");
    ed_jgrq = addEdit("ed_jgrq");
    ed_fkdw = addEdit("ed_fkdw");
    ed_gclb = addEdit("ed_gclb");
    for (int i = 0; i < 3; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        ed_xm[size_t(i)] = addEdit(QByteArray("ed_xm" + n).constData());
        ed_dw[size_t(i)] = addEdit(QByteArray("ed_dw" + n).constData());
        ed_sl[size_t(i)] = addEdit(QByteArray("ed_sl" + n).constData());
        ed_dj[size_t(i)] = addEdit(QByteArray("ed_dj" + n).constData());
        ed_je[size_t(i)] = addEdit(QByteArray("ed_je" + n).constData());
    }
    ed_glfy = addEdit("ed_glfy");
    me_bz = new QPlainTextEdit(this);
    me_bz->setObjectName(QStringLiteral("me_bz"));
    me_bz->setFixedHeight(48);
    ed_dxje = addEdit("ed_dxje");
    ed_xxje = addEdit("ed_xxje");
    ed_cjdw = addEdit("ed_cjdw");
    ed_jsfs = addEdit("ed_jsfs");
    ed_khyh = addEdit("ed_khyh");
    ed_yhzh = addEdit("ed_yhzh");
    cuc_1 = new shell::TConvertUpperCase(this);
    cuc_1->setObjectName(QStringLiteral("cuc_1"));
    cuc_1->setZeroStyle(shell::usEmpty);
    cuc_1->setRound(true);

    // The top panel: taxpayer, invoice and permission.
    auto *top = new QGridLayout;
    top->addWidget(caption(QStringLiteral("微机编码："), this), 0, 0);
    top->addWidget(ed_qyid, 0, 1);
    top->addWidget(sb_findqyid, 0, 2);
    top->addWidget(caption(QStringLiteral("开票单位："), this), 0, 3);
    top->addWidget(lb_kpdw, 0, 4);
    top->addWidget(caption(QStringLiteral("税务登记号："), this), 0, 5);
    top->addWidget(lb_swdjzh, 0, 6);
    top->addWidget(caption(QStringLiteral("发票名称："), this), 1, 0);
    top->addWidget(lb_fpmc, 1, 1);
    top->addWidget(caption(QStringLiteral("发票代码："), this), 1, 3);
    top->addWidget(lb_fpdm, 1, 4);
    top->addWidget(caption(QStringLiteral("发票号码："), this), 1, 5);
    top->addWidget(lb_fphm, 1, 6);
    top->addWidget(caption(QStringLiteral("开票日期："), this), 2, 0);
    top->addWidget(lb_kprq, 2, 1);
    top->addWidget(lb_ts, 2, 3, 1, 4);

    // The bill form: captions as printed on the paper invoice, edits over its cells.
    auto *bill = new QGridLayout;
    int row = 0;
    const auto cell = [&](const QString &text, QWidget *edit, int column, int span = 1) {
        bill->addWidget(caption(text, this), row, column);
        bill->addWidget(edit, row, column + 1, 1, span);
    };
    cell(QStringLiteral("项目编码"), ed_xmbm, 0);
    bill->addWidget(sb_find, row, 2);
    cell(QStringLiteral("项目名称"), ed_xmmc, 3, 3);
    ++row;
    cell(QStringLiteral("建筑面积"), ed_jzmj, 0);
    cell(QStringLiteral("工程预算"), ed_gcys, 3);
    cell(QStringLiteral("项目经理"), ed_xmjl, 5);
    ++row;
    cell(QStringLiteral("付款单位"), ed_fkdw, 0, 2);
    cell(QStringLiteral("工程类别"), ed_gclb, 3);
    cell(QStringLiteral("竣工日期"), ed_jgrq, 5);
    ++row;
    const QStringList heads{QStringLiteral("结算项目"), QStringLiteral("单位"), QStringLiteral("数量"),
                            QStringLiteral("单价"), QStringLiteral("金额")};
    for (int c = 0; c < heads.size(); ++c)
        bill->addWidget(caption(heads.at(c), this), row, c + 1);
    for (int i = 0; i < 3; ++i) {
        ++row;
        const std::array<QLineEdit *, 5> line{ed_xm[size_t(i)], ed_dw[size_t(i)], ed_sl[size_t(i)],
                                              ed_dj[size_t(i)], ed_je[size_t(i)]};
        for (int c = 0; c < 5; ++c)
            bill->addWidget(line[size_t(c)], row, c + 1);
    }
    ++row;
    bill->addWidget(caption(QStringLiteral("管理费"), this), row, 4);
    bill->addWidget(ed_glfy, row, 5);
    ++row;
    cell(QStringLiteral("备注"), me_bz, 0, 5);
    ++row;
    cell(QStringLiteral("大写合计"), ed_dxje, 0, 3);
    bill->addWidget(caption(QStringLiteral("￥"), this), row, 4);
    bill->addWidget(ed_xxje, row, 5);
    ++row;
    cell(QStringLiteral("承建单位"), ed_cjdw, 0, 2);
    cell(QStringLiteral("结算方式"), ed_jsfs, 3);
    ++row;
    cell(QStringLiteral("开户银行"), ed_khyh, 0, 2);
    cell(QStringLiteral("银行帐号"), ed_yhzh, 3, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const auto button = [&](QPushButton *&b, const char *name, const QString &text) {
        b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    button(sb_save, "sb_save", QStringLiteral("保存"));
    button(sb_print, "sb_print", QStringLiteral("打印"));
    button(sb_close, "sb_close", QStringLiteral("关闭"));
    sb_findqyid->setAutoDefault(false);
    sb_find->setAutoDefault(false);

    sb_ts = new QStatusBar(this);
    sb_ts->setObjectName(QStringLiteral("sb_ts"));
    sb_ts->setSizeGripEnabled(false);
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("sb_ts_hint"));
    m_remainder = new QLabel(this);
    m_remainder->setObjectName(QStringLiteral("sb_ts_remainder"));
    sb_ts->addWidget(m_hint, 1);
    sb_ts->addWidget(m_remainder, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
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
        m_project.reset();
        m_remainder->clear();
        updateSaveEnabled();
    });
    connect(ed_xmbm, &QLineEdit::textChanged, this, [this] {
        if (m_initialising)
            return;
        m_project.reset();
        m_remainder->clear();
        updateSaveEnabled();
    });
    connect(sb_findqyid, &QPushButton::clicked, this, [this] { lookUpTaxpayer(true); });
    connect(sb_find, &QPushButton::clicked, this, &TForm_fptk_jzaz::lookUpProject);
    connect(sb_save, &QPushButton::clicked, this, &TForm_fptk_jzaz::save);
    connect(sb_print, &QPushButton::clicked, this, &TForm_fptk_jzaz::print);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
}

void TForm_fptk_jzaz::InitIssueWindow()
{
    m_initialising = true;
    for (QLabel *l : {lb_fpmc, lb_fpdm, lb_fphm, lb_kprq, lb_kpdw, lb_swdjzh})
        l->clear();
    QList<QLineEdit *> edits{ed_qyid, ed_xmbm, ed_xmmc, ed_jzmj, ed_gcys, ed_xmjl, ed_jgrq, ed_fkdw,
                             ed_gclb, ed_glfy, ed_dxje, ed_xxje, ed_cjdw, ed_jsfs, ed_khyh, ed_yhzh};
    for (int i = 0; i < 3; ++i)
        edits << ed_xm[size_t(i)] << ed_dw[size_t(i)] << ed_sl[size_t(i)] << ed_dj[size_t(i)]
              << ed_je[size_t(i)];
    for (QLineEdit *e : edits)
        e->clear();
    me_bz->clear();
    for (QLineEdit *e : {ed_xmmc, ed_jzmj, ed_gcys, ed_xmjl, ed_jgrq, ed_dxje, ed_xxje})
        e->setReadOnly(true);
    m_payee.reset();
    m_project.reset();
    m_initialising = false;

    const QString unit = m_context.login().currentOperatorUnit;
    const QDate today = QDate::currentDate();
    m_stockAvailable = false;
    m_permission = IssuePermission();
    try {
        const std::optional<StockRoll> roll =
            currentStockRoll(m_context.db(), unit, kConstructionInvoiceKind);
        m_stockAvailable = roll.has_value();
        if (roll) {
            lb_fpdm->setText(roll->invoiceCode);
            lb_fphm->setText(roll->currentNumber);
        }
        ed_xmbm->setReadOnly(!m_stockAvailable);
        if (!m_stockAvailable)
            m_context.prompter().message(this, QStringLiteral("您的发票已用完，请领入新票！"));
        lb_fpmc->setText(invoiceKindName(m_context.db(), kConstructionInvoiceKind));
        lb_kprq->setText(today.toString(QStringLiteral("yyyy.MM.dd")));
        m_permission = loadIssuePermission(m_context.db(), unit, kConstructionInvoiceKind, today);
    } catch (const platform::DbError &e) {
        m_context.prompter().error(this, e.message());
    }
    const bool valid = m_permission.isValid(today);
    lb_ts->setText(m_permission.describe(today));
    lb_ts->setStyleSheet(valid ? QStringLiteral("color: rgb(0,128,0)")
                               : QStringLiteral("color: rgb(255,0,0)"));
    sb_print->setEnabled(false);
    updateSaveEnabled();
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
    case QEvent::FocusOut: {
        // Leaving a field is a move within the form; a message box or another window taking
        // the focus is not.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            leave(watched);
        break;
    }
    case QEvent::Enter:
        if (watched == ed_xmbm)
            m_hint->setText(QStringLiteral("提示：双击单元格，可查询项目编码！"));
        else if (watched == ed_xmmc || watched == ed_gcys)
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

void TForm_fptk_jzaz::leave(QObject *edit)
{
    if (edit == ed_qyid) {
        lookUpTaxpayer(false);
    } else if (edit == ed_xmbm) {
        lookUpProject();
    } else if (edit == ed_glfy) {
        RecalcTotal();
    } else {
        for (int i = 0; i < 3; ++i) {
            if (edit == ed_sl[size_t(i)] || edit == ed_dj[size_t(i)])
                leaveItemNumber(i);
            else if (edit == ed_je[size_t(i)])
                RecalcTotal();
        }
    }
}

void TForm_fptk_jzaz::lookUpTaxpayer(bool fromButton)
{
    shell::CompleteTaxpayerId(ed_qyid, shell::IdCompletion::FixedKeep8, m_context);
    const QString id = ed_qyid->text();
    if (id.isEmpty())
        return;
    try {
        m_payee = lookUpPayee(m_context.db(), id, m_context.login().queryOffices);
    } catch (const platform::DbError &e) {
        m_payee.reset();
        m_context.prompter().error(this, e.message());
    }
    if (m_payee) {
        lb_kpdw->setText(m_payee->name);
        lb_swdjzh->setText(m_payee->regNo);
    } else {
        lb_kpdw->clear();
        lb_swdjzh->clear();
        m_project.reset();
        m_remainder->clear();
        m_context.prompter().message(this, fromButton ? kPayeeNotFound + QLatin1Char('!') : kPayeeNotFound);
    }
    updateSaveEnabled();
}

void TForm_fptk_jzaz::clearProject()
{
    for (QLineEdit *e : {ed_xmmc, ed_jzmj, ed_gcys, ed_xmjl, ed_jgrq, ed_gclb, ed_cjdw, ed_fkdw})
        e->clear();
    m_project.reset();
    m_remainder->clear();
}

void TForm_fptk_jzaz::lookUpProject()
{
    if (ed_xmbm->text().isEmpty())
        return;
    // The project must belong to the confirmed taxpayer.
    std::optional<Project> project;
    try {
        if (m_payee)
            project = invoices::lookUpProject(m_context.db(), m_payee->taxpayerId, ed_xmbm->text());
    } catch (const platform::DbError &e) {
        m_context.prompter().error(this, e.message());
    }
    if (!project) {
        clearProject();
        updateSaveEnabled();
        m_context.prompter().message(this, kProjectNotFound);
        return;
    }
    ed_xmmc->setText(project->name);
    ed_jzmj->setText(project->floorArea);
    ed_gcys->setText(project->budget);
    ed_xmjl->setText(project->manager);
    ed_jgrq->setText(project->completion.toString(QStringLiteral("yyyy.MM.dd")));
    ed_gclb->setText(project->category);
    ed_cjdw->setText(project->contractor);
    ed_fkdw->setText(project->owner);
    m_remainder->setText(project->remainderText());
    m_project = project;
    updateSaveEnabled();
}

void TForm_fptk_jzaz::leaveItemNumber(int item)
{
    const ItemAmount amount = itemAmount(ed_sl[size_t(item)]->text(), ed_dj[size_t(item)]->text());
    if (!amount.error.isEmpty()) {
        m_context.prompter().error(this, amount.error);
        return;
    }
    if (!amount.amount)
        return;
    ed_je[size_t(item)]->setText(*amount.amount);
    RecalcTotal();
}

bool TForm_fptk_jzaz::RecalcTotal()
{
    QList<QLineEdit *> fields{ed_je[0], ed_je[1], ed_je[2], ed_glfy};
    QStringList texts;
    for (QLineEdit *e : fields)
        texts << e->text();
    const Total total = recalcTotal(texts);
    if (!total.error.isEmpty()) {
        m_context.prompter().error(this, total.error);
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
    for (int i = 0; i < 3; ++i) {
        r.items[size_t(i)] = {ed_xm[size_t(i)]->text(), ed_dw[size_t(i)]->text(), ed_sl[size_t(i)]->text(),
                              ed_dj[size_t(i)]->text(), ed_je[size_t(i)]->text()};
    }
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
    if (QWidget *focused = QApplication::focusWidget(); focused && focused != ed_qyid && focused != ed_xmbm)
        leave(focused);
    if (!RecalcTotal())
        return;
    const IssueRequest request = issueRequest();
    try {
        const QString failed = checkIssue(m_context.db(), request);
        if (!failed.isEmpty()) {
            m_context.prompter().message(this, failed);
            return;
        }
    } catch (const platform::DbError &e) {
        m_context.prompter().error(this, e.message());
        return;
    }
    const IssueResult result = issueInvoice(m_context.db(), request, m_context.login());
    switch (result.status) {
    case IssueStatus::Saved:
        m_context.prompter().message(this, kIssueSaved);
        InitIssueWindow();
        m_remainder->clear();
        sb_print->setEnabled(true);
        break;
    case IssueStatus::NumberTaken:
        m_context.prompter().message(this, kIssueNumberTaken, platform::Prompter::Icon::Warning);
        InitIssueWindow();
        break;
    case IssueStatus::Failed:
        m_context.prompter().message(this, kIssueFailed, platform::Prompter::Icon::Warning);
        sb_print->setEnabled(false);
        break;
    }
}

void TForm_fptk_jzaz::print()
{
    TForm_fptk_jzaz_design::printSelectedInvoice(m_context, this);
}

} // namespace invoices
