#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace shell {
class AppContext;
}

namespace realestate {

// "销售不动产分项目数据查询": developers with their communities and phases; a phase lists its
// buildings, a building shows its units per house kind and its sales figures, and "房产明细" opens
// the building detail. Each phase node carries its project's key, so projects that share a
// developer name, community and phase show their own buildings.
class TForm_fpcx_xxbdcxm : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_fpcx_xxbdcxm(shell::AppContext &context, QWidget *parent = nullptr);

    // The project and building of the last building chosen (empty before).
    QString projectKey() const { return m_projectKey; }
    QString buildingNo() const { return m_buildingNo; }

private:
    void find();
    void phaseChosen(QTreeWidgetItem *item);
    void buildingChosen();
    void openDetail();

    shell::AppContext &m_context;
    QComboBox *cbb_tj = nullptr;
    QLineEdit *ed_lr = nullptr;
    QComboBox *cbb_swjg = nullptr;
    QCheckBox *cb_all = nullptr;
    QDateEdit *dtp_rq1 = nullptr;
    QDateEdit *dtp_rq2 = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_print = nullptr;
    QPushButton *bsSkinButton1 = nullptr;
    QTreeWidget *tr_qyid = nullptr;
    QListWidget *lv_ld = nullptr;
    QLabel *m_counts[5] = {};
    QLabel *m_areas[5] = {};
    QLabel *lb_sl1 = nullptr;
    QLabel *lb_sl2 = nullptr;
    QLabel *lb_sl3 = nullptr;
    QLabel *lb_sl4 = nullptr;
    QLabel *lb_sl5 = nullptr;
    QString m_phaseKey; // the project of the chosen phase
    QString m_projectKey;
    QString m_buildingNo;
};

} // namespace realestate
