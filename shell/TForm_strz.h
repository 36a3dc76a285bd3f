#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace platform {
class ResultGrid;
}

namespace shell {

class AppContext;

// The operation-log viewer "系统操作日志": lists the logged corrections of a date range within
// the operator's query jurisdiction or one office, narrowed by a fuzzy and an exact condition,
// and prints them.
class TForm_strz : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_strz(AppContext &context, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void find();
    void print();

    AppContext &m_context;
    QComboBox *m_office = nullptr;
    QCheckBox *m_all = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QComboBox *m_fuzzy = nullptr;
    QLineEdit *m_fuzzyText = nullptr;
    QComboBox *m_exact = nullptr;
    QLineEdit *m_exactText = nullptr;
    QPushButton *m_find = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_close = nullptr;
    platform::ResultGrid *m_grid = nullptr;
};

} // namespace shell
