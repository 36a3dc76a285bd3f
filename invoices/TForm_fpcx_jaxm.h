#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace platform {
class ResultGrid;
}

namespace shell {
class AppContext;
}

namespace invoices {

// "由建安项目查询发票开具信息": one construction project of any taxpayer, found by its code (typed or
// picked by name), with the valid invoices issued against it.
class TForm_fpcx_jaxm : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_fpcx_jaxm(shell::AppContext &context, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *field(const QString &name);
    void lookUpUnit();
    void find();
    void pickCode();

    shell::AppContext &m_context;
    QLineEdit *ed_xmbm = nullptr;
    QLineEdit *ed_kpdw = nullptr;
    QPushButton *sb_xmbm = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_print = nullptr;
    QPushButton *sb_close = nullptr;
    platform::ResultGrid *DBGridEh_fpkj = nullptr;
    QList<QLineEdit *> m_fields;
};

} // namespace invoices
