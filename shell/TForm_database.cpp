/*
 * Copies code tables from the tax-collection database into the main one, one table for each click.
 * The constructor pairs four buttons with their CodeTable values, and a click passes the value and
 * the button's text to copy, which runs the import and reports a DbError. The dialog keeps no
 * state between clicks, so a failed copy can be started again with the same button.
 */
#include "shell/TForm_database.h"

#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

TForm_database::TForm_database(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_database"));
    setWindowTitle(QStringLiteral("征管软件连接设置"));

    ed_servername = namedEdit(QStringLiteral("ed_servername"));
    ed_dbname = namedEdit(QStringLiteral("ed_dbname"));
    ed_username = namedEdit(QStringLiteral("ed_username"));
    me_password = namedEdit(QStringLiteral("me_password"));
    me_password->setEchoMode(QLineEdit::Password);
    sb_save = namedButton(QStringLiteral("保存"), QStringLiteral("sb_save"));
    sb_test = namedButton(QStringLiteral("连接测试"), QStringLiteral("sb_test"));
    bt_hymx = namedButton(QStringLiteral("取行业明细"), QStringLiteral("bt_hymx"));
    bt_zclx = namedButton(QStringLiteral("取注册类型"), QStringLiteral("bt_zclx"));
    bt_zspm = namedButton(QStringLiteral("取征收品目"), QStringLiteral("bt_zspm"));
    bt_zsxm = namedButton(QStringLiteral("取征收项目"), QStringLiteral("bt_zsxm"));
    Button1 = namedButton(QStringLiteral("生成征收品目"), QStringLiteral("Button1"));
    sb_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));

    auto *connection = new QFormLayout;
    connection->addRow(namedLabel(QStringLiteral("服务器名："), QStringLiteral("lb_servername")),
                       ed_servername);
    connection->addRow(namedLabel(QStringLiteral("数据库名："), QStringLiteral("lb_dbname")), ed_dbname);
    connection->addRow(namedLabel(QStringLiteral("连接用户："), QStringLiteral("lb_username")), ed_username);
    connection->addRow(namedLabel(QStringLiteral("用户密码："), QStringLiteral("lb_password")), me_password);
    auto *buttons = new QGridLayout;
    buttons->addWidget(sb_save, 0, 0);
    buttons->addWidget(sb_test, 0, 1);
    buttons->addWidget(bt_hymx, 1, 0);
    buttons->addWidget(bt_zclx, 1, 1);
    buttons->addWidget(bt_zspm, 2, 0);
    buttons->addWidget(bt_zsxm, 2, 1);
    buttons->addWidget(Button1, 3, 0);
    buttons->addWidget(sb_close, 3, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(connection);
    layout->addLayout(buttons);

    // The chain follows the order of the form rows, so moving a row means changing its links here
    // too.
    EnterToNext(ed_servername, ed_dbname);
    EnterToNext(ed_dbname, ed_username);
    EnterToNext(ed_username, me_password);
    EnterToNext(me_password, sb_save);

    // A further table needs its button and one row here; the loop below does the connecting.
    const struct
    {
        QPushButton *button;
        CodeTable table;
    } copies[] = {{bt_hymx, CodeTable::Industries},
                  {bt_zclx, CodeTable::RegistrationTypes},
                  {bt_zspm, CodeTable::CollectionSubitems},
                  {bt_zsxm, CodeTable::CollectionItems}};
    for (const auto &c : copies) {
        // Captured by value: the lambda runs long after the constructor's local array is gone, so
        // a reference to c would dangle.
        QPushButton *button = c.button;
        const CodeTable table = c.table;
        connect(button, &QPushButton::clicked, this, [this, button, table] { copy(table, button->text()); });
    }
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
}

void TForm_database::copy(CodeTable table, const QString &caption)
{
    // The copy ends silently; a failure names the table, which is then empty.
    try {
        // Both sessions are fetched inside the try, so a DbError raised while reaching the
        // tax-collection database is reported like one from the copying itself.
        importCodeTable(m_context.db(), m_context.taxCollection(), table);
    } catch (const platform::DbError &error) {
        // For bt_hymx the text reads 取行业明细（, then the table's name, then ）失败！ with the database's
        // own message on the next line.
        m_context.prompter().error(this, caption + QStringLiteral("（") + copyTableName(table) +
                                             QStringLiteral("）失败！\n") + error.message());
    }
}

} // namespace shell
