#pragma once

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;

namespace platform {
class ResultGrid;
}

namespace shell {
class AppContext;
}

namespace invoices {

// "查询建安工程项目编码": finds projects by a part of their name; a double-click on a code writes
// it into the project-code field of the window that opened the picker and closes the picker.
class TForm_fpcx_xmbm : public QDialog
{
    Q_OBJECT

public:
    TForm_fpcx_xmbm(shell::AppContext &context, QLineEdit *codeField, QWidget *parent = nullptr);

private:
    void find();
    void pick(const QModelIndex &index);

    shell::AppContext &m_context;
    QPointer<QLineEdit> m_codeField;
    QLineEdit *ed_xmmc = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_close = nullptr;
    platform::ResultGrid *DBGridEh_xmbm = nullptr;
};

} // namespace invoices
