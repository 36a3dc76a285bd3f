/*
 * Stores the console's menu in fp_menu and reads and saves operators' rights in dy_czy. Rows built
 * by menuTableRows are written by generateMenuTable and read back by generatedMenuItems;
 * menuRightsText keeps only names found in that table, so the table has to be filled before rights
 * are composed. The resulting text is what applyOperatorRights stores and operatorRights parses
 * again. generateMenuTable commits its own transaction, while the two saving functions open none
 * and rely on the caller's to hold the operator's lock.
 */
#include "shell/MenuRights.h"

#include "platform/db/DbSession.h"
#include "shell/OperatorStartup.h"

namespace shell {

using platform::DbSession;

// Numbers top menus and their direct items in one running sequence; entries of level 2 get neither
// a row nor a number. A top menu with item, separator, item gives 1, 2 and 3, and the next top
// menu gets 4.
QList<MenuTableRow> menuTableRows(const std::vector<MenuEntry> &entries)
{
    QList<MenuTableRow> rows;
    int n = 1;
    for (const MenuEntry &entry : entries) {
        const QString caption = QString::fromUtf8(entry.caption);
        // A caption of "-" counts as a separator whatever its kind says.
        const bool stored = entry.kind != MenuEntry::Separator && caption != QLatin1String("-");
        if (entry.level == 0) {
            if (stored)
                rows.append({QString::number(n), caption, QString::fromLatin1(entry.name)});
            // A top-level entry uses up its number even when it is not stored, unlike a separator
            // among the items.
            ++n;
        } else if (entry.level == 1 && stored) {
            rows.append({QString::number(n), caption, QString::fromLatin1(entry.name)});
            ++n;
        }
    }
    return rows;
}

// The delete and the inserts are committed together, after the last row. Rows marked "2" survive
// the delete, as do rows with a null mark, because <> is not true for null.
void generateMenuTable(platform::DbSession &db, const QList<MenuTableRow> &rows)
{
    platform::ScopedTransaction transaction(db);
    // Another console generating at the same moment: its rows, uncommitted, escape this delete,
    // and its insert of the same running numbers is waited for on the key and then kept, so the
    // table holds one generation either way.
    db.exec(QStringLiteral("delete from fp_menu where menu_qybj<>:qybj"),
            {{QStringLiteral("qybj"), QStringLiteral("2")}});
    for (const MenuTableRow &row : rows) {
        // A row that clashes with one still in the table is skipped and the existing row stays.
        // menu_level is 0 for top menus and items alike.
        db.exec(QStringLiteral("insert into fp_menu(menu_id,menu_cname,menu_level,menu_name,menu_qybj)"
                               " values(:menuid,:menucname,:menulv,:menuname,:qybj) on conflict do nothing"),
                {{QStringLiteral("menuid"), row.id},
                 {QStringLiteral("menucname"), DbSession::keyText(row.caption)},
                 {QStringLiteral("menulv"), 0},
                 {QStringLiteral("menuname"), row.name},
                 {QStringLiteral("qybj"), QStringLiteral("1")}});
    }
    transaction.commit();
}

QList<MenuTableRow> generatedMenuItems(platform::DbSession &db)
{
    QSqlQuery query = db.exec(QStringLiteral("select menu_name,menu_cname from fp_menu where menu_qybj=:bj"
                                             " order by menu_name"),
                              {{QStringLiteral("bj"), QStringLiteral("1")}});
    QList<MenuTableRow> rows;
    // The query gives name, then caption, but the row takes id, caption, name, hence column 1
    // before column 0. The id is left empty.
    while (query.next())
        rows.append({QString(), query.value(1).toString(), query.value(0).toString()});
    return rows;
}

// An unknown operator is no error here: the result comes back with found false, so callers test
// that first.
OperatorRights operatorRights(platform::DbSession &db, const QString &operatorCode)
{
    OperatorRights rights;
    QSqlQuery query =
        db.exec(QStringLiteral("select czyqx,czymc,czyczqx,czycxqx from dy_czy where czybm=:czybm"),
                {{QStringLiteral("czybm"), operatorCode}});
    if (!query.next())
        return rights;
    rights.found = true;
    rights.menuTokens = parseMenuTokens(query.value(0).toString());
    rights.name = query.value(1).toString();
    // Only "01" grants the right; "00" or an empty value does not.
    rights.canOperate = DbSession::keyText(query.value(2).toString()) == QLatin1String("01");
    rights.canQuery = DbSession::keyText(query.value(3).toString()) == QLatin1String("01");
    return rights;
}

// Puts each name in front of the text, so the order is reversed and a comma follows every name: A
// and B give "B,A,". Names missing from fp_menu are dropped silently, and no names give an empty
// text.
QString menuRightsText(platform::DbSession &db, const QStringList &grantedNames)
{
    QString rights;
    for (const QString &name : grantedNames) {
        if (db.exists(QStringLiteral("select menu_name from fp_menu where menu_name=:name"),
                      {{QStringLiteral("name"), name}}))
            rights = name + QLatin1Char(',') + rights;
    }
    return rights;
}

namespace {

// Rights are saved on the operator's row: locked first, so that a save waits for another
// console's change of that operator (its deletion included) and then sees it. Who may change
// them is checked in the same save.
void lockOperator(platform::DbSession &db, const RightsEditor &editor, const QString &operatorCode)
{
    // Checked before the lock, so a refused change does not wait for another console.
    const QString refusal = refusedRightsChange(editor, operatorCode);
    if (!refusal.isEmpty())
        throw platform::DbError(refusal);
    if (!db.lockRows(QStringLiteral("select czybm from dy_czy where czybm=:bm"),
                     {{QStringLiteral("bm"), operatorCode}}))
        throw platform::DbError(QStringLiteral("操作员 %1 不存在").arg(operatorCode));
}

// Both codes go through keyText, so they are compared in the same form wherever they were read.
bool sameOperator(const QString &a, const QString &b)
{
    return DbSession::keyText(a) == DbSession::keyText(b);
}

// With an empty administrators list nobody is an administrator, and the administrator rule of
// refusedRightsChange then refuses nothing.
bool isAdministrator(const RightsEditor &editor, const QString &operatorCode)
{
    for (const QString &administrator : editor.administrators) {
        if (sameOperator(operatorCode, administrator))
            return true;
    }
    return false;
}

} // namespace

// An empty result means the change is allowed. The rule against changing one's own rights comes
// before the administrator rule, so it binds administrators too; one administrator may still
// change another.
QString refusedRightsChange(const RightsEditor &editor, const QString &operatorCode)
{
    if (editor.operatorCode.isEmpty())
        return QStringLiteral("未登录，不能修改权限");
    if (sameOperator(editor.operatorCode, operatorCode))
        return QStringLiteral("不能修改自己的权限");
    if (isAdministrator(editor, operatorCode) && !isAdministrator(editor, editor.operatorCode))
        return QStringLiteral("只有系统管理员可以修改系统管理员的权限");
    return {};
}

// Replaces the menu rights and both flags together, so the caller passes the complete set and not
// just what changed.
void applyOperatorRights(platform::DbSession &db, const RightsEditor &editor, const QString &operatorCode,
                         const QString &rights, bool canOperate, bool canQuery)
{
    lockOperator(db, editor, operatorCode);
    // Writes the same "01" that operatorRights and checkLogin look for when they read the flags.
    const auto flag = [](bool on) {
        return on ? QStringLiteral("01") : QStringLiteral("00");
    };
    const int changed = db.execAffected(
        QStringLiteral("update dy_czy set czyqx=:yhqx,czyczqx=:qx1,czycxqx=:qx2 where czybm=:czybm1"),
        {{QStringLiteral("yhqx"), rights},
         {QStringLiteral("qx1"), flag(canOperate)},
         {QStringLiteral("qx2"), flag(canQuery)},
         {QStringLiteral("czybm1"), operatorCode}});
    if (changed != 1)
        throw platform::DbError(QStringLiteral("操作员 %1 不存在").arg(operatorCode));
}

// Replaces the office list of one column and leaves the other two alone, so saving all three takes
// three calls.
void saveJurisdiction(platform::DbSession &db, const RightsEditor &editor, const QString &operatorCode,
                      const QString &column, const QStringList &officeCodes)
{
    // The column comes from this fixed set, never from a value.
    static const QStringList columns = {QStringLiteral("cxswjg"), QStringLiteral("czswjg"),
                                        QStringLiteral("jzswjg")};
    if (!columns.contains(column))
        throw platform::DbError(QStringLiteral("无效的管辖范围列 %1").arg(column));
    lockOperator(db, editor, operatorCode);
    // Each code ends with a comma, the last included: 01 and 02 give "01,02,". An empty list stays
    // an empty text rather than a lone comma.
    QString list = officeCodes.join(QLatin1Char(','));
    if (!list.isEmpty())
        list += QLatin1Char(',');
    // A column name cannot be bound like a value, so it is put into the statement text; the test
    // against columns has to come before this.
    const int changed =
        db.execAffected(QStringLiteral("update dy_czy set %1=:list where czybm=:bm").arg(column),
                        {{QStringLiteral("list"), list}, {QStringLiteral("bm"), operatorCode}});
    if (changed != 1)
        throw platform::DbError(QStringLiteral("操作员 %1 不存在").arg(operatorCode));
}

} // namespace shell
