/*
 * Finds what belongs to an invoice number and shows it on two tabs. The find button loads the
 * house by code and number into the first tab. Switching tabs loads the tab being opened from the
 * number typed at that moment, and the second tab searches by number alone. Its matches are kept
 * in m_invoices, whose order equals the table rows, so selecting a row shows the details of that
 * entry. A lookup that finds nothing or fails leaves the earlier values on display.
 */
#include "realestate/TForm_fpcx_fcxx.h"

#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace realestate {

namespace {

// Describes one caption and value row. label points at the dialog's member pointer, so valuePage
// can create the label and store it in that member.
struct Value
{
    QLabel **label;
    const char *name;
    const char *caption;
};

// Builds a form page with one row per entry and assigns each new label through its pointer. The
// page has no parent yet; the tab widget takes it over in addTab.
QWidget *valuePage(const char *name, std::initializer_list<Value> values)
{
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto *form = new QFormLayout(page);
    for (const Value &v : values) {
        *v.label = new QLabel;
        (*v.label)->setObjectName(QString::fromLatin1(v.name));
        // Captions hold Chinese text in plain literals and need UTF-8 decoding, while the object
        // names are plain ASCII.
        form->addRow(QString::fromUtf8(v.caption), *v.label);
    }
    return page;
}

} // namespace

TForm_fpcx_fcxx::TForm_fpcx_fcxx(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_fpcx_fcxx"));
    setWindowTitle(QStringLiteral("由发票号码查询房产信息"));

    ed_fpdm = shell::namedEdit(QStringLiteral("ed_fpdm"));
    ed_fphm = shell::namedEdit(QStringLiteral("ed_fphm"));
    sb_find = shell::namedButton(QStringLiteral("查询"), QStringLiteral("sb_find"));
    bsSkinButton2 = shell::namedButton(QStringLiteral("关闭"), QStringLiteral("bsSkinButton2"));
    auto *head = new QHBoxLayout;
    head->addWidget(shell::namedLabel(QStringLiteral("发票代码:"), QStringLiteral("lb_dm")));
    head->addWidget(ed_fpdm);
    head->addWidget(shell::namedLabel(QStringLiteral("发票号码:"), QStringLiteral("lb_hm")));
    head->addWidget(ed_fphm);
    head->addWidget(sb_find);
    head->addWidget(bsSkinButton2);

    pc_fpcx = new QTabWidget;
    pc_fpcx->setObjectName(QStringLiteral("pc_fpcx"));
    pc_fpcx->addTab(valuePage("ts_fcxx", {{&lb_qyid, "lb_qyid", "纳税人识别号:"},
                                          {&lb_dwmc, "lb_dwmc", "企业名称:"},
                                          {&lb_xqmc, "lb_xqmc", "小区名称:"},
                                          {&lb_dz, "lb_dz", "地  址:"},
                                          {&lb_kfqh, "lb_kfqh", "开发期号:"},
                                          {&lb_lh, "lb_lh", "楼幢号:"},
                                          {&lb_sh, "lb_sh", "层室号:"},
                                          {&lb_jzmj, "lb_jzmj", "建筑面积:"},
                                          {&lb_dj, "lb_dj", "单  价:"},
                                          {&lb_fcje, "lb_fcje", "房  价:"},
                                          {&lb_fczt, "lb_fczt", "房产状态:"},
                                          {&lb_hth, "lb_hth", "协议号码:"}}),
                    QStringLiteral("房产信息"));
    // The labels ending in 1 repeat the taxpayer id and name for the invoice, apart from those of
    // the house page, because the two tabs are filled by different lookups.
    QWidget *invoicePage = valuePage("ts_fpxx", {{&lb_qyid1, "lb_qyid1", "纳税人识别号:"},
                                                 {&lb_dwmc1, "lb_dwmc1", "企业名称:"},
                                                 {&lb_fpdm, "lb_fpdm", "发票代码:"},
                                                 {&lb_fphm, "lb_fphm", "发票号码:"},
                                                 {&lb_kpje, "lb_kpje", "开票金额:"},
                                                 {&lb_kprq, "lb_kprq", "开票日期:"},
                                                 {&lb_fpzt, "lb_fpzt", "发票状态:"},
                                                 {&lb_fkdw, "lb_fkdw", "付款单位:"}});
    // Several invoices may carry the number under different codes: each is listed to choose from.
    tw_fpxx = new QTableWidget(0, 3);
    tw_fpxx->setObjectName(QStringLiteral("tw_fpxx"));
    tw_fpxx->setHorizontalHeaderLabels(
        {QStringLiteral("发票代码"), QStringLiteral("发票号码"), QStringLiteral("纳税人识别号")});
    tw_fpxx->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tw_fpxx->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The cast relies on valuePage giving its page a QFormLayout; another layout type there would
    // make it invalid.
    static_cast<QFormLayout *>(invoicePage->layout())->addRow(tw_fpxx);
    pc_fpcx->addTab(invoicePage, QStringLiteral("发票信息"));
    // The payer's name is visible only to a login with canQuery; showInvoice sets the text either
    // way.
    lb_fkdw->setVisible(m_context.login().canQuery);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(pc_fpcx, 1);
    resize(520, 480);

    shell::EnterToNext(ed_fpdm, ed_fphm);
    shell::EnterToNext(ed_fphm, sb_find);
    connect(sb_find, &QPushButton::clicked, this, &TForm_fpcx_fcxx::find);
    connect(bsSkinButton2, &QPushButton::clicked, this, &QDialog::close);
    // Connected after both tabs were added. Adding the first tab makes it current and emits
    // currentChanged, which would otherwise start a lookup while the window is being built.
    connect(pc_fpcx, &QTabWidget::currentChanged, this, &TForm_fpcx_fcxx::pageChanged);
    // The signal carries the new and old row and column; the lambda takes just the first, the new
    // row.
    connect(tw_fpxx, &QTableWidget::currentCellChanged, this, [this](int row) { showInvoice(row); });
}

// Without a number nothing is looked up. The code may stay empty here and is passed on as it is.
void TForm_fpcx_fcxx::find()
{
    if (ed_fphm->text().isEmpty())
        return;
    loadHouse(ed_fphm->text());
}

// Page 0 is the house tab and page 1 the invoice tab, in the order of the addTab calls. Each
// switch queries again, so the opened page follows the current input.
void TForm_fpcx_fcxx::pageChanged(int page)
{
    const QString number = ed_fphm->text().trimmed();
    if (page == 0)
        loadHouse(number);
    else
        loadInvoices(number);
}

void TForm_fpcx_fcxx::loadHouse(const QString &number)
{
    InvoiceHouse house;
    try {
        house = houseOfInvoice(m_context.db(), ed_fpdm->text(), number);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        return;
    }
    if (!house.found)
        return; // the labels keep what they showed
    // Pairs each label with its value, so a new field needs an entry here as well as in the
    // constructor's list.
    const std::pair<QLabel *, QString> values[] = {
        {lb_qyid, house.taxpayerId}, {lb_dwmc, house.name},  {lb_xqmc, house.community},
        {lb_dz, house.address},      {lb_kfqh, house.phase}, {lb_lh, house.building},
        {lb_sh, house.room},         {lb_jzmj, house.area},  {lb_dj, house.unitPrice},
        {lb_fcje, house.price},      {lb_fczt, house.state}, {lb_hth, house.agreement}};
    for (const auto &v : values)
        v.first->setText(v.second);
}

void TForm_fpcx_fcxx::loadInvoices(const QString &number)
{
    QList<NumberedInvoice> found;
    try {
        found = invoicesNumbered(m_context.db(), number);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        return;
    }
    // Returning before m_invoices is replaced keeps the old table rows and the old list in step.
    if (found.isEmpty())
        return;
    // Stored before the rows are built, in the same order, because showInvoice uses the table row
    // as an index into this list.
    m_invoices = found;
    // Resizing the table and setting the current cell can emit currentCellChanged, which would
    // call showInvoice halfway through the refill.
    tw_fpxx->blockSignals(true);
    tw_fpxx->setRowCount(int(found.size()));
    for (int r = 0; r < found.size(); ++r) {
        // The table owns the items; setItem deletes the one it replaces, so repeated searches do
        // not pile them up.
        tw_fpxx->setItem(r, 0, new QTableWidgetItem(found[r].code));
        tw_fpxx->setItem(r, 1, new QTableWidgetItem(found[r].number));
        tw_fpxx->setItem(r, 2, new QTableWidgetItem(found[r].taxpayerId));
    }
    tw_fpxx->setCurrentCell(0, 0);
    tw_fpxx->blockSignals(false);
    // Called directly because the signals were blocked. It would be needed even without that: if
    // row 0 was already current, selecting it again emits nothing and the labels would keep the
    // previous invoice.
    showInvoice(0);
}

void TForm_fpcx_fcxx::showInvoice(int row)
{
    // Qt reports row -1 when no cell is current, so both ends of the range are checked before
    // indexing.
    if (row < 0 || row >= m_invoices.size())
        return;
    const NumberedInvoice &i = m_invoices.at(row);
    const std::pair<QLabel *, QString> values[] = {
        {lb_qyid1, i.taxpayerId}, {lb_dwmc1, i.name}, {lb_fpdm, i.code},  {lb_fphm, i.number},
        {lb_kpje, i.amount},      {lb_kprq, i.date},  {lb_fpzt, i.state}, {lb_fkdw, i.payer}};
    for (const auto &v : values)
        v.first->setText(v.second);
}

} // namespace realestate
