#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace shell {
class AppContext;
}

namespace invoices {

// "查询工程项目编码": finds a taxpayer's projects by part of their name; a double-click on a
// code writes it into the issuing window's project code and closes the picker.
class TForm_fptk_jzazxmcx : public QDialog
{
    Q_OBJECT

public:
    // `taxpayerId` is the issuing window's taxpayer code, `codeTarget` its project code edit.
    TForm_fptk_jzazxmcx(shell::AppContext &context, const QString &taxpayerId, QLineEdit *codeTarget,
                        QWidget *owner = nullptr);

private:
    void find();
    void pick(int row, int column);

    shell::AppContext &m_context;
    QString m_taxpayerId;
    QLineEdit *m_codeTarget;
    QLineEdit *ed_gcmc = nullptr;
    QPushButton *sb_find = nullptr;
    QTableWidget *DBGrid_gcmccx = nullptr;
};

} // namespace invoices
