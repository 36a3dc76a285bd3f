/*
 * Shows one agreement and the invoices issued for it. The agreement is not passed in: its taxpayer
 * id and document key are read from the login state, so the caller must set both before opening
 * the window. The constructor builds the widgets and calls load as its last step, which fills the
 * fields and then opens the invoice grid with the same two keys. showSelectedAgreement is the
 * entry point that creates the window and runs it modally.
 */
#include "realestate/TForm_fpcx_fdcxy.h"

#include "platform/db/DbSession.h"
#include "platform/grid/ResultGrid.h"
#include "realestate/AgreementQueries.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace realestate {

TForm_fpcx_fdcxy::TForm_fpcx_fdcxy(shell::AppContext &context, QWidget *owner)
    : QDialog(owner), m_context(context)
{
    setObjectName(QStringLiteral("Form_fpcx_fdcxy"));
    setWindowTitle(QStringLiteral("显示协议内容"));

    auto edit = [](const char *name) {
        return shell::namedEdit(QString::fromLatin1(name));
    };
    ed_qyid = edit("ed_qyid");
    ed_dwmc = edit("ed_dwmc");
    ed_hth = edit("ed_hth");
    auto *head = new QHBoxLayout;
    head->addWidget(shell::namedLabel(QStringLiteral("微机编码:"), QStringLiteral("lb_qyid")));
    head->addWidget(ed_qyid);
    head->addWidget(shell::namedLabel(QStringLiteral("单位名称:"), QStringLiteral("lb_dwmc")));
    head->addWidget(ed_dwmc, 1);
    head->addWidget(shell::namedLabel(QStringLiteral("协议号码:"), QStringLiteral("lb_hth")));
    head->addWidget(ed_hth);

    // Lets one loop create, name, caption and place the edits; edit points at the member that
    // receives the new widget.
    struct Field
    {
        QLineEdit **edit;
        const char *name;
        const char *caption;
    };
    const Field fields[] = {
        {&ed_gfrmc, "ed_gfrmc", "购房人名称:"}, {&ed_sfzh, "ed_sfzh", "证件号码:"},
        {&ed_gfrdz, "ed_gfrdz", "购房人地址:"}, {&ed_lxdh, "ed_lxdh", "联系电话:"},
        {&ed_fcdz, "ed_fcdz", "房产地址:"},     {&ed_xqmc, "ed_xqmc", "小区名称:"},
        {&ed_qh, "ed_qh", "开发期号:"},         {&ed_ldh, "ed_ldh", "楼幢号:"},
        {&ed_csh, "ed_csh", "层室号:"},         {&ed_jzmj, "ed_jzmj", "建筑面积:"},
        {&ed_dj, "ed_dj", "单   价:"},          {&ed_fcje, "ed_fcje", "房产总价:"},
        {&ed_ysje, "ed_ysje", "已收金额:"},     {&ed_lrrq, "ed_lrrq", "录入日期:"},
    };
    auto *agreement = new QGroupBox(QStringLiteral("协议信息"));
    agreement->setObjectName(QStringLiteral("gb_xyxx"));
    auto *grid = new QGridLayout(agreement);
    int i = 0;
    for (const Field &f : fields) {
        *f.edit = edit(f.name);
        (*f.edit)->setReadOnly(true);
        // Two fields share a grid row, each taking a caption column and an edit column. Field 5,
        // ed_xqmc, goes to row 5 / 2 = 2, with its caption in column 2 and its edit in column 3.
        grid->addWidget(new QLabel(QString::fromUtf8(f.caption)), i / 2, (i % 2) * 2);
        grid->addWidget(*f.edit, i / 2, (i % 2) * 2 + 1);
        ++i;
    }

    auto *invoicesBox = new QGroupBox(QStringLiteral("开票信息"));
    invoicesBox->setObjectName(QStringLiteral("gb_kpxx"));
    DBGridEh_kpxx = shell::resultGrid(QStringLiteral("DBGridEh_kpxx"), agreementDisplayInvoiceColumns());
    auto *invoiceLayout = new QVBoxLayout(invoicesBox);
    invoiceLayout->addWidget(DBGridEh_kpxx);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(agreement);
    layout->addWidget(invoicesBox, 1);
    resize(820, 560);

    // Must stay last, since load writes to the edits and the grid created above. A database error
    // is therefore reported before the window appears.
    load();
}

void TForm_fpcx_fdcxy::showSelectedAgreement(shell::AppContext &context, QWidget *owner)
{
    auto *window = new TForm_fpcx_fdcxy(context, owner);
    // The window deletes itself when closed, so it has to be created with new, and the pointer
    // must not be used after exec returns.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->exec();
}

void TForm_fpcx_fdcxy::load()
{
    const shell::LoginState &login = m_context.login();
    AgreementView view;
    try {
        // The canQuery right goes along with the two keys, so the loader knows what this login may
        // do.
        view = loadAgreement(m_context.db(), login.selectedTaxpayerId, login.selectedDocumentKey,
                             login.canQuery);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        return;
    }
    // An agreement that is not found leaves the fields empty, yet the invoice grid below is still
    // opened. After a database error the grid is skipped too.
    if (view.found) {
        ed_qyid->setText(login.selectedTaxpayerId);
        ed_hth->setText(login.selectedDocumentKey);
        ed_dwmc->setText(view.developerName);
        const std::pair<QLineEdit *, QString> values[] = {
            {ed_gfrmc, view.buyer},   {ed_sfzh, view.idNumber},     {ed_gfrdz, view.buyerAddress},
            {ed_lxdh, view.phone},    {ed_fcdz, view.houseAddress}, {ed_xqmc, view.community},
            {ed_qh, view.phase},      {ed_ldh, view.building},      {ed_csh, view.room},
            {ed_jzmj, view.area},     {ed_dj, view.unitPrice},      {ed_fcje, view.totalPrice},
            {ed_ysje, view.received}, {ed_lrrq, view.entered}};
        for (const auto &v : values)
            v.first->setText(v.second);
    }
    shell::openGrid(DBGridEh_kpxx, m_context, this,
                    agreementDisplayInvoiceQuery(login.selectedTaxpayerId, login.selectedDocumentKey),
                    agreementDisplayInvoiceOrder());
}

} // namespace realestate
