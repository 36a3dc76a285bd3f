#pragma once

#include <QDialog>

class QLineEdit;
class QModelIndex;
class QPushButton;

namespace platform {
class ResultGrid;
}
namespace shell {
class AppContext;
}

namespace taxpayers {

// "选择比对对象": finds taxpayers by a part of their name; a double-click on an id picks it
// and closes the picker.
class TForm_sjbd_qyid : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_sjbd_qyid(shell::AppContext &context, QWidget *parent = nullptr);

    // The id double-clicked; empty when the picker was left without a choice.
    QString pickedId() const { return m_pickedId; }

private:
    void find();
    void pick(const QModelIndex &index);

    shell::AppContext &m_context;
    QString m_pickedId;

    QLineEdit *ed_dwmc = nullptr;
    QPushButton *sb_find = nullptr;
    QPushButton *sb_close = nullptr;
    platform::ResultGrid *DBGridEh_dwmc = nullptr;
};

} // namespace taxpayers
