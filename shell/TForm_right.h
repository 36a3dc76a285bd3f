#pragma once

#include "shell/MenuRights.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace shell {

class AppContext;
class MenuRightsTree;
class OfficeTree;

// "分配操作员权限": the menu items, the two data-view rights and the three jurisdictions of one
// tax operator (the edited operator). Changes take effect at the operator's next login.
class TForm_right : public QDialog
{
    Q_OBJECT

public:
    TForm_right(AppContext &context, const QString &operatorCode, QWidget *parent = nullptr);

    QString operatorCode() const { return m_operatorCode; }

private:
    void fillMenuTrees();
    void loadFlags();
    void apply();
    void saveJurisdictionPage(OfficeTree *tree, const QString &column);
    RightsEditor editor() const;

    AppContext &m_context;
    QString m_operatorCode;
    QTabWidget *m_pages = nullptr;
    QWidget *ts_1 = nullptr;
    QWidget *ts_2 = nullptr;
    MenuRightsTree *tv_menu1 = nullptr;
    MenuRightsTree *tv_menu2 = nullptr;
    QTreeWidget *tv_czqx = nullptr;
    QCheckBox *cb_czqx = nullptr;
    QCheckBox *cb_cxqx = nullptr;
    OfficeTree *ctr_cxswjg = nullptr;
    OfficeTree *ctr_czswjg = nullptr;
    OfficeTree *ctr_jzswjg = nullptr;
    QPushButton *sb_apply = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace shell
