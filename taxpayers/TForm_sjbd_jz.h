#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace shell {
class AppContext;
class OfficeTree;
} // namespace shell

namespace taxpayers {

// "发票开具和申报数据记帐": books, for one invoice kind and month, every taxpayer's invoiced
// amount against the tax it declared, and reverses the latest booked month.
class TForm_sjbd_jz : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_sjbd_jz(shell::AppContext &context, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshStatus();
    // Appends the month's booking status to the memo and sets the date and the buttons by it.
    void showStatus();
    void book();
    void reverse();
    void addLines(const QStringList &lines);

    shell::AppContext &m_context;
    bool m_treeLoaded = false;

    QComboBox *cbb_fplx = nullptr;
    QSpinBox *se_year = nullptr;
    QSpinBox *se_month = nullptr;
    QLabel *lb_jzrq = nullptr;
    QPlainTextEdit *memo_jz = nullptr;
    shell::OfficeTree *ctr_jzswjg = nullptr;
    QPushButton *sb_jz = nullptr;
    QPushButton *sb_fjz = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace taxpayers
