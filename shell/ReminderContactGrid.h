#pragma once

#include <QWidget>

class QPushButton;
class QTableWidget;

namespace shell {

class AppContext;

// The editor of the invoicing-reminder contacts (dy_kptx): the grid DBGridEh_kptx with the
// buttons sb_add "增加" (appends an empty row), sb_save "保存" (posts the current row) and
// sb_del "删除" (deletes the current row). The save answers "保存成功！" or "保存失败！" with the
// reason beneath; a phone number is digits only. A cell's editor holds no more than its column.
class ReminderContactGrid : public QWidget
{
    Q_OBJECT

public:
    explicit ReminderContactGrid(AppContext &context, QWidget *parent = nullptr);

    // Loads the contacts anew.
    void reload();
    // Where a dialog puts further buttons beside the grid's own.
    QWidget *buttonBar() const { return m_buttonBar; }

private:
    void saveCurrent();
    void deleteCurrent();

    AppContext &m_context;
    QTableWidget *DBGridEh_kptx = nullptr;
    QPushButton *sb_add = nullptr;
    QPushButton *sb_save = nullptr;
    QPushButton *sb_del = nullptr;
    QWidget *m_buttonBar = nullptr;
};

} // namespace shell
