/*
 * Works on a list of idle sellers that the database keeps per operator code; the grid is only a
 * view of it. find() builds the list up to the cutoff date, spareCurrent() handles the one row the
 * operator wants left alone, and suspendAll() goes through whatever is still listed and then
 * empties the list. The three end in refresh(), which reads the list again, and quit() empties it
 * before the window closes.
 */
#include "taxpayers/TForm_xxbdc_3no.h"

#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridModel.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"
#include "shell/SaveTransaction.h"
#include "taxpayers/IdleSellers.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace taxpayers {

using shell::namedButton;

TForm_xxbdc_3no::TForm_xxbdc_3no(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_xxbdc_3no"));
    setWindowTitle(QStringLiteral("销售不动产三个月未使用管理"));

    dt_sj = shell::namedDatePicker(QStringLiteral("dt_sj"));
    bsSkinButton1 = namedButton(QStringLiteral("查询"), QStringLiteral("bsSkinButton1"));
    bb_notk = namedButton(QStringLiteral("当前户暂不停开"), QStringLiteral("bb_notk"));
    bb_tk = namedButton(QStringLiteral("全部停开"), QStringLiteral("bb_tk"));
    bb_quit = namedButton(QStringLiteral("退出"), QStringLiteral("bb_quit"));
    auto *top = new QHBoxLayout;
    top->addWidget(shell::namedLabel(QStringLiteral("计算截止日期"), QStringLiteral("lb_sj")));
    top->addWidget(dt_sj);
    top->addWidget(bsSkinButton1);
    top->addStretch();
    for (QPushButton *b : {bb_notk, bb_tk, bb_quit})
        top->addWidget(b);

    DBGridEh1 = shell::resultGrid(QStringLiteral("DBGridEh1"), idleSellerColumns());

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);
    resize(1000, 560);

    // The cutoff starts at today; the operator moves it back to review an earlier day.
    dt_sj->setDate(QDate::currentDate());
    // The first refresh() can already show rows stored under this operator's code, yet sparing and
    // suspending stay off until find() has run in this window.
    bb_notk->setEnabled(false);
    bb_tk->setEnabled(false);
    refresh();

    connect(bsSkinButton1, &QPushButton::clicked, this, &TForm_xxbdc_3no::find);
    connect(bb_notk, &QPushButton::clicked, this, &TForm_xxbdc_3no::spareCurrent);
    connect(bb_tk, &QPushButton::clicked, this, &TForm_xxbdc_3no::suspendAll);
    connect(bb_quit, &QPushButton::clicked, this, &TForm_xxbdc_3no::quit);
}

void TForm_xxbdc_3no::refresh()
{
    shell::openGrid(DBGridEh1, m_context, this, idleSellerQuery(m_context.login().currentOperatorCode),
                    idleSellerOrder());
}

void TForm_xxbdc_3no::find()
{
    // The transaction lives inside the try block, so if the listing throws, it goes out of scope
    // uncommitted before the message appears and is not held while the operator reads it.
    try {
        platform::ScopedTransaction transaction(m_context.db());
        listIdleSellers(m_context.db(), m_context.login().currentOperatorCode, dt_sj->date());
        transaction.commit();
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
    refresh();
    bb_notk->setEnabled(true);
    bb_tk->setEnabled(true);
}

void TForm_xxbdc_3no::spareCurrent()
{
    const int row = shell::currentRow(DBGridEh1);
    // With no current row or an empty grid there is no id to read, so the click does nothing.
    if (row < 0 || !DBGridEh1->hasRows())
        return;
    try {
        spareListedSeller(m_context.db(), m_context.login().currentOperatorCode,
                          DBGridEh1->model()->rawValue(row, kIdleSellerIdColumn).toLongLong());
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
    refresh();
}

void TForm_xxbdc_3no::suspendAll()
{
    const QString operatorCode = m_context.login().currentOperatorCode;
    const bool done = shell::SaveWithoutTransaction(
        {m_context.prompter(), this, QStringLiteral("停开成功！"), QStringLiteral("停开失败！")}, [&] {
            // The ids come from the list itself, so it is cleared only after the loop. A
            // suspension that throws skips the clearing.
            for (const QString &id : listedSellers(m_context.db(), operatorCode))
                suspendListedSeller(m_context.db(), id);
            clearIdleSellerList(m_context.db(), operatorCode);
        });
    refresh();
    // After a success the button waits for the next find(); after a failure it stays on for
    // another try.
    if (done)
        bb_tk->setEnabled(false);
}

void TForm_xxbdc_3no::quit()
{
    // A failed clearing is reported but does not keep the window open.
    try {
        clearIdleSellerList(m_context.db(), m_context.login().currentOperatorCode);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
    close();
}

} // namespace taxpayers
