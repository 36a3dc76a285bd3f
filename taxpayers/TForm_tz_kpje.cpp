/*
 * Looks up a taxpayer, shows the limits and month totals of one grant, and saves an extra amount
 * for it. Leaving the id field runs checkId(), which fills the kinds and sets m_confirmedId;
 * showGrant() then loads the grant, at once if there is a single kind, otherwise through find().
 * Signals from the id and kind fields clear the loaded grant number, so the order in which code
 * fills these fields matters. save() gathers the input, and a successful outcome empties the form
 * for the next taxpayer.
 */
#include "taxpayers/TForm_tz_kpje.h"

#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "taxpayers/MonthlyExtra.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace taxpayers {

using shell::namedButton;
using shell::namedEdit;
using shell::namedLabel;

TForm_tz_kpje::TForm_tz_kpje(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_tz_kpje"));
    setWindowTitle(QStringLiteral("调整许可金额"));

    ed_qyid = namedEdit(QStringLiteral("ed_qyid"));
    ed_nsrmc = namedEdit(QStringLiteral("ed_nsrmc"));
    ed_nsrmc->setReadOnly(true);
    cbb_fplx = new QComboBox;
    cbb_fplx->setObjectName(QStringLiteral("cbb_fplx"));
    ed_rdkpje = namedEdit(QStringLiteral("ed_rdkpje"));
    ed_rdzfje = namedEdit(QStringLiteral("ed_rdzfje"));
    ed_kpje = namedEdit(QStringLiteral("ed_kpje"));
    ed_zfje = namedEdit(QStringLiteral("ed_zfje"));
    // These four are for display, so their background takes the window colour to set them apart
    // from the fields that accept input.
    for (QLineEdit *shown : {ed_rdkpje, ed_rdzfje, ed_kpje, ed_zfje}) {
        shown->setReadOnly(true);
        QPalette grey = shown->palette();
        grey.setColor(QPalette::Base, palette().color(QPalette::Window));
        shown->setPalette(grey);
    }
    ed_zjkpje = namedEdit(QStringLiteral("ed_zjkpje"));
    ed_zjzfje = namedEdit(QStringLiteral("ed_zjzfje"));
    Memo_bz = new QPlainTextEdit;
    Memo_bz->setObjectName(QStringLiteral("Memo_bz"));
    shell::refuseControlCharacters(Memo_bz);
    sb_find = namedButton(QStringLiteral("查询"), QStringLiteral("sb_find"));
    sb_edit = namedButton(QStringLiteral("保存"), QStringLiteral("sb_edit"));
    sb_view = namedButton(QStringLiteral("查看追加信息"), QStringLiteral("sb_view"));
    sb_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));

    auto *grid = new QGridLayout;
    const std::pair<const char *, QWidget *> rows[] = {
        {"纳税人识别号:", ed_qyid},     {"开票人名称：", ed_nsrmc},     {"发票类型:", cbb_fplx},
        {"认定月开票限额:", ed_rdkpje}, {"认定月作废限额:", ed_rdzfje}, {"本月已开具金额:", ed_kpje},
        {"本月已作废金额:", ed_zfje},
    };
    int line = 0;
    // The label takes its object name from the field by dropping three characters: ed_qyid gives
    // lb_qyid. line is raised only when the field is added, so the label has to be added first to
    // land in the same row.
    for (const auto &[caption, field] : rows) {
        grid->addWidget(
            namedLabel(QString::fromUtf8(caption), QStringLiteral("lb_") + field->objectName().mid(3)), line,
            0);
        grid->addWidget(field, line++, 1);
    }
    grid->addWidget(sb_find, 0, 2);
    auto *approval = new QGroupBox(QStringLiteral("批准情况:"));
    approval->setObjectName(QStringLiteral("gb_pzqk"));
    auto *approvalLayout = new QGridLayout(approval);
    approvalLayout->addWidget(namedLabel(QStringLiteral("追加开票金额:"), QStringLiteral("lb_zjkpje")), 0, 0);
    approvalLayout->addWidget(ed_zjkpje, 0, 1);
    approvalLayout->addWidget(namedLabel(QStringLiteral("追加作废金额:"), QStringLiteral("lb_zjzfje")), 1, 0);
    approvalLayout->addWidget(ed_zjzfje, 1, 1);
    approvalLayout->addWidget(namedLabel(QStringLiteral("税务机关意见:"), QStringLiteral("lb_bz")), 2, 0);
    approvalLayout->addWidget(Memo_bz, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(sb_view);
    buttons->addStretch();
    buttons->addWidget(sb_edit);
    buttons->addWidget(sb_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(approval);
    layout->addWidget(
        namedLabel(QStringLiteral("您只能对金额追加,追加金不影响认定金额。"), QStringLiteral("lb_zy")));
    layout->addLayout(buttons);

    shell::EnterToNext(ed_qyid, ed_nsrmc);
    shell::NumericKeyFilter(ed_zjkpje, shell::NumericKeys::Decimal);
    shell::NumericKeyFilter(ed_zjzfje, shell::NumericKeys::Decimal);
    // eventFilter() acts on these three fields; another field that needs work on leaving must be
    // added here as well as there.
    for (QLineEdit *left : {ed_qyid, ed_zjkpje, ed_zjzfje})
        left->installEventFilter(this);
    // textChanged also fires when code changes the text, so clearing a filled id in reset()
    // forgets the taxpayer too. The same holds for the kind below: filling or selecting in the
    // combo box drops the loaded grant.
    connect(ed_qyid, &QLineEdit::textChanged, this, [this] { forgetTaxpayer(); });
    connect(cbb_fplx, &QComboBox::currentTextChanged, this, [this] { forgetGrant(); });
    connect(sb_find, &QPushButton::clicked, this, [this] { find(); });
    connect(sb_edit, &QPushButton::clicked, this, [this] { save(); });
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);

    reset();
}

bool TForm_tz_kpje::eventFilter(QObject *watched, QEvent *event)
{
    if (shell::leftForAnotherControl(event)) {
        if (watched == ed_qyid) {
            checkId();
        } else if (watched == ed_zjkpje || watched == ed_zjzfje) {
            // An amount left blank becomes "0", so the field shows a number again once the focus
            // moves on.
            auto *edit = static_cast<QLineEdit *>(watched);
            if (edit->text().trimmed().isEmpty())
                edit->setText(QStringLiteral("0"));
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_tz_kpje::reset()
{
    ed_qyid->clear();
    ed_nsrmc->clear();
    cbb_fplx->clear();
    ed_rdkpje->clear();
    ed_rdzfje->clear();
    for (QLineEdit *amount : {ed_kpje, ed_zfje, ed_zjkpje, ed_zjzfje})
        amount->setText(QStringLiteral("0"));
    Memo_bz->clear();
    // Called outright because clearing an already empty id emits no textChanged, and the
    // remembered ids must be gone in that case too.
    forgetTaxpayer();
}

// A grant number has meaning only for the taxpayer it was loaded for, so both are dropped
// together.
void TForm_tz_kpje::forgetTaxpayer()
{
    m_confirmedId.clear();
    forgetGrant();
}

void TForm_tz_kpje::forgetGrant()
{
    m_loadedGrantNo.clear();
    m_loadedKind.clear();
}

void TForm_tz_kpje::checkId()
{
    // Leaving the id again after it was confirmed changes nothing.
    if (!m_confirmedId.isEmpty())
        return;
    if (ed_qyid->text().isEmpty()) {
        sb_find->setEnabled(false);
        return;
    }
    try {
        QString name;
        QList<GrantKind> kinds;
        const Outcome found = findExtraTaxpayer(m_context.db(), m_context.login().operateOffices,
                                                ed_qyid->text(), &name, &kinds);
        // The message is shown before ok is tested, since a successful lookup may carry one as
        // well.
        if (!found.message.isEmpty())
            m_context.prompter().message(this, found.message, platform::Prompter::Icon::Warning);
        if (!found.ok) {
            sb_find->setEnabled(false);
            return;
        }
        ed_nsrmc->setText(name);
        cbb_fplx->clear();
        for (const GrantKind &kind : kinds)
            cbb_fplx->addItem(kind.name, kind.code);
        // An empty combo box selects the first item added to it. Taking the selection back makes
        // the user pick the kind when there are several.
        cbb_fplx->setCurrentIndex(-1);
        // Must be set before showGrant(), which reads the grant and the totals by this id.
        m_confirmedId = ed_qyid->text().trimmed();
        if (kinds.size() == 1) {
            // Select first, load second: the selection triggers forgetGrant(), which would wipe a
            // grant loaded before it, and showGrant() stores the selected text as m_loadedKind.
            cbb_fplx->setCurrentIndex(0);
            showGrant(kinds.first().code);
        }
        sb_find->setEnabled(true);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

void TForm_tz_kpje::find()
{
    if (m_confirmedId.isEmpty())
        return;
    try {
        showGrant(kindCodeOf(m_context.db(), cbb_fplx->currentText()));
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

// Lets a DbError pass through, so callers have to catch it, as checkId() and find() do. The month
// totals are read whether or not a grant was found.
void TForm_tz_kpje::showGrant(const QString &kindCode)
{
    // Clearing first means that a missing grant or an error further down leaves no earlier grant
    // number behind.
    forgetGrant();
    if (const std::optional<GrantLimits> grant = loadGrantLimits(m_context.db(), m_confirmedId, kindCode)) {
        m_loadedGrantNo = grant->grantNo;
        m_loadedKind = cbb_fplx->currentText();
        ed_rdkpje->setText(grant->monthlyAmount);
        ed_rdzfje->setText(grant->monthlyVoidAmount);
    }
    const MonthTotals totals = monthTotals(m_context.db(), m_confirmedId, kindCode);
    ed_kpje->setText(totals.issued);
    ed_zfje->setText(totals.voided);
}

void TForm_tz_kpje::save()
{
    ExtraInput input;
    input.confirmedId = m_confirmedId;
    input.kindName = cbb_fplx->currentText();
    // The number counts only for the kind it was loaded with. If it was loaded for one kind and
    // another is selected now, an empty number is passed; with nothing loaded it is empty anyway.
    input.grantNo = m_loadedKind == input.kindName ? m_loadedGrantNo : QString();
    input.extraAmount = ed_zjkpje->text();
    input.extraVoidAmount = ed_zjzfje->text();
    input.opinion = Memo_bz->toPlainText();
    // The amounts go over as typed text without a check here; the outcome decides the icon and
    // supplies the message.
    const Outcome outcome = saveMonthlyExtra(m_context.db(), m_context.login().operateOffices,
                                             m_context.login().currentOperatorCode, input);
    m_context.prompter().message(this, outcome.message,
                                 outcome.ok ? platform::Prompter::Icon::Information
                                            : platform::Prompter::Icon::Warning);
    // After a refusal the entries stay in place, so the user can correct them and save again.
    if (outcome.ok)
        reset();
}

} // namespace taxpayers
