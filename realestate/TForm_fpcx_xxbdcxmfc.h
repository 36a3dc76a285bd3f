#pragma once

#include <QDialog>

class QListWidget;
class QRadioButton;

namespace platform {
class ResultGrid;
}

namespace shell {
class AppContext;
}

namespace realestate {

// "按楼幢号查询--房产明细": the rooms of one building with their units and the invoices issued for
// them, narrowed to one room or to the sold or unsold units.
class TForm_fpcx_xxbdcxmfc : public QDialog
{
    Q_OBJECT

public:
    TForm_fpcx_xxbdcxmfc(shell::AppContext &context, const QString &projectKey, const QString &buildingNo,
                         QWidget *owner = nullptr);

private:
    void load(const QString &room);
    void showSold(int sold);

    shell::AppContext &m_context;
    const QString m_projectKey;
    const QString m_buildingNo;
    QListWidget *lv_csxx = nullptr;
    QRadioButton *rb_all = nullptr;
    QRadioButton *rb_1 = nullptr;
    QRadioButton *rb_2 = nullptr;
    platform::ResultGrid *DBGridEh_csxx = nullptr;
    platform::ResultGrid *DBGridEh_kpxx = nullptr;
};

} // namespace realestate
