#pragma once

#include <QDialog>

class QAction;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace shell {

class AppContext;
class OfficeTree;

// "操作员权限分配": the active tax operators by office and the menu table fp_menu; generates
// the menu table from the console's menu and opens the rights dialog of an operator.
class TForm_menu : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_menu(AppContext &context, QWidget *parent = nullptr);

    // The operator chosen with "属性", whose rights the rights dialog edits.
    QString editedOperatorCode() const { return m_editedOperator; }

private:
    void fillMenuList();
    void generate();
    void openRights();

    AppContext &m_context;
    QString m_editedOperator;
    OfficeTree *tv_user = nullptr;
    QMenu *pm_right = nullptr;
    QAction *N1 = nullptr;
    QTreeWidget *lv_qx = nullptr;
    QPushButton *sb_exec = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace shell
