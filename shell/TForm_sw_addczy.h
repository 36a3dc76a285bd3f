#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace shell {

class AppContext;
class TForm_sw_czygl;

// "新增操作员": stores new tax operators one after the other; closing it with its button
// rebuilds the operator tree of the operator dialog that opened it.
class TForm_sw_addczy : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_sw_addczy(AppContext &context, TForm_sw_czygl *owner = nullptr);

private:
    void reset();
    void save();
    void closeAndRefresh();

    AppContext &m_context;
    TForm_sw_czygl *m_owner;
    QLineEdit *ed_dlm = nullptr;
    QLineEdit *ed_yhmc = nullptr;
    QLineEdit *me_yhmm = nullptr;
    QLineEdit *me_yhmm1 = nullptr;
    QComboBox *cbb_dw = nullptr;
    QPushButton *sb_save = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace shell
