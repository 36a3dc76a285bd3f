/*
 * Maintains the list of invoice items of one taxpayer. find() confirms the id, then fills the unit
 * name, the kinds offered for new items and the list of existing items; save() and remove() act on
 * the confirmed id and reload the list afterwards. Typing in the id edit clears everything that
 * belongs to the taxpayer and disables both actions. Each list entry carries its item code as
 * hidden data, which is what remove() passes on, since the visible text is only the name.
 */
#include "taxpayers/TForm_dy_kpxm.h"

#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "taxpayers/InvoiceItems.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace taxpayers {

using shell::namedButton;
using shell::namedEdit;
using shell::namedLabel;

namespace {

// Where a listed item keeps its code and kind (the sub-items of the list).
constexpr int kItemCodeRole = Qt::UserRole;
// Qt leaves the roles from UserRole upwards to the application, so these two do not collide with
// the text, icon and tooltip of an entry.
constexpr int kItemKindRole = Qt::UserRole + 1;

} // namespace

TForm_dy_kpxm::TForm_dy_kpxm(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_dy_kpxm"));
    setWindowTitle(QStringLiteral("设置服务业开票项目参数"));

    ed_qyid = namedEdit(QStringLiteral("ed_qyid"));
    sb_find = namedButton(QStringLiteral("查找"), QStringLiteral("sb_find"));
    sb_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    ed_dwmc = namedEdit(QStringLiteral("ed_dwmc"));
    ed_dwmc->setReadOnly(true);
    lv_rdzg = new QListWidget;
    lv_rdzg->setObjectName(QStringLiteral("lv_rdzg"));
    lv_rdzg->setViewMode(QListView::IconMode);
    lv_rdzg->setResizeMode(QListView::Adjust);
    // Static keeps the operator from dragging icons about, and Adjust above lays them out again
    // when the window is resized.
    lv_rdzg->setMovement(QListView::Static);
    sb_del = namedButton(QStringLiteral("删除"), QStringLiteral("sb_del"));
    cbb_fplx = new QComboBox;
    cbb_fplx->setObjectName(QStringLiteral("cbb_fplx"));
    ed_kpxm = namedEdit(QStringLiteral("ed_kpxm"));
    ed_kpxm->setMaxLength(kItemNameLength);
    sb_add = namedButton(QStringLiteral("新增"), QStringLiteral("sb_add"));
    sb_save = namedButton(QStringLiteral("保存"), QStringLiteral("sb_save"));

    auto *top = new QGridLayout;
    top->addWidget(namedLabel(QStringLiteral("纳税人识别号:"), QStringLiteral("lb_qyid")), 0, 0);
    top->addWidget(ed_qyid, 0, 1);
    top->addWidget(sb_find, 0, 2);
    top->addWidget(sb_close, 0, 3);
    top->addWidget(namedLabel(QStringLiteral("开票人名称："), QStringLiteral("lb_dwmc")), 1, 0);
    top->addWidget(ed_dwmc, 1, 1, 1, 3);

    auto *items = new QGroupBox(QStringLiteral("开票项目维护"));
    items->setObjectName(QStringLiteral("gb_kpxmwh"));
    auto *itemsLayout = new QVBoxLayout(items);
    itemsLayout->addWidget(lv_rdzg, 1);
    auto *deleteRow = new QHBoxLayout;
    deleteRow->addStretch();
    deleteRow->addWidget(sb_del);
    itemsLayout->addLayout(deleteRow);

    auto *newItem = new QGroupBox(QStringLiteral("新增开票项目"));
    newItem->setObjectName(QStringLiteral("gb_xzkpxm"));
    auto *newLayout = new QGridLayout(newItem);
    newLayout->addWidget(namedLabel(QStringLiteral("发票类型："), QStringLiteral("lb_fplx")), 0, 0);
    newLayout->addWidget(cbb_fplx, 0, 1);
    newLayout->addWidget(namedLabel(QStringLiteral("开票项目："), QStringLiteral("lb_kpxm")), 1, 0);
    newLayout->addWidget(ed_kpxm, 1, 1);
    auto *newButtons = new QHBoxLayout;
    newButtons->addStretch();
    newButtons->addWidget(sb_add);
    newButtons->addWidget(sb_save);
    newLayout->addLayout(newButtons, 2, 0, 1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(items, 1);
    layout->addWidget(newItem);
    resize(560, 480);

    shell::EnterToNext(ed_qyid, sb_find);
    // textEdited fires for typing by the operator but not for setText, unlike textChanged.
    connect(ed_qyid, &QLineEdit::textEdited, this, [this] { forgetTaxpayer(); });
    connect(sb_find, &QPushButton::clicked, this, [this] { find(); });
    // This only empties the name for another entry and keeps the chosen kind. Nothing is written
    // until the save button is used.
    connect(sb_add, &QPushButton::clicked, this, [this] { ed_kpxm->clear(); });
    connect(sb_save, &QPushButton::clicked, this, [this] { save(); });
    connect(sb_del, &QPushButton::clicked, this, [this] { remove(); });
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
    forgetTaxpayer();
}

// Leaves the id edit alone, because this runs while the operator is typing in it. The name typed
// for a new item stays too.
void TForm_dy_kpxm::forgetTaxpayer()
{
    m_confirmedId.clear();
    ed_dwmc->clear();
    cbb_fplx->clear();
    lv_rdzg->clear();
    sb_save->setEnabled(false);
    sb_del->setEnabled(false);
}

void TForm_dy_kpxm::find()
{
    // Clearing first means that a refused or failed look-up leaves no data of the taxpayer before.
    forgetTaxpayer();
    try {
        QString name;
        const Outcome found =
            findItemTaxpayer(m_context.db(), m_context.login().operateOffices, ed_qyid->text(), &name);
        // Tested apart from ok, so a look-up that succeeds with a remark shows the remark and
        // still goes on.
        if (!found.message.isEmpty())
            m_context.prompter().message(this, found.message, platform::Prompter::Icon::Warning);
        if (!found.ok)
            return;
        // Has to be set before the kinds and items are read, since both queries use it. Should one
        // of them throw, the id stays set but the buttons stay disabled, as they are enabled last.
        m_confirmedId = ed_qyid->text().trimmed();
        ed_dwmc->setText(name);
        cbb_fplx->addItems(itemKinds(m_context.db(), m_confirmedId));
        // With three kinds the first is preselected; with none the index is -1 and currentText()
        // is empty.
        cbb_fplx->setCurrentIndex(cbb_fplx->count() > 0 ? 0 : -1);
        loadItems();
        sb_save->setEnabled(true);
        sb_del->setEnabled(true);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

// Lets DbError through to the caller. The list is emptied before the query, so after an error it
// is blank and does not show outdated items.
void TForm_dy_kpxm::loadItems()
{
    lv_rdzg->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const InvoiceItem &item : invoiceItems(m_context.db(), m_confirmedId)) {
        // Passing the list to the constructor both inserts the entry and gives the list ownership;
        // clear() deletes it later.
        auto *entry = new QListWidgetItem(icon, item.name, lv_rdzg);
        entry->setData(kItemCodeRole, item.code);
        entry->setData(kItemKindRole, item.kindName);
        entry->setToolTip(item.code + QLatin1Char(' ') + item.kindName);
    }
}

void TForm_dy_kpxm::clearNewItem()
{
    ed_kpxm->clear();
    // No kind stays selected after a save, so the operator has to choose one for the next item.
    cbb_fplx->setCurrentIndex(-1);
}

void TForm_dy_kpxm::save()
{
    const Outcome outcome = saveInvoiceItem(m_context.db(), m_context.login().operateOffices, m_confirmedId,
                                            cbb_fplx->currentText(), ed_kpxm->text());
    if (outcome.ok) {
        // The item is already stored at this point. A failed reload therefore gets its own error
        // message and does not replace the success message below.
        try {
            loadItems();
        } catch (const platform::DbError &error) {
            m_context.prompter().error(this, error.message());
        }
        clearNewItem();
    }
    m_context.prompter().message(this, outcome.message,
                                 outcome.ok ? platform::Prompter::Icon::Information
                                            : platform::Prompter::Icon::Warning);
}

void TForm_dy_kpxm::remove()
{
    const QListWidgetItem *item = lv_rdzg->currentItem();
    // An entry can be current without being selected, so both are tested before a delete. The code
    // is cut to its first four characters: "120345" gives "1203", while "12" stays as it is. With
    // nothing selected it is empty and the request below is shown.
    const QString code =
        item && item->isSelected() ? item->data(kItemCodeRole).toString().left(4) : QString();
    if (code.trimmed().isEmpty()) {
        m_context.prompter().message(this, QStringLiteral("请选择要删除的开票项目！"),
                                     platform::Prompter::Icon::Warning);
        return;
    }
    // Any answer other than Yes ends here, before the database is touched.
    if (m_context.prompter().question(this, QStringLiteral("您真的要删除该开票项目吗？"),
                                      platform::Prompter::Icon::Information) !=
        platform::Prompter::Answer::Yes)
        return;
    const Outcome outcome =
        deleteInvoiceItem(m_context.db(), m_context.login().operateOffices, m_confirmedId, code);
    if (outcome.ok) {
        try {
            // Reloading deletes the entry that item points to, so item must not be used from here
            // on; code is a copy of its own.
            loadItems();
        } catch (const platform::DbError &error) {
            m_context.prompter().error(this, error.message());
        }
    }
    m_context.prompter().message(this, outcome.message,
                                 outcome.ok ? platform::Prompter::Icon::Information
                                            : platform::Prompter::Icon::Warning);
}

} // namespace taxpayers
