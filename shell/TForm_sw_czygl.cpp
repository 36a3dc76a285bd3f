/*
 * Shows offices and operators in a tree, with the details of the clicked operator in a table
 * beside it, and changes the operator's state. The delete, stop and activate buttons share
 * change(), which takes its wording from textsFor() and asks for confirmation before it saves.
 * After a successful change, rebuildTree() loads the tree again and empties the table. The dialog
 * for new operators calls the same method through its owner pointer.
 */
#include "shell/TForm_sw_czygl.h"

#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "shell/OfficeTree.h"
#include "shell/SaveTransaction.h"
#include "shell/TForm_sw_addczy.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace shell {

namespace {

// Holds pointers to string literals, which live as long as the program, so the struct can be
// returned and copied freely.
struct ChangeTexts
{
    const char *question;
    const char *success;
    const char *failure;
};

ChangeTexts textsFor(OperatorChange change)
{
    switch (change) {
    case OperatorChange::Delete:
        return {"您真的要删除该操作员吗", "用户删除成功！", "用户删除失败！"};
    case OperatorChange::Stop:
        return {"您真的要停用该操作员吗", "用户停用成功！", "用户停用失败！"};
    // Activate leaves the switch for the return at the end, so the function has a result on every
    // path.
    case OperatorChange::Activate:
        break;
    }
    return {"您真的要启用该操作员吗", "用户启用成功！", "用户启用失败！"};
}

} // namespace

TForm_sw_czygl::TForm_sw_czygl(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_sw_czygl"));
    setWindowTitle(QStringLiteral("税务操作员管理"));

    tv_user = new OfficeTree;
    tv_user->setObjectName(QStringLiteral("tv_user"));
    // The six columns must agree with the header labels and with the order of values in
    // showSelected(); a new column has to be added in all of these places.
    DBGridEh_find = new QTableWidget(0, 6);
    DBGridEh_find->setObjectName(QStringLiteral("DBGridEh_find"));
    DBGridEh_find->setHorizontalHeaderLabels({QStringLiteral("编码"), QStringLiteral("登录名称"),
                                              QStringLiteral("名称"), QStringLiteral("所属单位"),
                                              QStringLiteral("权限"), QStringLiteral("当前编号")});
    DBGridEh_find->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh_find->verticalHeader()->hide();

    sb_add = namedButton(QStringLiteral("新增"), QStringLiteral("sb_add"));
    sb_del = namedButton(QStringLiteral("删除"), QStringLiteral("sb_del"));
    sb_stop = namedButton(QStringLiteral("停用"), QStringLiteral("sb_stop"));
    sb_qy = namedButton(QStringLiteral("启用"), QStringLiteral("sb_qy"));
    sb_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *button : {sb_add, sb_del, sb_stop, sb_qy, sb_close})
        buttons->addWidget(button);

    auto *top = new QHBoxLayout;
    top->addWidget(tv_user, 1);
    top->addWidget(DBGridEh_find, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(900, 500);

    connect(tv_user, &QTreeWidget::itemClicked, this, &TForm_sw_czygl::showSelected);
    connect(sb_add, &QPushButton::clicked, this, &TForm_sw_czygl::addOperator);
    connect(sb_del, &QPushButton::clicked, this, [this] { change(OperatorChange::Delete); });
    connect(sb_stop, &QPushButton::clicked, this, [this] { change(OperatorChange::Stop); });
    connect(sb_qy, &QPushButton::clicked, this, [this] { change(OperatorChange::Activate); });
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);

    rebuildTree();
}

// The table is emptied even when loading fails, so it does not go on showing an operator picked
// before the rebuild.
void TForm_sw_czygl::rebuildTree()
{
    try {
        BuildOperatorTree(tv_user, m_context, OperatorTreeVariant::All);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
    DBGridEh_find->setRowCount(0);
}

// Fills the table for the clicked node. If the query throws, rows is still empty and the table is
// cleared instead of keeping the previous operator's data.
void TForm_sw_czygl::showSelected()
{
    QList<TaxOperatorRow> rows;
    try {
        rows = taxOperatorRows(m_context.db(), tv_user->selectedOperatorCode());
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
    DBGridEh_find->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const TaxOperatorRow &row = rows.at(r);
        // Listed in the order of the column headers. The table takes ownership of the items
        // created below and deletes any it replaces.
        const QString values[] = {row.code, row.login, row.name, row.office, row.rights, row.counter};
        for (int c = 0; c < 6; ++c)
            DBGridEh_find->setItem(r, c, new QTableWidgetItem(values[c]));
    }
}

// The dialog receives this window as both parent and owner. It deletes itself once closed, so the
// pointer must not be used after exec() returns.
void TForm_sw_czygl::addOperator()
{
    auto *dialog = new TForm_sw_addczy(m_context, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->exec();
}

// Common path of the three change buttons. Without a current node it returns before asking
// anything, and any answer other than Yes leaves the database untouched.
void TForm_sw_czygl::change(OperatorChange change)
{
    if (!tv_user->currentItem())
        return;
    const ChangeTexts texts = textsFor(change);
    if (m_context.prompter().question(this, QString::fromUtf8(texts.question),
                                      platform::Prompter::Icon::Information) !=
        platform::Prompter::Answer::Yes)
        return;
    // The node carries the operator's code; an office node carries none, which the change
    // refuses as a failure.
    const QString code = tv_user->selectedOperatorCode();
    const bool saved = SaveInTransaction(
        m_context.db(),
        {m_context.prompter(), this, QString::fromUtf8(texts.success), QString::fromUtf8(texts.failure)},
        [&] {
            // The logged-in operator and the administrator codes go along with the request, so
            // changeTaxOperator() knows who asks for the change as well as whom it concerns.
            changeTaxOperator(
                m_context.db(),
                {m_context.login().currentOperatorCode, m_context.settings().administratorCodes}, code,
                change);
        });
    // After a failed or refused change the tree and table stay as they are, and the user keeps the
    // selection.
    if (saved)
        rebuildTree();
}

} // namespace shell
