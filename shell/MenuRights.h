#pragma once

#include "shell/MainMenu.h"

#include <QList>
#include <QStringList>

#include <vector>

namespace platform {
class DbSession;
}

namespace shell {

// One generated row of the menu table fp_menu.
struct MenuTableRow
{
    QString id; // running number as text, from 1
    QString caption;
    QString name;
};

// The rows the menu table gets from a menu description: every top-level menu and every item
// under it (submenus included, hidden ones too), not separators nor the items of a submenu.
// A top-level menu always takes a number; an item only when it is stored.
QList<MenuTableRow> menuTableRows(const std::vector<MenuEntry> &entries);

// Replaces the generated rows of fp_menu (menu_qybj other than "2") by `rows`, in one
// transaction: on any failure the old table stays whole. Throws DbError.
void generateMenuTable(platform::DbSession &db, const QList<MenuTableRow> &rows);

// The generated items of fp_menu as {name, caption}, ordered by name. Throws DbError.
QList<MenuTableRow> generatedMenuItems(platform::DbSession &db);

// A tax operator's stored rights, as the rights dialog shows them.
struct OperatorRights
{
    bool found = false;
    QString name;
    QStringList menuTokens;
    bool canOperate = false; // czyczqx "01": 更改开票单位状态
    bool canQuery = false;   // czycxqx "01": 查看发票开具明细
};
OperatorRights operatorRights(platform::DbSession &db, const QString &operatorCode);

// The menu rights text for the granted item names, in the order given: each name that fp_menu
// knows is put in front of those before it, each followed by ",". Throws DbError.
QString menuRightsText(platform::DbSession &db, const QStringList &grantedNames);

// Who changes an operator's rights: the operator logged in at this console, and the
// installation's administrator codes ([administrators]).
struct RightsEditor
{
    QString operatorCode;
    QStringList administrators;
};

// Why `editor` may not change the rights of `operatorCode`; empty when it may. Nobody changes
// their own rights, and only an administrator changes an administrator's: otherwise an operator
// who may assign rights could grant themselves everything, or empty the administrators'
// jurisdictions, from which the operator trees of the rights dialogs are built.
QString refusedRightsChange(const RightsEditor &editor, const QString &operatorCode);

// Stores an operator's menu rights and the two data-view rights inside the caller's
// transaction. Throws DbError when the change is refused (with why) and when the operator has
// no row.
void applyOperatorRights(platform::DbSession &db, const RightsEditor &editor, const QString &operatorCode,
                         const QString &rights, bool canOperate, bool canQuery);

// Stores one jurisdiction column (cxswjg, czswjg or jzswjg) of an operator: the codes each
// followed by ",", or an empty text. Inside the caller's transaction; throws DbError when the
// change is refused (with why) and when the operator has no row.
void saveJurisdiction(platform::DbSession &db, const RightsEditor &editor, const QString &operatorCode,
                      const QString &column, const QStringList &officeCodes);

} // namespace shell
