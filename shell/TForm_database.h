#pragma once

#include "shell/CodeTableImport.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace shell {

class AppContext;

// "征管软件连接设置": copies the tax-collection system's code translation tables into the main
// database, one button per table. The connection itself is a setting of the installation
// ([taxcollection] of installation.ini), so the connection edits here have no effect.
class TForm_database : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_database(AppContext &context, QWidget *parent = nullptr);

private:
    void copy(CodeTable table, const QString &caption);

    AppContext &m_context;
    QLineEdit *ed_servername = nullptr;
    QLineEdit *ed_dbname = nullptr;
    QLineEdit *ed_username = nullptr;
    QLineEdit *me_password = nullptr;
    QPushButton *sb_save = nullptr;
    QPushButton *sb_test = nullptr;
    QPushButton *bt_hymx = nullptr;
    QPushButton *bt_zclx = nullptr;
    QPushButton *bt_zspm = nullptr;
    QPushButton *bt_zsxm = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace shell
