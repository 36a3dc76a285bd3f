#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {

class AppContext;

// "初始化开票单位操作员密码": gives every login of an invoicing unit the installation's reset
// password.
class TForm_init_czymm : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_init_czymm(AppContext &context, QWidget *parent = nullptr);

private:
    void clearFound();
    void find();
    void save();

    AppContext &m_context;
    // The unit the last find confirmed (with the operate right); the reset uses it.
    QString m_unit;
    QLineEdit *ed_qyid = nullptr;
    QPushButton *sb_find = nullptr;
    QLabel *lb_qymc = nullptr;
    QLineEdit *ed_dlm = nullptr;
    QPushButton *sb_save = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace shell
