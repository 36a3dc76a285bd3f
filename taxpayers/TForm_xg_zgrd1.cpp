/*
 * Shows one grant, partly in read-only fields, and passes the editable values back as a
 * GrantChange. The constructor builds the fields, blanks them with reset() and then calls load(),
 * which sets m_confirmedGrantNo as its last step. That number is the sign of a complete load:
 * without it the save button stays disabled, and with it save() knows which grant to change. The
 * status travels as text but is shown as three radio buttons, so load() and save() each hold one
 * direction of the same mapping and must be changed together.
 */
#include "taxpayers/TForm_xg_zgrd1.h"

#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "taxpayers/QualificationChange.h"
#include "taxpayers/QualificationGrant.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace taxpayers {

using shell::namedButton;
using shell::namedEdit;
using shell::namedLabel;

namespace {

// Read-only stops the user's typing but not setText(), which load() uses to fill these fields.
QLineEdit *readOnlyEdit(const QString &name)
{
    QLineEdit *edit = namedEdit(name);
    edit->setReadOnly(true);
    return edit;
}

QRadioButton *radio(const QString &text, const QString &name)
{
    auto *button = new QRadioButton(text);
    button->setObjectName(name);
    return button;
}

} // namespace

TForm_xg_zgrd1::TForm_xg_zgrd1(shell::AppContext &context, const QString &grantNo, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_xg_zgrd1"));
    setWindowTitle(QStringLiteral("开票认定资格修改"));

    ed_qyid = readOnlyEdit(QStringLiteral("ed_qyid"));
    ed_kprmc = readOnlyEdit(QStringLiteral("ed_kprmc"));
    ed_fplx = readOnlyEdit(QStringLiteral("ed_fplx"));
    ed_skzzh = readOnlyEdit(QStringLiteral("ed_skzzh"));
    ed_skfwh = readOnlyEdit(QStringLiteral("ed_skfwh"));
    ed_yxqxq = readOnlyEdit(QStringLiteral("ed_yxqxq"));
    ed_rdrq = readOnlyEdit(QStringLiteral("ed_rdrq"));
    cbb_kpxe = new QComboBox;
    cbb_kpxe->setObjectName(QStringLiteral("cbb_kpxe"));
    cbb_kpxe->setEditable(true);
    // The limit can be picked or typed freely; NoInsert keeps a typed amount from being added to
    // the list on Enter.
    cbb_kpxe->setInsertPolicy(QComboBox::NoInsert);
    ed_kpfs = namedEdit(QStringLiteral("ed_kpfs"));
    dtp_yxrqz = shell::namedDatePicker(QStringLiteral("dtp_yxrqz"));
    ed_ykpje = namedEdit(QStringLiteral("ed_ykpje"));
    ed_yzfje = namedEdit(QStringLiteral("ed_yzfje"));
    rb_1 = radio(QStringLiteral("正常开票"), QStringLiteral("rb_1"));
    rb_2 = radio(QStringLiteral("暂停开票"), QStringLiteral("rb_2"));
    rb_3 = radio(QStringLiteral("注销开票"), QStringLiteral("rb_3"));
    // The group keeps the three buttons exclusive. None is checked at first, and that lasts if
    // load() finds no status it knows.
    auto *statuses = new QButtonGroup(this);
    statuses->addButton(rb_1);
    statuses->addButton(rb_2);
    statuses->addButton(rb_3);
    cb_fwy = new QCheckBox(QStringLiteral("禁止输入开票项目"));
    cb_fwy->setObjectName(QStringLiteral("cb_fwy"));
    ed_printno = namedEdit(QStringLiteral("ed_printno"), "dy_kpzg", "printno");
    sb_save = namedButton(QStringLiteral("保存"), QStringLiteral("sb_save"));
    sb_cancel = namedButton(QStringLiteral("取消"), QStringLiteral("sb_cancel"));

    auto *grid = new QGridLayout;
    const std::pair<const char *, const char *> captions[] = {
        {"微机编码：", "lb_qyid"},    {"开票人名称：", "lb_kprmc"}, {"发票类型：", "lb_fplx"},
        {"税控装置号：", "lb_skzzh"}, {"税控防伪号：", "lb_skfwh"}, {"有限期限起：", "lb_yxqxq"},
        {"认定日期：", "lb_rdrq"},    {"开票限额：", "lb_kpxe"},    {"开票份数：", "lb_kpfs"},
        {"有限期限止：", "lb_yxrqz"}, {"月开票金额：", "lb_ykpje"}, {"月作废金额：", "lb_yzfje"},
        {"打印机号：", "lb_printno"},
    };
    // Paired with captions by position, so both arrays need the same order and length. The loop
    // bound 13 and row 12 of the printer note, which sits beside the last field, depend on that
    // length too.
    QWidget *const fields[] = {ed_qyid,  ed_kprmc, ed_fplx,   ed_skzzh, ed_skfwh, ed_yxqxq,  ed_rdrq,
                               cbb_kpxe, ed_kpfs,  dtp_yxrqz, ed_ykpje, ed_yzfje, ed_printno};
    for (int i = 0; i < 13; ++i) {
        grid->addWidget(
            namedLabel(QString::fromUtf8(captions[i].first), QString::fromLatin1(captions[i].second)), i, 0);
        grid->addWidget(fields[i], i, 1);
    }
    grid->addWidget(namedLabel(QStringLiteral("(领取打印机标识)"), QStringLiteral("lb_printnote")), 12, 2);
    auto *status = new QGroupBox(QStringLiteral("认定状态："));
    status->setObjectName(QStringLiteral("gb_rdzt"));
    auto *statusLayout = new QHBoxLayout(status);
    statusLayout->addWidget(rb_1);
    statusLayout->addWidget(rb_2);
    statusLayout->addWidget(rb_3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sb_save);
    buttons->addWidget(sb_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(status);
    layout->addWidget(cb_fwy);
    layout->addLayout(buttons);

    ed_printno->installEventFilter(this);
    connect(sb_save, &QPushButton::clicked, this, [this] { save(); });
    connect(sb_cancel, &QPushButton::clicked, this, &QDialog::close);

    // Blank fields come first, so a grant that isn't found or a database error leaves an empty
    // form and not a half-built one.
    reset();
    try {
        load(grantNo);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
    sb_save->setEnabled(!m_confirmedGrantNo.isEmpty());
}

bool TForm_xg_zgrd1::eventFilter(QObject *watched, QEvent *event)
{
    // The number is tested only when the focus leaves for another control. A bad one brings a
    // warning, but the text stays and the focus change goes ahead.
    if (watched == ed_printno && shell::leftForAnotherControl(event) &&
        !printerNumberAcceptable(ed_printno->text()))
        m_context.prompter().message(this, printerNumberMessage(), platform::Prompter::Icon::Warning);
    return QDialog::eventFilter(watched, event);
}

void TForm_xg_zgrd1::reset()
{
    for (QLineEdit *edit :
         {ed_qyid, ed_kprmc, ed_skzzh, ed_skfwh, ed_rdrq, ed_yxqxq, ed_fplx, ed_kpfs, ed_printno})
        edit->clear();
    cbb_kpxe->clear();
    cbb_kpxe->setEditText(QString());
    dtp_yxrqz->setDate(QDate::currentDate());
    cb_fwy->setVisible(false);
}

void TForm_xg_zgrd1::load(const QString &grantNo)
{
    cbb_kpxe->addItems(enabledLimitAmounts(m_context.db()));
    // addItems() on an empty combo box selects its first entry. Undoing that keeps a limit from
    // showing that the grant doesn't have.
    cbb_kpxe->setCurrentIndex(-1);
    cbb_kpxe->setEditText(QString());
    const std::optional<GrantDetails> grant = loadGrant(m_context.db(), grantNo);
    // Returning here leaves m_confirmedGrantNo empty, which keeps the save button disabled.
    if (!grant)
        return;
    const QString dayFormat = QStringLiteral("yyyy年MM月dd日");
    ed_qyid->setText(grant->taxpayerId);
    ed_kprmc->setText(grant->unitName);
    ed_fplx->setText(grant->kindName);
    // The box is offered for one kind of invoice only; save() later relies on its hidden state.
    cb_fwy->setVisible(grant->kindName.trimmed() == serviceTradeKindName());
    cbb_kpxe->setEditText(grant->limitAmount);
    ed_rdrq->setText(grant->grantDate.toString(dayFormat));
    ed_yxqxq->setText(grant->validFrom.toString(dayFormat));
    ed_skzzh->setText(grant->deviceNo);
    ed_skfwh->setText(grant->antiForgeryNo);
    // QDateEdit ignores an invalid date, so a grant without a valid end date keeps today's date
    // from reset().
    dtp_yxrqz->setDate(grant->validTo);
    ed_kpfs->setText(grant->invoiceCount);
    ed_ykpje->setText(grant->monthlyAmount);
    ed_yzfje->setText(grant->monthlyVoidAmount);
    QRadioButton *const byStatus[] = {rb_1, rb_2, rb_3};
    // "02" becomes 2 and checks byStatus[1], which is rb_2. Empty or non-numeric text becomes 0,
    // and the range test then keeps the index inside the array and leaves the buttons as they are.
    const int status = grant->status.toInt();
    if (status >= 1 && status <= 3)
        byStatus[status - 1]->setChecked(true);
    cb_fwy->setChecked(grant->itemsBarred);
    ed_printno->setText(grant->printerNo);
    // Set last, so an exception from either query above can't leave a number that enables saving.
    m_confirmedGrantNo = grantNo.trimmed();
}

void TForm_xg_zgrd1::save()
{
    GrantChange change;
    change.limitText = cbb_kpxe->currentText();
    // The reverse of the mapping in load(): rb_2 gives "02". With no button checked the status is
    // passed as an empty string.
    change.status = rb_1->isChecked()   ? QStringLiteral("01")
                    : rb_2->isChecked() ? QStringLiteral("02")
                    : rb_3->isChecked() ? QStringLiteral("03")
                                        : QString();
    change.invoiceCount = ed_kpfs->text();
    change.validTo = dtp_yxrqz->date();
    change.monthlyAmount = ed_ykpje->text();
    change.monthlyVoidAmount = ed_yzfje->text();
    // isHidden() tells whether the box itself was hidden, whereas isVisible() would also be false
    // while the whole window is not shown. A hidden box counts as unchecked, even if load() had
    // set its check mark from the grant.
    change.itemsBarred = !cb_fwy->isHidden() && cb_fwy->isChecked();
    change.printerNo = ed_printno->text();
    const Outcome outcome =
        saveGrantChange(m_context.db(), m_context.login().operateOffices, m_confirmedGrantNo, change);
    // The window stays open after success as well as refusal, with the entries unchanged, so
    // further changes to the same grant can be saved.
    m_context.prompter().message(this, outcome.message,
                                 outcome.ok ? platform::Prompter::Icon::Information
                                            : platform::Prompter::Icon::Warning);
}

} // namespace taxpayers
