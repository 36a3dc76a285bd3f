/*
 * Lets the operator build a list of invoicing units to send messages to. Candidates, either the
 * active units or those of one office, fill the left list; the arrow buttons copy them to the
 * right list or take them out again. The set m_chosen mirrors the ids in the right list and keeps
 * a unit from being added twice, so code that changes one must change the other. The caller reads
 * the ids from the right list after the dialog is accepted.
 */
#include "taxpayers/TForm_sms_addr.h"

#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "taxpayers/ShortMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace taxpayers {

using shell::namedButton;
using shell::namedLabel;

namespace {

// Column 0 must hold the unit's id and column 1 its name: choosing, removing and chosenIds() read
// the id back from column 0.
QTreeWidget *unitList(const QString &name)
{
    auto *list = new QTreeWidget;
    list->setObjectName(name);
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("微机编码"), QStringLiteral("单位名称")});
    list->setRootIsDecorated(false);
    list->setColumnWidth(0, 130);
    return list;
}

} // namespace

TForm_sms_addr::TForm_sms_addr(shell::AppContext &context, QWidget *parent)
    : TForm_sms_addr(context, parent, true)
{}

// Shared by both forms of the window. Without actions the lists, the office combo and the exit
// button still work, but the arrows and the confirm button are left unconnected for the derived or
// calling code to handle.
TForm_sms_addr::TForm_sms_addr(shell::AppContext &context, QWidget *parent, bool actionsEnabled)
    : QDialog(parent), m_context(context)
{
    setObjectName(actionsEnabled ? QStringLiteral("Form_sms_addr") : QStringLiteral("Form_sms_fshm"));
    setWindowTitle(QStringLiteral("选择发送对象"));

    cb_all = new QCheckBox(QStringLiteral("全部"));
    cb_all->setObjectName(QStringLiteral("cb_all"));
    cbb_swjg = new QComboBox;
    cbb_swjg->setObjectName(QStringLiteral("cbb_swjg"));
    lv_1 = unitList(QStringLiteral("lv_1"));
    lv_2 = unitList(QStringLiteral("lv_2"));
    sb_1 = namedButton(QStringLiteral("->"), QStringLiteral("sb_1"));
    sb_2 = namedButton(QStringLiteral("<-"), QStringLiteral("sb_2"));
    sb_all = namedButton(QStringLiteral("-->"), QStringLiteral("sb_all"));
    sb_noall = namedButton(QStringLiteral("<--"), QStringLiteral("sb_noall"));
    lb_num = namedLabel(QString(), QStringLiteral("lb_num"));
    sb_save = namedButton(QStringLiteral("确定"), QStringLiteral("sb_save"));
    sb_close = namedButton(QStringLiteral("退出"), QStringLiteral("sb_close"));

    auto *office = new QHBoxLayout;
    office->addWidget(namedLabel(QStringLiteral("税务机关:"), QStringLiteral("lb_swjg")));
    office->addWidget(cbb_swjg, 1);
    office->addWidget(cb_all);
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton *b : {sb_1, sb_2, sb_all, sb_noall})
        moves->addWidget(b);
    moves->addStretch();
    auto *lists = new QGridLayout;
    lists->addWidget(namedLabel(QStringLiteral("请选择开票单位:"), QStringLiteral("lb_lv1")), 0, 0);
    lists->addWidget(namedLabel(QStringLiteral("已选中的开票单位:"), QStringLiteral("lb_lv2")), 0, 2);
    lists->addWidget(lv_1, 1, 0);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(lv_2, 1, 2);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(namedLabel(QStringLiteral("选中单位数:"), QStringLiteral("lb_num_t")));
    bottom->addWidget(lb_num);
    bottom->addStretch();
    bottom->addWidget(sb_save);
    bottom->addWidget(sb_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(office);
    layout->addLayout(lists, 1);
    layout->addLayout(bottom);
    resize(720, 480);

    // Set before the toggled signal is connected, so the handler does not run here and the combo
    // is disabled explicitly below.
    cb_all->setChecked(true);
    try {
        shell::FillOfficeCombo(cbb_swjg, m_context, shell::OfficeScope::Unrestricted);
        showCandidates(activeUnits(m_context.db()));
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
    // Comes after the filling, which may select an entry; the candidates shown at the start are
    // not those of one office.
    cbb_swjg->setCurrentIndex(-1);
    cbb_swjg->setEnabled(false);

    connect(cb_all, &QCheckBox::toggled, this, [this](bool all) { cbb_swjg->setEnabled(!all); });
    // activated is emitted only when the user picks an entry, so the setCurrentIndex() call above
    // could not reload the candidates in any case.
    connect(cbb_swjg, &QComboBox::activated, this, &TForm_sms_addr::officeChanged);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::reject);
    if (!actionsEnabled)
        return;
    // Copies the current row and leaves it among the candidates; with no current row only the
    // count is refreshed.
    connect(sb_1, &QPushButton::clicked, this, [this] {
        if (lv_1->currentItem())
            choose({lv_1->indexOfTopLevelItem(lv_1->currentItem())});
        updateCount();
    });
    connect(sb_all, &QPushButton::clicked, this, [this] {
        QList<int> rows;
        rows.reserve(lv_1->topLevelItemCount());
        for (int row = 0; row < lv_1->topLevelItemCount(); ++row)
            rows.append(row);
        choose(rows);
        updateCount();
    });
    connect(sb_2, &QPushButton::clicked, this, [this] {
        if (QTreeWidgetItem *item = lv_2->currentItem()) {
            // The id has to be read before the item is deleted. If it stayed in the set, choose()
            // would skip this unit from then on. Deleting the item also takes it out of the tree.
            m_chosen.remove(item->text(0));
            delete item;
        }
        updateCount();
    });
    connect(sb_noall, &QPushButton::clicked, this, [this] {
        // The list and the set are emptied together, so that the same units can be chosen again.
        lv_2->clear();
        m_chosen.clear();
        updateCount();
    });
    connect(sb_save, &QPushButton::clicked, this, &QDialog::accept);
}

QStringList TForm_sms_addr::chosenIds() const
{
    // Read from the list rather than the set, so the ids come in the order in which the operator
    // sees them.
    QStringList ids;
    for (int row = 0; row < lv_2->topLevelItemCount(); ++row)
        ids.append(lv_2->topLevelItem(row)->text(0));
    return ids;
}

void TForm_sms_addr::officeChanged()
{
    try {
        // The query finishes before the left list is cleared, so if it throws, the previous
        // candidates remain.
        showCandidates(unitsOfOffice(m_context.db(), cbb_swjg->currentText()));
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

void TForm_sms_addr::showCandidates(const QList<MessageRecipient> &units)
{
    // Only the left list is replaced. Units already chosen stay, which lets a selection be
    // gathered from several offices in turn.
    lv_1->clear();
    for (const MessageRecipient &unit : units)
        lv_1->addTopLevelItem(new QTreeWidgetItem(QStringList{unit.id, unit.name}));
}

void TForm_sms_addr::choose(const QList<int> &candidateRows)
{
    // Added to the list in one step: a bureau's ten thousand units move at once.
    QList<QTreeWidgetItem *> added;
    for (int row : candidateRows) {
        const QTreeWidgetItem *candidate = lv_1->topLevelItem(row);
        // Skips rows that do not exist and units already chosen: with candidates A, B and C and B
        // chosen before, only A and C are added. As ids enter the set inside the loop, a unit that
        // occurs twice among the candidates is also added once.
        if (!candidate || m_chosen.contains(candidate->text(0)))
            continue;
        m_chosen.insert(candidate->text(0));
        // A new item is needed because a tree item can belong to only one tree; the right list
        // takes ownership when the items are added below.
        added.append(new QTreeWidgetItem(QStringList{candidate->text(0), candidate->text(1)}));
    }
    lv_2->addTopLevelItems(added);
}

void TForm_sms_addr::updateCount()
{
    // Counts the right list itself, so it has to be called after the list has changed.
    lb_num->setText(QString::number(lv_2->topLevelItemCount()));
}

} // namespace taxpayers
