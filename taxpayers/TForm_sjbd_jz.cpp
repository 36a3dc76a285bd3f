/*
 * Books or reverses one month for an invoice kind and shows whether that month is booked. The kind
 * and the period are read from the widgets at each action, and the kind's name is turned into its
 * code every time. showStatus is the centre: it asks for the month's state and enables either
 * booking or reversal to match. refreshStatus does the same after emptying the message box, while
 * a booking run calls showStatus directly to keep its own lines. The office tree is loaded
 * separately, on the first show.
 */
#include "taxpayers/TForm_sjbd_jz.h"

#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/OfficeTree.h"
#include "taxpayers/ComparisonKinds.h"
#include "taxpayers/MonthlyBookkeeping.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace taxpayers {

using shell::namedButton;
using shell::namedLabel;

namespace {

// Builds a spin box that is changed by its arrows. QSpinBox has no setting for this alone, so the
// line edit inside it is found and made read-only.
QSpinBox *spinBox(const QString &name, int from, int to)
{
    auto *box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(from, to);
    // Spin buttons only: a typed year or month could name a period nobody meant.
    if (auto *edit = box->findChild<QLineEdit *>())
        edit->setReadOnly(true);
    return box;
}

} // namespace

TForm_sjbd_jz::TForm_sjbd_jz(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_sjbd_jz"));
    setWindowTitle(QStringLiteral("发票开具和申报数据记帐"));

    const int thisYear = QDate::currentDate().year();
    cbb_fplx = new QComboBox;
    cbb_fplx->setObjectName(QStringLiteral("cbb_fplx"));
    se_year = spinBox(QStringLiteral("se_year"), thisYear - 5, thisYear);
    se_month = spinBox(QStringLiteral("se_month"), 1, 12);
    lb_jzrq = namedLabel(QString(), QStringLiteral("lb_jzrq"));
    memo_jz = new QPlainTextEdit;
    memo_jz->setObjectName(QStringLiteral("memo_jz"));
    memo_jz->setReadOnly(true);
    ctr_jzswjg = new shell::OfficeTree;
    ctr_jzswjg->setObjectName(QStringLiteral("ctr_jzswjg"));
    // The ticks are not handed to booking or reversal, which take a year, a month and a kind; the
    // labels under the tree tell the operator that no choice is needed.
    ctr_jzswjg->setCheckable(true);
    sb_jz = namedButton(QStringLiteral("记帐"), QStringLiteral("sb_jz"));
    sb_fjz = namedButton(QStringLiteral("反记帐"), QStringLiteral("sb_fjz"));
    sb_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));

    auto *fields = new QGridLayout;
    fields->addWidget(namedLabel(QStringLiteral("发票类型："), QStringLiteral("lb_fplx")), 0, 0);
    fields->addWidget(cbb_fplx, 0, 1, 1, 3);
    fields->addWidget(namedLabel(QStringLiteral("年份："), QStringLiteral("lb_year")), 1, 0);
    fields->addWidget(se_year, 1, 1);
    fields->addWidget(namedLabel(QStringLiteral("月份："), QStringLiteral("lb_month")), 1, 2);
    fields->addWidget(se_month, 1, 3);
    fields->addWidget(namedLabel(QStringLiteral("最近记帐时间："), QStringLiteral("lb_zjjzsj")), 2, 0);
    fields->addWidget(lb_jzrq, 2, 1, 1, 3);
    fields->addWidget(namedLabel(QStringLiteral("提示信息："), QStringLiteral("lb_tsxx")), 3, 0);
    fields->addWidget(memo_jz, 4, 0, 1, 4);

    auto *offices = new QGroupBox(QStringLiteral("选择税务机关"));
    offices->setObjectName(QStringLiteral("gb_swjg"));
    auto *officeLayout = new QVBoxLayout(offices);
    officeLayout->addWidget(ctr_jzswjg);
    officeLayout->addWidget(
        namedLabel(QStringLiteral("系统根据用户权限进行加工，"), QStringLiteral("lb_ts1")));
    officeLayout->addWidget(namedLabel(QStringLiteral("不须选择。"), QStringLiteral("lb_ts2")));

    auto *top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addWidget(offices, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sb_jz);
    buttons->addWidget(sb_fjz);
    buttons->addWidget(sb_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // Both start locked, and if the first status read fails they stay so, because showStatus sets
    // them only after a successful read.
    sb_jz->setEnabled(false);
    sb_fjz->setEnabled(false);
    try {
        cbb_fplx->addItems(enabledKindNames(m_context.db()));
    } catch (const platform::DbError &e) {
        m_context.prompter().message(this, e.message());
    }
    cbb_fplx->setCurrentIndex(-1);
    shell::DefaultPreviousMonth(se_year, se_month);
    // Called before the signals are connected, so setting the kind and the period above does not
    // query the status several times over.
    refreshStatus();

    connect(cbb_fplx, &QComboBox::currentTextChanged, this, &TForm_sjbd_jz::refreshStatus);
    connect(se_month, &QSpinBox::valueChanged, this, &TForm_sjbd_jz::refreshStatus);
    connect(sb_jz, &QPushButton::clicked, this, &TForm_sjbd_jz::book);
    connect(sb_fjz, &QPushButton::clicked, this, &TForm_sjbd_jz::reverse);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
}

// Loads the office tree on the first show only; later shows keep the tree and its ticks.
void TForm_sjbd_jz::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_treeLoaded)
        return;
    // Set before the load, so a failed load is reported once and not tried again each time the
    // window is shown.
    m_treeLoaded = true;
    try {
        shell::LoadOfficeTree(ctr_jzswjg, m_context, QStringLiteral("jzswjg"),
                              m_context.login().currentOperatorCode);
    } catch (const platform::DbError &e) {
        m_context.prompter().message(this, e.message());
    }
}

// Starts with an empty message box, for a newly chosen month or kind and after a reversal, so that
// lines about another state do not remain.
void TForm_sjbd_jz::refreshStatus()
{
    memo_jz->clear();
    showStatus();
}

// Adds the month's state beneath whatever the message box holds. After a successful read exactly
// one of the two buttons is enabled; if a read throws, both keep the state they had.
void TForm_sjbd_jz::showStatus()
{
    try {
        const QString kind = kindCodeForName(m_context.db(), cbb_fplx->currentText());
        const BookingStatus status =
            MonthlyBookkeeping(m_context, this).status(se_year->value(), se_month->value(), kind);
        if (status.booked) {
            // The date is written out with leading zeros: 5 March 2024 appears as 2024年03月05日.
            lb_jzrq->setText(status.bookedOn.toString(QStringLiteral("yyyy年MM月dd日")));
            addLines({QStringLiteral("本月已记帐！")});
        } else {
            lb_jzrq->clear();
            addLines({QStringLiteral("本月未记帐！")});
        }
        sb_jz->setEnabled(!status.booked);
        sb_fjz->setEnabled(status.booked);
    } catch (const platform::DbError &e) {
        m_context.prompter().message(this, e.message());
    }
}

void TForm_sjbd_jz::addLines(const QStringList &lines)
{
    for (const QString &line : lines)
        memo_jz->appendPlainText(line);
}

// Resolves the kind, runs the booking with progress lines, then adds the lines of the outcome and
// the new status. If the kind cannot be read, it returns before any booking starts.
void TForm_sjbd_jz::book()
{
    QString kind;
    try {
        kind = kindCodeForName(m_context.db(), cbb_fplx->currentText());
    } catch (const platform::DbError &e) {
        m_context.prompter().message(this, e.message());
        return;
    }
    MonthlyBookkeeping bookkeeping(m_context, this);
    const BookingOutcome outcome = bookkeeping.book(
        se_year->value(), se_month->value(), kind, [this](int n, int total, const QString &id) {
            // One line per report, so the box keeps a record of the run: the second of three
            // taxpayers begins with 正在处理第2户（共3户）.
            memo_jz->appendPlainText(
                QStringLiteral("正在处理第%1户（共%2户）：%3").arg(n).arg(total).arg(id));
            // Repaints the box while the run goes on. User input is left out, so the month cannot
            // be changed and the buttons cannot be pressed again in the middle of it.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    addLines(outcome.lines);
    // The run's lines stay; the status beneath them says what the month is now.
    showStatus();
}

// Returns without reversing anything if the kind's code cannot be read. Otherwise the period shown
// in the spin boxes is reversed.
void TForm_sjbd_jz::reverse()
{
    QString kind;
    try {
        kind = kindCodeForName(m_context.db(), cbb_fplx->currentText());
    } catch (const platform::DbError &e) {
        m_context.prompter().message(this, e.message());
        return;
    }
    MonthlyBookkeeping(m_context, this).reverse(se_year->value(), se_month->value(), kind);
    // Whatever the reversal did, the window shows the month as it now stands.
    refreshStatus();
}

} // namespace taxpayers
