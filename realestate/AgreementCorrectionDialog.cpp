/*
 * Builds the search row and the fourteen-field agreement panel that the correction dialogs share,
 * and tracks which developer and agreement a save may act on. Leaving the taxpayer field confirms
 * a developer and enables the search button; a search then fills the panel and keeps the row in
 * m_agreement. Typing in either search field drops what depended on it, so the developer has to be
 * confirmed before a search, and a search has to succeed before there is an agreement to correct.
 * Derived classes follow these changes through agreementChanged().
 */
#include "realestate/AgreementCorrectionDialog.h"

#include "platform/Prompter.h"
#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace realestate {

namespace {

// One entry of the agreement panel. table and column are either both set or both null; the
// constructor tests table alone to decide whether the edit is tied to a database column.
struct PanelField
{
    const char *caption;
    const char *name;
    const char *table;
    const char *column;
};

} // namespace

AgreementCorrectionDialog::AgreementCorrectionDialog(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    // The dialog deletes itself once closed, so it must be created with new and not be used
    // through a kept pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    ed_qyid = shell::namedEdit(QStringLiteral("ed_qyid"), "dy_xxbdc", "qy_id");
    ed_hth = shell::namedEdit(QStringLiteral("ed_hth"), "dy_xxbdc", "sfdh");
    ed_dwmc = shell::namedEdit(QStringLiteral("ed_dwmc"));
    ed_dwmc->setReadOnly(true);
    setWritable(ed_dwmc, false);
    sb_find = shell::namedButton(QStringLiteral("查询"), QStringLiteral("sb_find"));
    ts_fp = shell::namedLabel(QString(), QStringLiteral("ts_fp"));
    auto *search = new QGridLayout;
    search->addWidget(shell::namedLabel(QStringLiteral("微机编码:"), QStringLiteral("lb_qyid")), 0, 0);
    search->addWidget(ed_qyid, 0, 1);
    search->addWidget(shell::namedLabel(QStringLiteral("协议号码:"), QStringLiteral("lb_hth")), 0, 2);
    search->addWidget(ed_hth, 0, 3);
    search->addWidget(sb_find, 0, 4);
    search->addWidget(shell::namedLabel(QStringLiteral("单位名称:"), QStringLiteral("lb_dwmc")), 1, 0);
    search->addWidget(ed_dwmc, 1, 1, 1, 3);
    search->addWidget(ts_fp, 2, 0, 1, 5);

    // Edits whose text a correction writes hold no more than their column.
    const PanelField fields[] = {
        {"购房人名称:", "ed_gfrmc", "dy_xxbdc", "gfrmc"}, {"证件号码:", "ed_sfzh", "dy_xxbdc", "zjhm"},
        {"购房人地址:", "ed_gfrdz", nullptr, nullptr},    {"联系电话:", "ed_lxdh", nullptr, nullptr},
        {"小区名称:", "ed_xqmc", nullptr, nullptr},       {"开发期号:", "ed_qh", nullptr, nullptr},
        {"楼幢号:", "ed_ldh", nullptr, nullptr},          {"层室号:", "ed_csh", nullptr, nullptr},
        {"房产地址:", "ed_fcdz", "dy_xxbdc", "fwdz"},     {"建筑面积:", "ed_jzmj", nullptr, nullptr},
        {"单   价:", "ed_dj", nullptr, nullptr},          {"房产总价:", "ed_fcje", nullptr, nullptr},
        {"已收金额:", "ed_ysje", nullptr, nullptr},       {"录入日期:", "ed_lrrq", nullptr, nullptr},
    };
    auto *show = new QGroupBox(QStringLiteral("协议信息"));
    show->setObjectName(QStringLiteral("sb_show"));
    auto *grid = new QGridLayout(show);
    int i = 0;
    for (const PanelField &f : fields) {
        const QString name = QString::fromLatin1(f.name);
        QLineEdit *edit = f.table ? shell::namedEdit(name, f.table, f.column) : shell::namedEdit(name);
        // The label takes the edit's name without its "ed_", so "ed_sfzh" gets "lb_sfzh". Two
        // label and edit pairs share a grid row: for i = 3 the label lands in row 1, column 2 and
        // the edit in row 1, column 3.
        grid->addWidget(shell::namedLabel(QString::fromUtf8(f.caption), QStringLiteral("lb_") + name.mid(3)),
                        i / 2, (i % 2) * 2);
        grid->addWidget(edit, i / 2, (i % 2) * 2 + 1);
        m_panel.append(edit);
        ++i;
    }
    // These indexes follow the order of fields[] above; inserting or moving an entry there makes
    // the later pointers name the wrong edits.
    ed_gfrmc = m_panel[0];
    ed_sfzh = m_panel[1];
    ed_gfrdz = m_panel[2];
    ed_lxdh = m_panel[3];
    ed_xqmc = m_panel[4];
    ed_qh = m_panel[5];
    ed_ldh = m_panel[6];
    ed_csh = m_panel[7];
    ed_fcdz = m_panel[8];
    ed_jzmj = m_panel[9];
    ed_dj = m_panel[10];
    ed_fcje = m_panel[11];
    ed_ysje = m_panel[12];
    ed_lrrq = m_panel[13];

    // Neither button is placed in a layout here; m_layout stays reachable so that a derived class
    // can add them below the panel.
    sb_save = shell::namedButton(QStringLiteral("保存修改"), QStringLiteral("sb_save"));
    sb_close = shell::namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));

    m_layout = new QVBoxLayout(this);
    m_layout->addLayout(search);
    m_layout->addWidget(show);

    setTabOrder(ed_qyid, ed_hth);
    setTabOrder(ed_hth, ed_dwmc);
    shell::EnterToNext(ed_qyid, ed_hth);
    shell::WhenLeft(ed_qyid, [this] { lookUpDeveloper(); });
    // textEdited is emitted for typing but not for setText() or clear(), so filling the fields
    // from code, as the clears below do, forgets nothing.
    connect(ed_qyid, &QLineEdit::textEdited, this, &AgreementCorrectionDialog::forgetDeveloper);
    connect(ed_hth, &QLineEdit::textEdited, this, &AgreementCorrectionDialog::forgetAgreement);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);

    ed_qyid->clear();
    ed_dwmc->clear();
    ed_hth->clear();
    ts_fp->clear();
    clearAgreementPanel();
    sb_find->setEnabled(false);
}

void AgreementCorrectionDialog::setWritable(QLineEdit *edit, bool writable)
{
    edit->setReadOnly(!writable);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, writable ? QColor(255, 255, 255) : QColor(160, 160, 164));
    edit->setPalette(p);
}

void AgreementCorrectionDialog::clearAgreementPanel()
{
    for (QLineEdit *e : std::as_const(m_panel)) {
        e->clear();
        setWritable(e, false);
    }
}

void AgreementCorrectionDialog::forgetDeveloper()
{
    m_confirmedDeveloper.clear();
    sb_find->setEnabled(false);
    forgetAgreement();
}

void AgreementCorrectionDialog::forgetAgreement()
{
    // With no agreement kept there is nothing to announce, so agreementChanged() runs once when an
    // agreement is dropped and not on every further keystroke.
    if (!m_agreement)
        return;
    m_agreement.reset();
    agreementChanged();
}

void AgreementCorrectionDialog::lookUpDeveloper()
{
    shell::CompleteTaxpayerId(ed_qyid, shell::IdCompletion::PrefixBelow15, m_context);
    const QString id = ed_qyid->text().trimmed();
    // m_confirmedDeveloper holds the keyText() form, so the typed id is converted before
    // comparing. Leaving the field with an unchanged id thus keeps the agreement already found.
    if (id.isEmpty() || platform::DbSession::keyText(id) == m_confirmedDeveloper)
        return;
    // The old developer is dropped before the checks, so a refused right, an unknown id or a
    // database error leaves none confirmed and the search disabled.
    forgetDeveloper();
    try {
        if (!shell::check_czqx(m_context, this, id))
            return;
        const std::optional<QString> name = developerName(m_context.db(), id);
        if (!name)
            return;
        ed_dwmc->setText(*name);
        m_confirmedDeveloper = platform::DbSession::keyText(id);
        sb_find->setEnabled(true);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

bool AgreementCorrectionDialog::findAgreementRow()
{
    if (m_confirmedDeveloper.isEmpty())
        return false;
    try {
        // Both queries run before the kept agreement is touched; if either throws, the panel, the
        // notice and m_agreement stay as they were.
        const std::optional<FoundAgreement> found =
            findAgreement(m_context.db(), m_confirmedDeveloper, ed_hth->text());
        ts_fp->setText(invoiceNotice(m_context.db(), m_confirmedDeveloper, ed_hth->text()));
        m_agreement.reset();
        if (found)
            showAgreement(*found);
        // Called whether or not a row was found, since the reset above may have dropped an earlier
        // agreement.
        agreementChanged();
        return found.has_value();
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        return false;
    }
}

void AgreementCorrectionDialog::showAgreement(const FoundAgreement &a)
{
    ed_gfrmc->setText(a.buyerName);
    ed_sfzh->setText(a.idNumber);
    ed_gfrdz->setText(a.buyerAddress);
    ed_lxdh->setText(a.phone);
    ed_xqmc->setText(a.community);
    ed_qh->setText(a.phase);
    ed_ldh->setText(a.building);
    ed_csh->setText(a.room);
    ed_fcdz->setText(a.address);
    ed_jzmj->setText(a.floorArea);
    ed_dj->setText(a.unitPrice);
    ed_fcje->setText(a.totalPrice);
    ed_ysje->setText(a.received);
    ed_lrrq->setText(a.entered);
    m_agreement = a;
}

CorrectionLog AgreementCorrectionDialog::correctionLog() const
{
    // The values follow the member order of CorrectionLog. The buyer's name is read from the edit
    // at the time of the call, so it can differ from the one in m_agreement if the edit was made
    // writable and changed.
    return {ed_dwmc->text(), ed_gfrmc->text(), m_context.login().currentOperatorCode,
            QDateTime::currentDateTime()};
}

} // namespace realestate
