#pragma once

#include <QDialog>

class QPushButton;

namespace shell {

class AppContext;

// "开票提醒短信设置": the contacts who get invoicing reminders.
class TForm_kptxsz : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_kptxsz(AppContext &context, QWidget *parent = nullptr);

private:
    QPushButton *sb_close = nullptr;
};

} // namespace shell
