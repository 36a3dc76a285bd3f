#pragma once

#include "shell/TaxOperators.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace shell {

class AppContext;
class OfficeTree;

// "税务操作员管理": the offices of the operate jurisdiction with their tax operators; deletes,
// stops and re-activates the selected operator, and opens the new-operator dialog.
class TForm_sw_czygl : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_sw_czygl(AppContext &context, QWidget *parent = nullptr);

    // Builds the operator tree anew (the new-operator dialog calls it when it closes).
    void rebuildTree();

private:
    void showSelected();
    void addOperator();
    void change(OperatorChange change);

    AppContext &m_context;
    OfficeTree *tv_user = nullptr;
    QTableWidget *DBGridEh_find = nullptr;
    QPushButton *sb_add = nullptr;
    QPushButton *sb_del = nullptr;
    QPushButton *sb_stop = nullptr;
    QPushButton *sb_qy = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace shell
