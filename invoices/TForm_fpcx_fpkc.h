#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace platform {
class ResultGrid;
}

namespace shell {
class AppContext;
}

namespace invoices {

// The window stock query "库存发票查询": the window unit's open rolls of window invoices as a
// tree, and the chosen roll in a grid.
class TForm_fpcx_fpkc : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_fpcx_fpkc(shell::AppContext &context, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadTree();
    void treeClicked(QTreeWidgetItem *item);

    shell::AppContext &m_context;
    QTreeWidget *m_tree = nullptr;
    platform::ResultGrid *m_grid = nullptr;
    QWidget *m_bottom = nullptr;
    QPushButton *m_find = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace invoices
