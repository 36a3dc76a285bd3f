/*
 * Grants a taxpayer the right to issue one kind of invoice. The operator picks a kind in the tree,
 * find() confirms the typed id and fetches the name, and save() gathers the fields into one input
 * and hands it on with the confirmed id. m_confirmedId ties the steps together: editing the id
 * field clears it and disables saving, so a grant cannot go to an id typed after the look-up.
 * After a successful save, reset() prepares the form for the next taxpayer.
 */
#include "taxpayers/TForm_zgrd.h"

#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "taxpayers/QualificationGrant.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace taxpayers {

using shell::namedButton;
using shell::namedEdit;
using shell::namedLabel;

TForm_zgrd::TForm_zgrd(shell::AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_zgrd"));
    setWindowTitle(QStringLiteral("开票人资格认定"));

    m_kinds = new QTreeWidget;
    m_kinds->setObjectName(QStringLiteral("tv_fplx"));
    m_kinds->setHeaderHidden(true);
    m_kinds->setColumnCount(1);

    m_qyid = namedEdit(QStringLiteral("ed_qyid"), "dy_kpzg", "qy_id");
    m_find = namedButton(QStringLiteral("查找"), QStringLiteral("sb_find"));
    m_kprmc = namedEdit(QStringLiteral("ed_kprmc"));
    m_kpxe = new QComboBox;
    m_kpxe->setObjectName(QStringLiteral("cbb_kpxe"));
    // The limit can be typed as well as chosen. NoInsert keeps a typed amount from being added to
    // the offered list when Enter is pressed.
    m_kpxe->setEditable(true);
    m_kpxe->setInsertPolicy(QComboBox::NoInsert);
    m_kpfs = namedEdit(QStringLiteral("ed_kpfs"));
    m_skzzh = namedEdit(QStringLiteral("ed_skzzh"), "dy_kpzg", "skzzh");
    m_skfwh = namedEdit(QStringLiteral("ed_skfwh"), "dy_kpzg", "skfwh");
    m_rq1 = shell::namedDatePicker(QStringLiteral("dtp_rq1"));
    m_rq2 = shell::namedDatePicker(QStringLiteral("dtp_rq2"));
    m_rdrq = shell::namedDatePicker(QStringLiteral("dtp_rdrq"));
    m_ykpje = namedEdit(QStringLiteral("ed_ykpje"));
    m_yzfje = namedEdit(QStringLiteral("ed_yzfje"));
    m_fwy = new QCheckBox(QStringLiteral("禁止输入开票项目"));
    m_fwy->setObjectName(QStringLiteral("cb_fwy"));
    m_save = namedButton(QStringLiteral("保存"), QStringLiteral("sb_save"));
    m_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));

    auto *grid = new QGridLayout;
    grid->addWidget(namedLabel(QStringLiteral("纳税人识别号:"), QStringLiteral("lb_qyid")), 0, 0);
    grid->addWidget(m_qyid, 0, 1);
    grid->addWidget(m_find, 0, 2);
    const std::pair<QLabel *, QWidget *> rows[] = {
        {namedLabel(QStringLiteral("开票人名称："), QStringLiteral("lb_kprmc")), m_kprmc},
        {namedLabel(QStringLiteral("单张开票限额"), QStringLiteral("lb_kpxe")), m_kpxe},
        {namedLabel(QStringLiteral("发票份数"), QStringLiteral("lb_kpfs")), m_kpfs},
        {namedLabel(QStringLiteral("月开票金额"), QStringLiteral("lb_ykpje")), m_ykpje},
        {namedLabel(QStringLiteral("月作废金额"), QStringLiteral("lb_yzfje")), m_yzfje},
        {namedLabel(QStringLiteral("税控装置号"), QStringLiteral("lb_skzzh")), m_skzzh},
        {namedLabel(QStringLiteral("税控防伪号："), QStringLiteral("lb_skfwh")), m_skfwh},
        {namedLabel(QStringLiteral("有效期限起"), QStringLiteral("lb_rq1")), m_rq1},
        {namedLabel(QStringLiteral("有效期限至："), QStringLiteral("lb_rq2")), m_rq2},
        {namedLabel(QStringLiteral("认定日期："), QStringLiteral("lb_rdrq")), m_rdrq},
    };
    // Row 0 holds the id and the look-up button, so the ten pairs fill rows 1 to 10. The checkbox
    // and the note below use fixed rows 11 and 12; adding a pair means moving both.
    int line = 1;
    for (const auto &[caption, field] : rows) {
        grid->addWidget(caption, line, 0);
        // The row number advances only here, after the caption was placed, so a caption and its
        // field share a row.
        grid->addWidget(field, line++, 1, 1, 2);
    }
    grid->addWidget(m_fwy, 11, 1, 1, 2);
    grid->addWidget(
        namedLabel(QStringLiteral("注意：月开票金额和月作废金额为0时，为不限制。"), QStringLiteral("lb_zy")),
        12, 0, 1, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    auto *right = new QVBoxLayout;
    right->addLayout(grid);
    right->addStretch();
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_kinds);
    layout->addLayout(right, 1);

    shell::EnterToNext(m_qyid, m_find);
    // The targets passed here lead on in grid order, from the invoice count through the two
    // monthly amounts to the two device numbers.
    shell::NumericKeyFilter(m_kpfs, shell::NumericKeys::Decimal, m_ykpje);
    shell::NumericKeyFilter(m_ykpje, shell::NumericKeys::Decimal, m_yzfje);
    shell::NumericKeyFilter(m_yzfje, shell::NumericKeys::Decimal, m_skzzh);
    shell::EnterToNext(m_skzzh, m_skfwh);
    // An amount left empty is 0, no limit.
    for (QLineEdit *amount : {m_ykpje, m_yzfje}) {
        shell::WhenLeft(amount, [amount] {
            if (amount->text().trimmed().isEmpty())
                amount->setText(QStringLiteral("0"));
        });
    }

    // Editing the id forgets the taxpayer that the look-up confirmed.
    connect(m_qyid, &QLineEdit::textChanged, this, [this] { forgetConfirmedId(); });
    // The checkbox belongs to one kind only, so its visibility follows the tree selection.
    connect(m_kinds, &QTreeWidget::currentItemChanged, this,
            [this] { m_fwy->setVisible(selectedKindName() == serviceTradeKindName()); });
    connect(m_find, &QPushButton::clicked, this, [this] { find(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);

    // Both the tree and the limit list are read from the database. A failure is reported here, so
    // the exception does not escape the constructor.
    try {
        fillKindTree();
        // No kind has been chosen yet, so the checkbox starts hidden.
        m_fwy->setVisible(false);
        reset();
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

void TForm_zgrd::fillKindTree()
{
    m_kinds->clear();
    // Kinds hang below a single root item. selectedKindName() relies on this depth to tell a kind
    // from the heading.
    auto *root = new QTreeWidgetItem(m_kinds, QStringList(kindTreeRootName()));
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
    for (const QString &name : enabledKindNames(m_context.db())) {
        auto *item = new QTreeWidgetItem(root, QStringList(name));
        item->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    }
    m_kinds->expandAll();
}

QString TForm_zgrd::selectedKindName() const
{
    const QTreeWidgetItem *item = m_kinds->currentItem();
    // The root has no parent, so selecting it gives an empty name, just as no selection does.
    return item && item->parent() ? item->text(0) : QString();
}

void TForm_zgrd::forgetConfirmedId()
{
    // Id and button change together, so Save is not offered without a confirmed taxpayer.
    m_confirmedId.clear();
    m_save->setEnabled(false);
}

// The kind selected in the tree is kept, so several taxpayers can be granted the same kind in a
// row. Throws DbError when the limits cannot be read, which both callers catch.
void TForm_zgrd::reset()
{
    m_qyid->clear();
    m_kprmc->clear();
    m_kprmc->setReadOnly(true);
    m_kpxe->clear();
    // Clearing first avoids duplicates, as the limits are read again on each reset. Adding items
    // to an empty combo box selects the first one, so the selection and the edit text are then
    // emptied to make the operator choose a limit.
    m_kpxe->addItems(enabledLimitAmounts(m_context.db()));
    m_kpxe->setCurrentIndex(-1);
    m_kpxe->setEditText(QString());
    m_skzzh->clear();
    m_skfwh->clear();
    m_kpfs->clear();
    // 0 means no limit for the monthly amounts, as the note on the form says.
    m_ykpje->setText(QStringLiteral("0"));
    m_yzfje->setText(QStringLiteral("0"));
    const QDate today = QDate::currentDate();
    m_rq1->setDate(today);
    m_rq2->setDate(today);
    m_rdrq->setDate(today);
    // Called directly because clearing an id field that is already empty emits no textChanged.
    forgetConfirmedId();
}

void TForm_zgrd::find()
{
    // Comes before the empty check, so even a look-up without an id withdraws the earlier
    // confirmation.
    forgetConfirmedId();
    if (m_qyid->text().isEmpty())
        return;
    const QString id = m_qyid->text().trimmed();
    try {
        QString name;
        const Outcome found = findGrantTaxpayer(m_context.db(), m_context.login().operateOffices, id, &name);
        // Message and result are judged separately: a look-up may succeed and still carry a
        // warning, in which case the taxpayer is confirmed after the message.
        if (!found.message.isEmpty())
            m_context.prompter().message(this, found.message, platform::Prompter::Icon::Warning);
        if (!found.ok)
            return;
        m_kprmc->setText(name);
        m_confirmedId = id;
        m_save->setEnabled(true);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

void TForm_zgrd::save()
{
    GrantInput input;
    // Limit, count and amounts are passed on as typed text; this form does not convert them.
    input.kindName = selectedKindName();
    input.limitText = m_kpxe->currentText();
    input.skzzh = m_skzzh->text();
    input.skfwh = m_skfwh->text();
    input.rdrq = m_rdrq->date();
    input.yxrqq = m_rq1->date();
    input.yxrqz = m_rq2->date();
    input.kpfs = m_kpfs->text();
    input.ykpje = m_ykpje->text();
    input.yzfje = m_yzfje->text();
    input.itemsBarred = m_fwy->isChecked();
    // The id is the confirmed one, not the current text of the field.
    const Outcome outcome = saveGrant(m_context.db(), m_context.login().operateOffices,
                                      m_context.login().currentOperatorCode, m_confirmedId, input);
    if (!outcome.message.isEmpty()) {
        m_context.prompter().message(this, outcome.message,
                                     outcome.ok ? platform::Prompter::Icon::Information
                                                : platform::Prompter::Icon::Warning);
    }
    // A refused save keeps the entries, so the operator can correct them and save again.
    if (!outcome.ok)
        return;
    // The grant has been accepted by now. An error here comes from reloading the limits and gets
    // its own message, apart from the outcome of the save.
    try {
        reset();
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

} // namespace taxpayers
