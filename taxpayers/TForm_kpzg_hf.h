/*
 * Declares a dialog in which one list feeds the tick tree on refresh and is read back by position
 * on resume.
 */
#pragma once

#include "taxpayers/QualificationSuspension.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QTreeWidget;

namespace platform {
class ResultGrid;
}
namespace shell {
class AppContext;
}

namespace taxpayers {

// "恢复开票单位发票开具资格": lists the suspended grants of one invoice kind and resumes those
// ticked.
class TForm_kpzg_hf : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_kpzg_hf(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void loadKinds();
    void refresh();
    void resume();
    void updateResumeButton();

    shell::AppContext &m_context;
    // Kept in the order of the tree's children, because resume uses a ticked child's index to look
    // up its grant here.
    QList<TickedTaxpayer> m_listed;

    QComboBox *cbb_fplx = nullptr;
    QPushButton *sb_find = nullptr;
    QTreeWidget *ctr_qyid = nullptr;
    platform::ResultGrid *DBGridEh_rdqc = nullptr;
    QPushButton *sb_hf = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace taxpayers
