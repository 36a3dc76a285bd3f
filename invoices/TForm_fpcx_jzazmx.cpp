/*
 * Displays one project on two tabs, contract data and final accounts, with its invoice lines in a
 * grid below. The project is not passed as an argument: load() takes the taxpayer and the document
 * key from the shared login state, so the caller must set both before the window is created. The
 * fields are found again by object name when the data arrives, which needs the whole widget tree
 * to be built first. A double-click on a line writes that invoice's keys into the same login state
 * and opens the invoice display.
 */
#include "invoices/TForm_fpcx_jzazmx.h"

#include "invoices/CaptionedFields.h"
#include "invoices/ProjectQueries.h"
#include "invoices/TForm_dpxs.h"
#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace invoices {

TForm_fpcx_jzazmx::TForm_fpcx_jzazmx(shell::AppContext &context, QWidget *owner)
    : QDialog(owner), m_context(context)
{
    setObjectName(QStringLiteral("Form_fpcx_jzazmx"));
    setWindowTitle(QStringLiteral("显示建安工程信息"));

    cbb_xmfl = shell::namedCombo(QStringLiteral("cbb_xmfl"));
    dtp_qdrq = shell::namedDatePicker(QStringLiteral("dtp_qdrq"));
    dtp_jgrq = shell::namedDatePicker(QStringLiteral("dtp_jgrq"));
    cb_zcbr = shell::namedCheck(QStringLiteral("是总承包人"), QStringLiteral("cb_zcbr"));
    cb_fcbr = shell::namedCheck(QStringLiteral("是分承包人"), QStringLiteral("cb_fcbr"));

    auto *contract = new QWidget;
    contract->setObjectName(QStringLiteral("ts_htxx"));
    auto *contractLayout = new QGridLayout(contract);
    // The twenty entries are set two to a row, and the returned row number places the check boxes
    // below them, so adding an entry needs no change to the two lines that follow.
    int row = addCaptionedFields(contractLayout,
                                 {{"项目编码:", "lb_xmbm", field(QStringLiteral("ed_xmbm"))},
                                  {"项目分类:", "lb_xmfl", cbb_xmfl},
                                  {"工程名称:", "lb_gcmc", field(QStringLiteral("ed_gcmc"))},
                                  {"工程地址:", "lb_gcdz", field(QStringLiteral("ed_gcdz"))},
                                  {"工程类别:", "lb_gclb", field(QStringLiteral("ed_gclb"))},
                                  {"建筑面积:", "lb_jzmj", field(QStringLiteral("ed_jzmj"))},
                                  {"工程预算:", "lb_gcys", field(QStringLiteral("ed_gcys"))},
                                  {"项目经理:", "lb_xmjl", field(QStringLiteral("ed_xmjl"))},
                                  {"联系电话:", "lb_lxdh", field(QStringLiteral("ed_lxdh"))},
                                  {"手机号码:", "lb_lxsj", field(QStringLiteral("ed_lxsj"))},
                                  {"签合同日期:", "lb_qdrq", dtp_qdrq},
                                  {"竣工日期:", "lb_jgrq", dtp_jgrq},
                                  {"建设工期:", "lb_jsgq", field(QStringLiteral("ed_jsgq"))},
                                  {"已付金额:", "lb_yfje", field(QStringLiteral("ed_yfje"))},
                                  {"承建单位:", "lb_cjdw", field(QStringLiteral("ed_cjdw"))},
                                  {"建设单位:", "lb_jsdw", field(QStringLiteral("ed_jsdw"))},
                                  {"付款单位:", "lb_fkdw", field(QStringLiteral("ed_fkdw"))},
                                  {"单位代码:", "lb_fkdwdm", field(QStringLiteral("ed_fkdwdm"))},
                                  {"收款单位:", "lb_skdw", field(QStringLiteral("ed_skdw"))},
                                  {"单位代码:", "lb_skdwdm", field(QStringLiteral("ed_skdwdm"))}},
                                 2);
    contractLayout->addWidget(cb_zcbr, row, 1);
    contractLayout->addWidget(cb_fcbr, row, 3);

    auto *accounts = new QWidget;
    accounts->setObjectName(QStringLiteral("ts_jsxx"));
    auto *accountsLayout = new QGridLayout(accounts);
    addCaptionedFields(accountsLayout, {{"决算面积：", "lb_jsmj", field(QStringLiteral("ed_jsmj"))},
                                        {"决算金额：", "lb_jsje", field(QStringLiteral("ed_jsje"))},
                                        {"决算日期：", "lb_jsrq", field(QStringLiteral("ed_jsrq"))}});
    // Row 3 lies past the three account fields and takes the spare height, so that they stay
    // together at the top of the tab.
    accountsLayout->setRowStretch(3, 1);

    pc_xm = new QTabWidget;
    pc_xm->setObjectName(QStringLiteral("pc_xm"));
    pc_xm->addTab(contract, QStringLiteral("项目合同信息"));
    pc_xm->addTab(accounts, QStringLiteral("项目决算信息"));

    DBGridEh_kpxx = shell::resultGrid(QStringLiteral("DBGridEh_kpxx"), projectInvoiceLinesColumns());
    auto *invoices = new QGroupBox(QStringLiteral("开票信息"));
    invoices->setObjectName(QStringLiteral("gb_kpxx"));
    auto *invoicesLayout = new QVBoxLayout(invoices);
    invoicesLayout->addWidget(DBGridEh_kpxx);

    auto *close = shell::namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pc_xm);
    layout->addWidget(invoices, 1);
    layout->addLayout(buttons);
    resize(900, 700);

    // The window only shows: the fields are read-only and start empty.
    for (QLineEdit *e : std::as_const(m_fields))
        e->setReadOnly(true);
    // A date edit cannot be blank, so today's date is the starting value, and it stays when the
    // project has no valid date of its own.
    const QDate today = QDate::currentDate();
    dtp_qdrq->setDate(today);
    dtp_jgrq->setDate(today);
    dtp_qdrq->setReadOnly(true);
    dtp_jgrq->setReadOnly(true);
    // This zero remains if no project is found. Otherwise showDetail() replaces it.
    findChild<QLineEdit *>(QStringLiteral("ed_yfje"))->setText(QStringLiteral("0"));

    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(DBGridEh_kpxx->view(), &QTableView::doubleClicked, this, &TForm_fpcx_jzazmx::showInvoice);
    // Loading comes last, because showDetail() and load() reach the edits through findChild(),
    // which finds them only once they are placed under this dialog.
    load();
}

// The project must already be selected in the login state, since the constructor reads it straight
// away. With WA_DeleteOnClose the window is freed when exec() ends, so the pointer is not used
// afterwards.
void TForm_fpcx_jzazmx::showSelectedProject(shell::AppContext &context, QWidget *owner)
{
    auto *window = new TForm_fpcx_jzazmx(context, owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->exec();
}

// Creates an edit and adds it to m_fields, the list the constructor uses to make them all
// read-only. The name is the key by which load() and showDetail() find the edit later.
QLineEdit *TForm_fpcx_jzazmx::field(const QString &name)
{
    QLineEdit *e = shell::namedEdit(name);
    m_fields.append(e);
    return e;
}

// Fills the window in a fixed order: the project kinds, the contract data, the accounts, then the
// grid. A database error in one of the first three skips those after it and shows a message, but
// the grid is opened in either case.
void TForm_fpcx_jzazmx::load()
{
    const shell::LoginState &login = m_context.login();
    try {
        // The kinds must be in the combo box before showDetail() runs, because it selects the
        // project's kind by searching this list.
        cbb_xmfl->addItems(enabledProjectKinds(m_context.db()));
        // Filling an empty combo box selects its first entry. Setting -1 undoes that, so that no
        // kind is shown when the project is not found.
        cbb_xmfl->setCurrentIndex(-1);
        if (const auto project =
                findProjectDetail(m_context.db(), login.selectedTaxpayerId, login.selectedDocumentKey))
            showDetail(*project);
        // A project without final accounts is a normal case: the three fields just stay empty.
        if (const auto accounts =
                findProjectAccounts(m_context.db(), login.selectedTaxpayerId, login.selectedDocumentKey)) {
            findChild<QLineEdit *>(QStringLiteral("ed_jsmj"))->setText(accounts->area);
            findChild<QLineEdit *>(QStringLiteral("ed_jsje"))->setText(accounts->amount);
            findChild<QLineEdit *>(QStringLiteral("ed_jsrq"))->setText(accounts->date);
        }
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
    shell::openGrid(DBGridEh_kpxx, m_context, this,
                    projectInvoiceLinesQuery(login.selectedTaxpayerId, login.selectedDocumentKey),
                    projectInvoiceLinesOrder());
}

// Copies the contract data into the widgets. Each name passed to the helper must be one given to
// field() in the constructor, as the pointer from findChild() is used without a check.
void TForm_fpcx_jzazmx::showDetail(const ProjectDetail &p)
{
    const auto set = [this](const char *name, const QString &text) {
        findChild<QLineEdit *>(QString::fromLatin1(name))->setText(text);
    };
    set("ed_xmbm", p.code);
    set("ed_gcmc", p.name);
    set("ed_gcdz", p.address);
    set("ed_gclb", p.category);
    set("ed_jzmj", p.floorArea);
    set("ed_gcys", p.budget);
    set("ed_xmjl", p.manager);
    set("ed_lxdh", p.phone);
    set("ed_lxsj", p.mobile);
    set("ed_jsgq", p.period);
    set("ed_yfje", p.invoiced);
    set("ed_cjdw", p.contractor);
    set("ed_jsdw", p.owner);
    set("ed_fkdw", p.payer);
    set("ed_fkdwdm", p.payerCode);
    set("ed_skdw", p.payee);
    set("ed_skdwdm", p.payeeCode);
    // An invalid date is skipped, which leaves the date set in the constructor.
    if (p.contractDate.isValid())
        dtp_qdrq->setDate(p.contractDate);
    if (p.completionDate.isValid())
        dtp_jgrq->setDate(p.completionDate);
    cb_zcbr->setChecked(p.generalContractor);
    cb_fcbr->setChecked(p.subContractor);
    // A kind that is not in the list gives -1 from findText(), and the combo box then shows no
    // choice.
    cbb_xmfl->setCurrentIndex(cbb_xmfl->findText(p.kind));
}

void TForm_fpcx_jzazmx::showInvoice()
{
    // A negative row means that no line is current, and the login state is then left untouched.
    const int row = shell::currentRow(DBGridEh_kpxx);
    if (row < 0)
        return;
    // The display looks the invoice up under its own issuer: window invoices are filed under the
    // window unit, not under the project's taxpayer.
    shell::LoginState &login = m_context.login();
    // The three values together identify the invoice. Overwriting the shared taxpayer does not
    // disturb this window, because load() has already used the project's taxpayer, but code that
    // runs later finds the issuer there.
    login.selectedInvoiceCode = shell::rowText(DBGridEh_kpxx, row, kLineCodeColumn);
    login.selectedInvoiceNumber = shell::rowText(DBGridEh_kpxx, row, kLineNumberColumn);
    login.selectedTaxpayerId = shell::rowText(DBGridEh_kpxx, row, kLineIssuerColumn);
    TForm_dpxs::showSelectedInvoice(m_context, this);
}

} // namespace invoices
