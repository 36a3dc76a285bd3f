#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace shell {

class AppContext;

// The login dialog. Accepted only when a tax operator logged in; closing or cancelling it
// otherwise ends the console.
class TForm_login : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_login(AppContext &context, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void login();

    AppContext &m_context;
    QLineEdit *m_username = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_log = nullptr;
};

} // namespace shell
