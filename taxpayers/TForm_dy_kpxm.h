#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace shell {
class AppContext;
}

namespace taxpayers {

// "设置服务业开票项目参数": keeps a taxpayer's invoice items per kind it is qualified for. Adds
// and deletes act on the taxpayer the look-up confirmed; editing the id forgets it.
class TForm_dy_kpxm : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_dy_kpxm(shell::AppContext &context, QWidget *parent = nullptr);

private:
    void forgetTaxpayer();
    void find();
    void loadItems();
    void clearNewItem();
    void save();
    void remove();

    shell::AppContext &m_context;
    QString m_confirmedId;

    QLineEdit *ed_qyid = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_close = nullptr;
    QLineEdit *ed_dwmc = nullptr;
    QListWidget *lv_rdzg = nullptr;
    QPushButton *sb_del = nullptr;
    QComboBox *cbb_fplx = nullptr;
    QLineEdit *ed_kpxm = nullptr;
    QPushButton *sb_add = nullptr;
    QPushButton *sb_save = nullptr;
};

} // namespace taxpayers
