#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace platform {
class ResultGrid;
}

namespace shell {

class AppContext;

// "开票单位操作员清册": the enterprise users of registered units, narrowed by one condition;
// stopped users are drawn on teal.
class TForm_czy_dc : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_czy_dc(AppContext &context, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void find();

    AppContext &m_context;
    QComboBox *cbb_tj = nullptr;
    QLineEdit *ed_tj = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_close = nullptr;
    platform::ResultGrid *DBGridEh_czyqc = nullptr;
};

} // namespace shell
