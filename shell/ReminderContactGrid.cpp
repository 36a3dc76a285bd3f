/*
 * Shows the contacts as an editable table and writes them back one row at a time. A loaded row
 * keeps the code it was read with in the UserRole of its first cell, and saving and deleting
 * address the contact by that code, so the visible code can be retyped freely. Edits live only in
 * the table until the save button posts the current row; reload discards what was not saved.
 * Database errors end here as a message over the widget.
 */
#include "shell/ReminderContactGrid.h"

#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/SaveTransaction.h"
#include "shell/SystemSettings.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace shell {

namespace {

QString cellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    // A cell that was never filled has no item, as in a freshly appended row, and reads as empty
    // text.
    return item ? item->text().trimmed() : QString();
}

const int kPhoneColumn = 2;

// The cells are edited in edits that hold no more than their column, refuse control characters,
// and, for the phone number, take digits only.
class ContactCellEditors : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        static const char *const columns[] = {"lxrbm", "lxrmc", "lxdh"};
        const int column = index.column();
        // kPhoneColumn doubles as the last index of the three names above, so a further column
        // needs both extended.
        if (column < 0 || column > kPhoneColumn)
            return nullptr;
        // The column picks the field: column 2 gives lxdh, hence an edit named ed_lxdh.
        QLineEdit *edit = namedEdit(QStringLiteral("ed_%1").arg(QString::fromLatin1(columns[column])),
                                    "dy_kptx", columns[column]);
        // The edit is made without a parent; the view's own parent widget places it over the cell.
        edit->setParent(parent);
        edit->setFrame(false);
        // Values loaded from the database do not pass through this filter, so saveCurrent tests
        // the digits again.
        if (column == kPhoneColumn)
            NumericKeyFilter(edit, NumericKeys::Digits);
        return edit;
    }
};

} // namespace

ReminderContactGrid::ReminderContactGrid(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("pn_kptx"));
    DBGridEh_kptx = new QTableWidget(0, 3);
    DBGridEh_kptx->setObjectName(QStringLiteral("DBGridEh_kptx"));
    DBGridEh_kptx->setHorizontalHeaderLabels(
        {QStringLiteral("联系人编码"), QStringLiteral("联系人名称"), QStringLiteral("手机号码")});
    DBGridEh_kptx->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh_kptx->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh_kptx->horizontalHeader()->setStretchLastSection(true);
    DBGridEh_kptx->setItemDelegate(new ContactCellEditors(DBGridEh_kptx));

    sb_add = namedButton(QStringLiteral("增加"), QStringLiteral("sb_add"));
    sb_save = namedButton(QStringLiteral("保存"), QStringLiteral("sb_save"));
    sb_del = namedButton(QStringLiteral("删除"), QStringLiteral("sb_del"));
    m_buttonBar = new QWidget;
    m_buttonBar->setObjectName(QStringLiteral("pn_kptx_buttons"));
    auto *buttons = new QHBoxLayout(m_buttonBar);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    for (QPushButton *b : {sb_add, sb_save, sb_del})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    // Adding the table and the bar to the layout makes this widget their parent and owner.
    layout->addWidget(DBGridEh_kptx, 1);
    layout->addWidget(m_buttonBar);

    connect(sb_add, &QPushButton::clicked, this, [this] {
        const int row = DBGridEh_kptx->rowCount();
        // The new row has no items and so no stored code, which is how saving and deleting tell it
        // from a loaded one.
        DBGridEh_kptx->insertRow(row);
        DBGridEh_kptx->setCurrentCell(row, 0);
    });
    connect(sb_save, &QPushButton::clicked, this, &ReminderContactGrid::saveCurrent);
    connect(sb_del, &QPushButton::clicked, this, &ReminderContactGrid::deleteCurrent);
}

void ReminderContactGrid::reload()
{
    // Emptied before the read, so a failing read leaves an empty table instead of outdated rows.
    DBGridEh_kptx->setRowCount(0);
    try {
        const QList<ReminderContact> contacts = listContacts(m_context.db());
        for (const ReminderContact &c : contacts) {
            const int row = DBGridEh_kptx->rowCount();
            DBGridEh_kptx->insertRow(row);
            auto *code = new QTableWidgetItem(c.code);
            // The code the row was loaded with, under which it is updated and deleted.
            code->setData(Qt::UserRole, c.code);
            DBGridEh_kptx->setItem(row, 0, code);
            DBGridEh_kptx->setItem(row, 1, new QTableWidgetItem(c.name));
            DBGridEh_kptx->setItem(row, 2, new QTableWidgetItem(c.mobile));
        }
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

void ReminderContactGrid::saveCurrent()
{
    const int row = DBGridEh_kptx->currentRow();
    if (row < 0)
        return;
    const QTableWidgetItem *codeItem = DBGridEh_kptx->item(row, 0);
    // Empty for a row that was neither loaded nor saved yet. A row loaded as 01 and retyped as 02
    // gives "01" here and "02" in contact.code.
    const QString original = codeItem ? codeItem->data(Qt::UserRole).toString() : QString();
    const ReminderContact contact{cellText(DBGridEh_kptx, row, 0), cellText(DBGridEh_kptx, row, 1),
                                  cellText(DBGridEh_kptx, row, kPhoneColumn)};
    // Tested before the database is touched; the row stays as typed for correction.
    if (!isDigitsText(contact.mobile)) {
        m_context.prompter().message(this, QStringLiteral("手机号码只能输入数字！"),
                                     platform::Prompter::Icon::Warning);
        return;
    }
    try {
        postContact(m_context.db(), original, contact);
        // From here on the row is known by the code just stored: after 01 became 02, the next save
        // or delete must look for 02.
        DBGridEh_kptx->item(row, 0)->setData(Qt::UserRole, contact.code);
    } catch (const platform::DbError &error) {
        // The throw skipped the update of the UserRole, so another attempt still addresses the
        // contact by its former code.
        ShowFailure(m_context.prompter(), this, QStringLiteral("保存失败！"), error.message());
        return;
    }
    m_context.prompter().message(this, QStringLiteral("保存成功！"));
}

void ReminderContactGrid::deleteCurrent()
{
    const int row = DBGridEh_kptx->currentRow();
    if (row < 0)
        return;
    const QTableWidgetItem *codeItem = DBGridEh_kptx->item(row, 0);
    const QString original = codeItem ? codeItem->data(Qt::UserRole).toString() : QString();
    try {
        // A row that was never stored has nothing to delete in the database and only leaves the
        // table.
        if (!original.isEmpty())
            deleteContact(m_context.db(), original);
        // Comes after the database delete, so that an error keeps the row in view.
        DBGridEh_kptx->removeRow(row);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

} // namespace shell
