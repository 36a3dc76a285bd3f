#pragma once

#include <QDialog>
#include <QSet>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace shell {
class AppContext;
}

namespace taxpayers {

struct MessageRecipient;

// "选择发送对象": picks the invoicing units a short message goes to. "确定" accepts the dialog;
// chosenIds() then gives the chosen units in their order.
class TForm_sms_addr : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_sms_addr(shell::AppContext &context, QWidget *parent = nullptr);

    QStringList chosenIds() const;

protected:
    // The mobile-message picker shows the same lists, but its buttons do nothing.
    TForm_sms_addr(shell::AppContext &context, QWidget *parent, bool actionsEnabled);

private:
    void officeChanged();
    void showCandidates(const QList<MessageRecipient> &units);
    // Adds the candidates of `candidateRows` that are not chosen yet, in their order.
    void choose(const QList<int> &candidateRows);
    void updateCount();

    shell::AppContext &m_context;
    // The ids listed in lv_2: a move looks a unit up here instead of walking the chosen list.
    QSet<QString> m_chosen;
    QCheckBox *cb_all = nullptr;
    QComboBox *cbb_swjg = nullptr;
    QTreeWidget *lv_1 = nullptr;
    QTreeWidget *lv_2 = nullptr;
    QPushButton *sb_1 = nullptr;
    QPushButton *sb_2 = nullptr;
    QPushButton *sb_all = nullptr;
    QPushButton *sb_noall = nullptr;
    QLabel *lb_num = nullptr;
    QPushButton *sb_save = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace taxpayers
