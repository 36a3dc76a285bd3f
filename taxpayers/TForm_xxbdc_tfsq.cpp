/*
 * Looks up one sales agreement by developer id and agreement number, shows its buyer, property and
 * invoices, and records a date range in which its return may be processed. Control runs from
 * taxpayerLeft(), which checks the operator's right and enables the look-up, through find(), which
 * remembers the pair it found, to save(), which writes for that pair and not for the text in the
 * fields. Editing either field drops the remembered pair, so a save has to follow a fresh look-up.
 */
#include "taxpayers/TForm_xxbdc_tfsq.h"

#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"
#include "shell/SaveTransaction.h"
#include "taxpayers/RefundPermissions.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace taxpayers {

using shell::namedButton;
using shell::namedLabel;

TForm_xxbdc_tfsq::TForm_xxbdc_tfsq(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_xxbdc_tfsq"));
    setWindowTitle(QStringLiteral("销售不动产--退房处理授权许可"));

    ed_qyid = shell::namedEdit(QStringLiteral("ed_qyid"), "dy_xxbdc_tfql", "qy_id");
    lb_dwmc = namedLabel(QString(), QStringLiteral("lb_dwmc"));
    ed_hth = shell::namedEdit(QStringLiteral("ed_hth"), "dy_xxbdc_tfql", "sfdh");
    sb_find = namedButton(QStringLiteral("查询"), QStringLiteral("sb_find"));
    sb_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    lb_ts = namedLabel(QString(), QStringLiteral("lb_ts"));
    lb_ts->setStyleSheet(QStringLiteral("color: red"));
    auto *top = new QGridLayout;
    top->addWidget(namedLabel(QStringLiteral("纳税人识别号:"), QStringLiteral("lb_qyid_t")), 0, 0);
    top->addWidget(ed_qyid, 0, 1);
    top->addWidget(namedLabel(QStringLiteral("单位名称："), QStringLiteral("lb_dwmc_t")), 0, 2);
    top->addWidget(lb_dwmc, 0, 3);
    top->addWidget(namedLabel(QStringLiteral("协议号码："), QStringLiteral("lb_hth_t")), 1, 0);
    top->addWidget(ed_hth, 1, 1);
    top->addWidget(sb_find, 1, 2);
    top->addWidget(sb_close, 1, 3);
    top->addWidget(lb_ts, 2, 0, 1, 4);

    auto *agreement = new QGroupBox(QStringLiteral("房产订购信息"));
    agreement->setObjectName(QStringLiteral("gb_fcxx"));
    auto *agreementLayout = new QGridLayout(agreement);
    const struct
    {
        const char *caption;
        const char *name;
        // Holds the address of the member pointer, so the loop below can create each label and
        // store it in the dialog. reset() clears these labels and therefore must run after the
        // loop.
        QLabel **label;
    } fields[] = {{"购房人：", "lb_gfr", &lb_gfr},     {"身份证号：", "lb_sfzhm", &lb_sfzhm},
                  {"住址：", "lb_zz", &lb_zz},         {"房产名称：", "lb_fcmc", &lb_fcmc},
                  {"期号：", "lb_qh", &lb_qh},         {"楼幢号：", "lb_lh", &lb_lh},
                  {"层室号：", "lb_sh", &lb_sh},       {"座落地址：", "lb_fcdz", &lb_fcdz},
                  {"建筑面积：", "lb_jzmj", &lb_jzmj}, {"单价：", "lb_dj", &lb_dj},
                  {"总金额：", "lb_zje", &lb_zje},     {"已付金额：", "lb_yfje", &lb_yfje}};
    int index = 0;
    for (const auto &field : fields) {
        *field.label = namedLabel(QString(), QString::fromLatin1(field.name));
        // Two caption and value pairs share a row, so a pair takes two columns. Index 5 (lb_lh)
        // gives row 2 and column 2, with the caption in column 2 and the value in column 3.
        const int row = index / 2;
        const int col = (index % 2) * 2;
        // Captions are decoded as UTF-8 because they hold Chinese text; the object names are plain
        // ASCII.
        agreementLayout->addWidget(namedLabel(QString::fromUtf8(field.caption),
                                              QString::fromLatin1(field.name) + QStringLiteral("_t")),
                                   row, col);
        agreementLayout->addWidget(*field.label, row, col + 1);
        ++index;
    }

    auto *invoices = new QGroupBox(QStringLiteral("发票开具信息"));
    invoices->setObjectName(QStringLiteral("gb_fpxx"));
    DBGridEh_fp = shell::resultGrid(QStringLiteral("DBGridEh_fp"), agreementInvoiceColumns());
    auto *invoiceLayout = new QVBoxLayout(invoices);
    invoiceLayout->addWidget(DBGridEh_fp);

    auto *permission = new QGroupBox(QStringLiteral("退房许可信息"));
    permission->setObjectName(QStringLiteral("gb_tfxk"));
    dtp_rq1 = shell::namedDatePicker(QStringLiteral("dtp_rq1"));
    dtp_rq2 = shell::namedDatePicker(QStringLiteral("dtp_rq2"));
    sb_save = namedButton(QStringLiteral("保存退房许可"), QStringLiteral("sb_save"));
    auto *permissionLayout = new QGridLayout(permission);
    permissionLayout->addWidget(namedLabel(QStringLiteral("有效期限起："), QStringLiteral("lb_rq1")), 0, 0);
    permissionLayout->addWidget(dtp_rq1, 0, 1);
    permissionLayout->addWidget(namedLabel(QStringLiteral("止"), QStringLiteral("lb_rq2")), 0, 2);
    permissionLayout->addWidget(dtp_rq2, 0, 3);
    permissionLayout->addWidget(sb_save, 0, 4);
    permissionLayout->addWidget(
        namedLabel(QStringLiteral("〖说明：开票单位只能在该有效期内，输入房产协议，才能进行退房处理〗"),
                   QStringLiteral("lb_sm")),
        1, 0, 1, 5);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(agreement);
    layout->addWidget(invoices, 1);
    layout->addWidget(permission);
    resize(760, 640);

    // reset() leaves the developer id alone, so it is cleared separately here and after a save.
    ed_qyid->clear();
    reset();

    shell::EnterToNext(ed_qyid, ed_hth);
    shell::WhenLeft(ed_qyid, [this] { taxpayerLeft(); });
    // textEdited fires for the operator's typing but not for clear() or setText(), so the form can
    // empty its fields without running these handlers. A changed id also needs a new right check,
    // so the look-up goes off until taxpayerLeft() allows it again.
    connect(ed_qyid, &QLineEdit::textEdited, this, [this] {
        forgetAgreement();
        sb_find->setEnabled(false);
    });
    // A changed agreement number leaves the look-up enabled, since the right check concerns the
    // developer only.
    connect(ed_hth, &QLineEdit::textEdited, this, &TForm_xxbdc_tfsq::forgetAgreement);
    connect(sb_find, &QPushButton::clicked, this, &TForm_xxbdc_tfsq::find);
    connect(sb_save, &QPushButton::clicked, this, &TForm_xxbdc_tfsq::save);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
}

bool TForm_xxbdc_tfsq::check_czqx(const QString &taxpayerId)
{
    // The shell:: prefix is needed: a bare name would find this one-argument member instead of the
    // shared function.
    return shell::check_czqx(m_context, this, taxpayerId);
}

void TForm_xxbdc_tfsq::reset()
{
    ed_hth->clear();
    for (QLabel *label : {lb_dwmc, lb_gfr, lb_sfzhm, lb_zz, lb_fcmc, lb_qh, lb_lh, lb_sh, lb_fcdz, lb_jzmj,
                          lb_dj, lb_zje, lb_yfje, lb_ts})
        label->clear();
    // Called directly because clearing ed_hth by code does not emit textEdited.
    forgetAgreement();
    dtp_rq1->setDate(QDate::currentDate());
    // The proposed period runs from today to three days ahead: opened on the 10th, it offers the
    // 10th to the 13th. The operator may change both dates.
    dtp_rq2->setDate(QDate::currentDate().addDays(3));
}

void TForm_xxbdc_tfsq::forgetAgreement()
{
    // The pair and the save button change together, so that save is not on offer without a
    // remembered agreement.
    m_confirmedId.clear();
    m_confirmedAgreement.clear();
    sb_save->setEnabled(false);
}

void TForm_xxbdc_tfsq::taxpayerLeft()
{
    const QString id = ed_qyid->text();
    if (id.trimmed().isEmpty()) {
        sb_find->setEnabled(false);
        return;
    }
    try {
        // The check shows its own message, so a refusal only has to keep the look-up disabled.
        if (!check_czqx(id.trimmed())) {
            sb_find->setEnabled(false);
            return;
        }
        const QVariant name =
            m_context.db().scalar(QStringLiteral("select dwmc from dy_kpdw where qy_id=:qyid"),
                                  {{QStringLiteral("qyid"), platform::DbSession::keyText(id)}});
        if (name.isValid()) {
            lb_dwmc->setText(name.toString());
            sb_save->setEnabled(false);
        }
        sb_find->setEnabled(true);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        sb_find->setEnabled(false);
    }
}

void TForm_xxbdc_tfsq::find()
{
    // Without an agreement number the click changes nothing, and a pair found earlier stays
    // remembered.
    if (ed_hth->text().isEmpty())
        return;
    const QString id = ed_qyid->text();
    const QString number = ed_hth->text().trimmed();
    // Dropped before the query, so a look-up that throws or finds nothing cannot leave save()
    // pointing at the previous agreement.
    forgetAgreement();
    try {
        const std::optional<RefundAgreement> found = findRefundAgreement(m_context.db(), id, number);
        if (found) {
            lb_gfr->setText(found->buyer);
            lb_sfzhm->setText(found->idNumber);
            lb_zz->setText(found->buyerAddress);
            lb_fcmc->setText(found->estate);
            lb_qh->setText(found->phase);
            lb_lh->setText(found->building);
            lb_sh->setText(found->room);
            lb_fcdz->setText(found->location);
            lb_jzmj->setText(shell::formatAmount(found->floorArea));
            lb_dj->setText(shell::formatAmount(found->unitPrice));
            lb_zje->setText(shell::formatAmount(found->totalPrice));
            // A paid amount that is not above zero is shown as a plain 0.
            lb_yfje->setText(found->paid > 0 ? shell::formatAmount(found->paid) : QStringLiteral("0"));
            // The same two values that went into the query are kept, so save() addresses the
            // agreement that was shown.
            m_confirmedId = id;
            m_confirmedAgreement = number;
            sb_save->setEnabled(true);
        }
        if (found && !found->returned())
            DBGridEh_fp->open(m_context.db(), agreementInvoiceQuery(id, number),
                              QStringLiteral("a.kprq,a.fphm"));
        else
            lb_ts->setText(QStringLiteral("该协议已无效,您不能再做退房处理!"));
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

void TForm_xxbdc_tfsq::save()
{
    if (m_confirmedId.isEmpty())
        return;
    try {
        // The state is read again because the agreement may have been returned since the look-up,
        // or may already have been returned when it was found. Only Open goes on to the grant; the
        // other two states explain themselves and return.
        switch (checkAgreementOpen(m_context.db(), m_confirmedId, m_confirmedAgreement)) {
        case AgreementState::Missing:
            m_context.prompter().message(this, QStringLiteral("该房产信息不存在！"));
            return;
        case AgreementState::Returned:
            m_context.prompter().message(this, QStringLiteral("该房产已做退房处理！"));
            return;
        case AgreementState::Open:
            break;
        }
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        return;
    }
    RefundGrant grant;
    grant.taxpayerId = m_confirmedId;
    grant.agreementNumber = m_confirmedAgreement;
    grant.from = dtp_rq1->date();
    grant.to = dtp_rq2->date();
    grant.operatorCode = m_context.login().currentOperatorCode;
    // The lambda captures the grant by reference, which is enough as long as the helper runs it
    // before returning its result.
    const bool saved = shell::SaveInTransaction(
        m_context.db(),
        {m_context.prompter(), this, QStringLiteral("授权数据保存成功！"),
         QStringLiteral("授权数据保存失败！")},
        [&] { grantRefundPermission(m_context.db(), m_context.login().operateOffices, grant); });
    // After a failure the dates and the remembered pair stay, so the operator can try again
    // without a new look-up.
    if (saved) {
        ed_qyid->clear();
        reset();
    }
}

} // namespace taxpayers
