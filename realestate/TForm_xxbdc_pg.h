#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class ResultGrid;
}

namespace shell {
class AppContext;
}

namespace realestate {

// "房地产开发企业项目成本评估": assesses the checked projects of a developer against budget and
// warning values, and shows and prints a stored assessment.
class TForm_xxbdc_pg : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_xxbdc_pg(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void fillDevelopers();
    void developerChecked(QTreeWidgetItem *item);
    void assess();
    // Shows the stored assessment of the node; `byButton` says whether "查看评估" asked.
    void showAssessment(QTreeWidgetItem *item, bool byButton);
    void clearAssessment();
    void print();

    shell::AppContext &m_context;

    QTreeWidget *ctr_qyid = nullptr;
    QTreeWidget *ctr_xmmc = nullptr;
    QLineEdit *ed_dwmc = nullptr;
    QLineEdit *ed_qyid = nullptr;
    QLineEdit *ed_xmmc = nullptr;
    QLineEdit *ed_xmdz = nullptr;
    QLineEdit *ed_zdmj = nullptr;
    QLineEdit *ed_jzmj = nullptr;
    QLineEdit *ed_tdjk = nullptr;
    platform::ResultGrid *DBGridEh_pgmx = nullptr;
    QPushButton *sb_pg = nullptr;
    QPushButton *bsSkinButton3 = nullptr;
    QPushButton *sb_print = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace realestate
