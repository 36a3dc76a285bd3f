/*
 * Builds a tabbed dialog for editing the rights of one operator and writes the changes back to the
 * database. The constructor creates the widgets first and then fills them from the stored rights.
 * Saving takes one of two routes: apply() stores the menu items together with both check boxes,
 * while the button on an office page stores just that page's column. Both routes read the widgets
 * first, then run their write through SaveInTransaction and pass editor() along to say who is
 * making the change.
 */
#include "shell/TForm_right.h"

#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/MenuRights.h"
#include "shell/MenuRightsTree.h"
#include "shell/NamedWidgets.h"
#include "shell/OfficeTree.h"
#include "shell/SaveTransaction.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace shell {

namespace {

// Both save routes share these texts. They are UTF-8 literals, so they go through
// QString::fromUtf8 before they are shown.
const char *const kSuccess = "权限分配成功！";
const char *const kFailure = "权限分配失败！";

} // namespace

TForm_right::TForm_right(AppContext &context, const QString &operatorCode, QWidget *parent)
    : QDialog(parent), m_context(context), m_operatorCode(operatorCode)
{
    setObjectName(QStringLiteral("Form_right"));
    setWindowTitle(QStringLiteral("分配操作员权限"));

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("pc_right"));

    ts_1 = new QWidget;
    ts_1->setObjectName(QStringLiteral("ts_1"));
    tv_menu1 = new MenuRightsTree;
    tv_menu1->setObjectName(QStringLiteral("tv_menu1"));
    tv_menu2 = new MenuRightsTree;
    tv_menu2->setObjectName(QStringLiteral("tv_menu2"));
    // The trees refer to each other, so both must exist before either partner is set.
    tv_menu1->setPartner(tv_menu2);
    tv_menu2->setPartner(tv_menu1);
    auto *menuLayout = new QGridLayout(ts_1);
    menuLayout->addWidget(namedLabel(QStringLiteral("未分配权限"), QStringLiteral("lb_wfp")), 0, 0);
    menuLayout->addWidget(namedLabel(QStringLiteral("已分配权限"), QStringLiteral("lb_yfp")), 0, 1);
    menuLayout->addWidget(tv_menu1, 1, 0);
    menuLayout->addWidget(tv_menu2, 1, 1);
    m_pages->addTab(ts_1, QStringLiteral("菜单操作权限"));

    ts_2 = new QWidget;
    ts_2->setObjectName(QStringLiteral("ts_2"));
    tv_czqx = new QTreeWidget;
    tv_czqx->setObjectName(QStringLiteral("tv_czqx"));
    tv_czqx->header()->hide();
    cb_czqx = new QCheckBox(QStringLiteral("更改开票单位状态"));
    cb_czqx->setObjectName(QStringLiteral("cb_czqx"));
    cb_cxqx = new QCheckBox(QStringLiteral("查看发票开具明细"));
    cb_cxqx->setObjectName(QStringLiteral("cb_cxqx"));
    auto *flagsLayout = new QHBoxLayout(ts_2);
    flagsLayout->addWidget(tv_czqx, 1);
    auto *boxes = new QVBoxLayout;
    boxes->addWidget(cb_czqx);
    boxes->addWidget(cb_cxqx);
    boxes->addStretch(1);
    flagsLayout->addLayout(boxes, 1);
    m_pages->addTab(ts_2, QStringLiteral("数据查看权限"));

    // One row describes one office page. The last field is the address of a member pointer, which
    // lets the loop store the new tree in ctr_cxswjg, ctr_czswjg or ctr_jzswjg; the loading code
    // at the end of the constructor depends on those being set. Captions are converted as UTF-8,
    // the other strings as Latin-1.
    const struct
    {
        const char *page;
        const char *caption;
        const char *tree;
        const char *button;
        const char *column;
        OfficeTree **member;
    } jurisdictions[] = {
        {"ts_3", "查询权限", "ctr_cxswjg", "sb_cxswjg", "cxswjg", &ctr_cxswjg},
        {"ts_4", "操作权限", "ctr_czswjg", "sb_czswjg", "czswjg", &ctr_czswjg},
        {"ts_5", "记帐权限", "ctr_jzswjg", "sb_jzswjg", "jzswjg", &ctr_jzswjg},
    };
    for (const auto &j : jurisdictions) {
        auto *page = new QWidget;
        page->setObjectName(QString::fromLatin1(j.page));
        auto *tree = new OfficeTree;
        tree->setObjectName(QString::fromLatin1(j.tree));
        tree->setCheckable(true);
        *j.member = tree;
        QPushButton *save = namedButton(QStringLiteral("保存"), QString::fromLatin1(j.button));
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(tree, 1);
        layout->addWidget(save, 0, Qt::AlignRight);
        m_pages->addTab(page, QString::fromUtf8(j.caption));
        const QString column = QString::fromLatin1(j.column);
        // The lambda copies the tree pointer and the column name because the loop's locals and the
        // table are gone by the time the button is clicked.
        connect(save, &QPushButton::clicked, this,
                [this, tree, column] { saveJurisdictionPage(tree, column); });
    }

    sb_apply = namedButton(QStringLiteral("应用"), QStringLiteral("sb_apply"));
    sb_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(sb_apply);
    buttons->addWidget(sb_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    resize(700, 520);

    connect(sb_apply, &QPushButton::clicked, this, &TForm_right::apply);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
    // Connected after the tabs have been added, since adding the first tab already emits
    // currentChanged. Each later switch to ts_2 reads the flags again, so ticks that were not
    // applied give way to the stored values.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        if (m_pages->currentWidget() == ts_2)
            loadFlags();
    });

    m_pages->setCurrentWidget(ts_1);
    // A DbError thrown in this block skips the steps after it, leaving the remaining trees
    // unfilled. loadFlags() catches its own errors, so a failure there still lets the three office
    // trees load.
    try {
        fillMenuTrees();
        QSqlQuery names = m_context.db().exec(
            QStringLiteral("select czymc from dy_czy where swczy=:sw and czybm=:bm order by czymc"),
            {{QStringLiteral("sw"), QStringLiteral("1")}, {QStringLiteral("bm"), m_operatorCode}});
        auto *root = new QTreeWidgetItem(tv_czqx, {QStringLiteral("操作员")});
        while (names.next())
            new QTreeWidgetItem(root, {names.value(0).toString()});
        tv_czqx->expandAll();
        loadFlags();
        LoadOfficeTree(ctr_cxswjg, m_context, QStringLiteral("cxswjg"), m_operatorCode);
        LoadOfficeTree(ctr_czswjg, m_context, QStringLiteral("czswjg"), m_operatorCode);
        LoadOfficeTree(ctr_jzswjg, m_context, QStringLiteral("jzswjg"), m_operatorCode);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

// Sorts the flat menu list into the two trees. A level 0 entry opens a root in both, and the level
// 1 entries after it go under those roots, so the list must start with a level 0 entry. For
// example, a menu with items A and B, where just A is in the tokens, appears in both trees, with A
// in tv_menu2 and B in tv_menu1. Deeper levels are not listed.
void TForm_right::fillMenuTrees()
{
    const QStringList tokens = operatorRights(m_context.db(), m_operatorCode).menuTokens;
    QTreeWidgetItem *notGranted = nullptr;
    QTreeWidgetItem *granted = nullptr;
    for (const MenuEntry &entry : mainMenuEntries()) {
        const QString name = QString::fromLatin1(entry.name);
        const QString caption = QString::fromUtf8(entry.caption);
        if (entry.level == 0) {
            notGranted = tv_menu1->addRoot(caption, name);
            granted = tv_menu2->addRoot(caption, name);
        } else if (entry.level == 1) {
            // A separator is listed when it has been granted, but is left out of the tree of items
            // still to be granted.
            if (tokens.contains(name))
                MenuRightsTree::addItem(granted, caption, name);
            else if (entry.kind != MenuEntry::Separator)
                MenuRightsTree::addItem(notGranted, caption, name);
        }
    }
    tv_menu2->expandAll();
}

// Both flags come from one read, and the boxes are set after it succeeds, so a database error
// leaves them as they were.
void TForm_right::loadFlags()
{
    try {
        const OperatorRights rights = operatorRights(m_context.db(), m_operatorCode);
        cb_czqx->setChecked(rights.canOperate);
        cb_cxqx->setChecked(rights.canQuery);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

// Identifies the operator who is logged in, not the one being edited, together with the
// administrator codes from the settings.
RightsEditor TForm_right::editor() const
{
    return {m_context.login().currentOperatorCode, m_context.settings().administratorCodes};
}

void TForm_right::apply()
{
    // The office pages have their own save buttons, so "应用" does nothing while one of them is in
    // front.
    if (m_pages->currentWidget() != ts_1 && m_pages->currentWidget() != ts_2)
        return;
    // The state of both pages is saved whichever of the two is in front: applying on the menu page
    // also stores the check boxes.
    const QStringList granted = tv_menu2->names();
    const bool canOperate = cb_czqx->isChecked();
    const bool canQuery = cb_cxqx->isChecked();
    SaveInTransaction(m_context.db(),
                      {m_context.prompter(), this, QString::fromUtf8(kSuccess), QString::fromUtf8(kFailure)},
                      [&] {
                          // menuRightsText() also takes the session, so it is called inside the
                          // callback, next to the write that uses its result.
                          platform::DbSession &db = m_context.db();
                          applyOperatorRights(db, editor(), m_operatorCode, menuRightsText(db, granted),
                                              canOperate, canQuery);
                      });
}

// Serves all three office pages; the column name decides which jurisdiction is replaced. When no
// office is ticked, the empty list is passed on like any other.
void TForm_right::saveJurisdictionPage(OfficeTree *tree, const QString &column)
{
    const QStringList codes = tree->tickedOfficeCodes();
    SaveInTransaction(m_context.db(),
                      {m_context.prompter(), this, QString::fromUtf8(kSuccess), QString::fromUtf8(kFailure)},
                      [&] { saveJurisdiction(m_context.db(), editor(), m_operatorCode, column, codes); });
}

} // namespace shell
