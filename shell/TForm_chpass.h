/*
 * Declares the password dialog, which watches its old-password field through eventFilter and
 * switches sb_save according to the outcome.
 */
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace shell {

class AppContext;

// "更改用户密码": the logged-in tax operator changes their own password.
class TForm_chpass : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_chpass(AppContext &context, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void oldPasswordLeft();
    void save();

    // Held by reference, not owned: the context has to outlive the dialog.
    AppContext &m_context;
    QLineEdit *me_oldpass = nullptr;
    QLineEdit *me_newpass = nullptr;
    QLineEdit *me_newpass1 = nullptr;
    QPushButton *sb_save = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace shell
