#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace shell {

class AppContext;

// "税务参数设置": the tax unit code that completes taxpayer ids, and the office's name.
class TForm_dwsz : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_dwsz(AppContext &context, QWidget *parent = nullptr);

private:
    void codeLeft();
    void save();

    AppContext &m_context;
    QLineEdit *ed_qyid = nullptr;
    QLineEdit *ed_dwmc = nullptr;
    QPushButton *sb_save = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace shell
