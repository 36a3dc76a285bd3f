#pragma once

#include "realestate/MasterDataQueries.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform {
class ResultGrid;
}

namespace shell {
class AppContext;
}

namespace realestate {

// What the land, project and house-unit queries share: an entry-date range, one office or the query
// jurisdiction, a fuzzy filter, the grid and its printout. The house-unit query adds the sale
// status and a filter by phase, building or room.
class MasterDataQueryWindow : public QDialog
{
    Q_OBJECT

public:
    MasterDataQueryWindow(MasterData kind, shell::AppContext &context, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void find();
    void print();

    const MasterData m_kind;
    shell::AppContext &m_context;
    QComboBox *cbb_swjg = nullptr;
    QCheckBox *cb_all = nullptr;
    QDateEdit *dtp_rq1 = nullptr;
    QDateEdit *dtp_rq2 = nullptr;
    QComboBox *cbb_tj = nullptr;
    QLineEdit *ed_lr = nullptr;
    QRadioButton *rb_1 = nullptr; // house units only
    QRadioButton *rb_2 = nullptr;
    QRadioButton *rb_3 = nullptr;
    QGroupBox *sb_fcmx = nullptr;
    QComboBox *cbb_fcmx = nullptr;
    QLineEdit *ed_fcmx = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_print = nullptr;
    QPushButton *sb_close = nullptr;
    platform::ResultGrid *m_grid = nullptr;
};

} // namespace realestate
