/*
 * Leads from a developer down to one building and shows that building's figures. find() builds the
 * tree, a click on a phase makes phaseChosen() list its buildings, and a click on a building makes
 * buildingChosen() fill the labels. The steps are linked by members: the phase click sets
 * m_phaseKey, and the building click reads it and, once the figures are there, copies it with the
 * building number to m_projectKey and m_buildingNo. openDetail() passes that pair to the detail
 * window.
 */
#include "realestate/TForm_fpcx_xxbdcxm.h"

#include "platform/db/DbSession.h"
#include "realestate/SalesOverview.h"
#include "realestate/TForm_fpcx_xxbdcxmfc.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace realestate {

namespace {

// find() stores the project key under this role and phaseChosen() reads it back, so the key
// travels with the node without being displayed.
constexpr int kKeyRole = Qt::UserRole;

// The label starts without text, so a figure stays blank until buildingChosen() writes it.
QLabel *valueLabel(const char *name)
{
    auto *label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

TForm_fpcx_xxbdcxm::TForm_fpcx_xxbdcxm(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_fpcx_xxbdcxm"));
    setWindowTitle(QStringLiteral("销售不动产分项目数据查询"));

    cbb_tj = shell::conditionCombo(kOverviewConditions, kOverviewConditionCount, QStringLiteral("cbb_tj"));
    ed_lr = shell::namedEdit(QStringLiteral("ed_lr"));
    QGroupBox *fuzzy = shell::captionedFuzzyGroup(cbb_tj, QStringLiteral("输入内容："), ed_lr);

    QGroupBox *basic = shell::makeBasicConditions(
        QStringLiteral("gb_jbtj"), shell::namedLabel(QStringLiteral("录入日期"), QStringLiteral("lb_lrrq")),
        shell::DatesRow::Second, dtp_rq1, dtp_rq2, cbb_swjg, cb_all);

    shell::makeQueryButtons(this, sb_find, sb_print, bsSkinButton1, QStringLiteral("查询"),
                            QStringLiteral("bsSkinButton1"));
    QVBoxLayout *buttons = shell::buttonColumn({sb_find, sb_print, bsSkinButton1});

    auto *conditionBox = new QGroupBox(QStringLiteral("查询条件"));
    auto *conditions = new QHBoxLayout(conditionBox);
    conditions->addWidget(fuzzy);
    conditions->addWidget(basic);
    conditions->addLayout(buttons);

    tr_qyid = new QTreeWidget;
    tr_qyid->setObjectName(QStringLiteral("tr_qyid"));
    tr_qyid->setHeaderHidden(true);
    tr_qyid->setToolTip(QStringLiteral("显示每个小区下面的开发期数"));
    auto *treeBox = new QGroupBox(QStringLiteral("房地产企业"));
    (new QVBoxLayout(treeBox))->addWidget(tr_qyid);

    lv_ld = new QListWidget;
    lv_ld->setObjectName(QStringLiteral("lv_ld"));
    lv_ld->setViewMode(QListView::IconMode);
    // With this policy Qt builds the context menu from the widget's own actions, so adding them to
    // lv_ld is enough to make them appear.
    lv_ld->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *N1 = new QAction(QStringLiteral("房产明细"), lv_ld);
    N1->setObjectName(QStringLiteral("N1"));
    auto *N2 = new QAction(QStringLiteral("购房人明细"), lv_ld);
    N2->setObjectName(QStringLiteral("N2"));
    lv_ld->addAction(N1);
    lv_ld->addAction(N2);
    auto *buildingBox = new QGroupBox(QStringLiteral("开发楼幢明细"));
    (new QVBoxLayout(buildingBox))->addWidget(lv_ld);

    auto *figures = new QGroupBox(QStringLiteral("每幢房产统计分析"));
    auto *figureLayout = new QGridLayout(figures);
    // Position i in these three arrays belongs to one house kind, and buildingFigures() has to
    // deliver its counts and areas in the same order. The area names follow no single pattern
    // (lb_33 is followed by lb_24), so they cannot be derived from i.
    const char *countCaptions[] = {"住房数量：", "营业房数量", "车库数量：", "储藏间数：", "其它房数："};
    const char *countNames[] = {"lb_1", "lb_2", "lb_3", "lb_4", "lb_5"};
    const char *areaNames[] = {"lb_11", "lb_22", "lb_33", "lb_24", "lb_25"};
    for (int i = 0; i < 5; ++i) {
        m_counts[i] = valueLabel(countNames[i]);
        m_areas[i] = valueLabel(areaNames[i]);
        figureLayout->addWidget(new QLabel(QString::fromUtf8(countCaptions[i])), i, 0);
        figureLayout->addWidget(m_counts[i], i, 1);
        figureLayout->addWidget(new QLabel(QStringLiteral("面积：")), i, 2);
        figureLayout->addWidget(m_areas[i], i, 3);
    }
    // Each entry holds the address of a label member, which lets the loop create the label and
    // store it in that member. The order is that of the screen, where lb_sl4 comes before lb_sl3.
    const std::pair<QLabel **, std::pair<const char *, const char *>> sums[] = {
        {&lb_sl1, {"lb_sl1", "待售数量:"}},
        {&lb_sl2, {"lb_sl2", "已售数量:"}},
        {&lb_sl4, {"lb_sl4", "房产总金额:"}},
        {&lb_sl3, {"lb_sl3", "开票金额:"}},
        {&lb_sl5, {"lb_sl5", "剩余金额:"}}};
    // The house kinds take layout rows 0 to 4, so the five sums run from row 5 to row 9. The row
    // advances only in the second addWidget, after the caption has used it.
    int row = 5;
    for (const auto &s : sums) {
        *s.first = valueLabel(s.second.first);
        figureLayout->addWidget(new QLabel(QString::fromUtf8(s.second.second)), row, 0);
        figureLayout->addWidget(*s.first, row++, 1, 1, 3);
    }

    auto *lower = new QHBoxLayout;
    lower->addWidget(treeBox, 1);
    lower->addWidget(buildingBox, 1);
    lower->addWidget(figures, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(conditionBox);
    layout->addLayout(lower, 1);
    resize(1000, 600);

    shell::startWithCurrentMonth(dtp_rq1, dtp_rq2);
    shell::setUpOfficeChoice(cbb_swjg, cb_all, m_context, this);

    connect(sb_find, &QPushButton::clicked, this, &TForm_fpcx_xxbdcxm::find);
    connect(tr_qyid, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { phaseChosen(item); });
    connect(lv_ld, &QListWidget::itemClicked, this, &TForm_fpcx_xxbdcxm::buildingChosen);
    connect(N1, &QAction::triggered, this, &TForm_fpcx_xxbdcxm::openDetail);
}

void TForm_fpcx_xxbdcxm::find()
{
    OverviewFilter filter;
    filter.from = dtp_rq1->date();
    filter.to = dtp_rq2->date();
    filter.conditionIndex = cbb_tj->currentIndex();
    filter.conditionText = ed_lr->text();
    filter.allOffices = cb_all->isChecked();
    filter.officeName = cbb_swjg->currentText();
    // The tree is emptied before the query, so after an error it stays empty and does not pass off
    // the earlier search as the new result.
    tr_qyid->clear();
    QList<OverviewDeveloper> developers;
    try {
        developers = overviewTree(m_context.db(), filter, m_context.login().queryOffices);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        return;
    }
    for (const OverviewDeveloper &developer : developers) {
        // Giving the parent to the constructor inserts the item and makes the parent its owner, so
        // these raw pointers need no delete.
        auto *root = new QTreeWidgetItem(tr_qyid, {developer.name});
        for (const OverviewProject &project : developer.projects) {
            // Each project gets a community node of its own. Two projects of one developer in the
            // same community show that community twice, with one phase under each.
            auto *community = new QTreeWidgetItem(root, {project.community});
            auto *phase = new QTreeWidgetItem(community, {project.phase});
            phase->setData(0, kKeyRole, project.key);
        }
    }
    tr_qyid->expandAll();
}

void TForm_fpcx_xxbdcxm::phaseChosen(QTreeWidgetItem *item)
{
    // The level is found by counting parents: a developer has none, a community one, a phase two.
    // A click on the upper levels leaves the key and the building list as they were.
    if (!item || !item->parent() || !item->parent()->parent())
        return; // only a phase node lists buildings
    // The list holds only building names, so the key has to be kept here for buildingChosen().
    m_phaseKey = item->data(0, kKeyRole).toString();
    lv_ld->clear();
    try {
        for (const QString &building : projectBuildings(m_context.db(), m_phaseKey))
            lv_ld->addItem(building);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

void TForm_fpcx_xxbdcxm::buildingChosen()
{
    QListWidgetItem *item = lv_ld->currentItem();
    // In Qt an item can be current without being selected, so both are tested.
    if (!item || !item->isSelected())
        return;
    BuildingFigures f;
    try {
        f = buildingFigures(m_context.db(), m_phaseKey, item->text());
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        return;
    }
    // The labels are written only after the read has succeeded, so an error leaves the earlier
    // figures in place.
    for (int i = 0; i < 5; ++i) {
        if (!f.kindPresent[i])
            continue; // a kind the code table lacks keeps what it showed
        m_counts[i]->setText(f.count[i]);
        m_areas[i]->setText(f.area[i]);
    }
    lb_sl1->setText(f.forSale);
    lb_sl2->setText(f.sold);
    lb_sl3->setText(f.invoiced);
    lb_sl4->setText(f.total);
    lb_sl5->setText(f.remainder);
    // The pair is taken over only here, so openDetail() and the public getters name the last
    // building whose figures were read, even if a later read fails.
    m_projectKey = m_phaseKey;
    m_buildingNo = item->text();
}

void TForm_fpcx_xxbdcxm::openDetail()
{
    if (!lv_ld->currentItem() || !lv_ld->currentItem()->isSelected())
        return;
    auto *detail = new TForm_fpcx_xxbdcxmfc(m_context, m_projectKey, m_buildingNo, this);
    // exec() returns when the window is closed, and this attribute then frees it, so detail must
    // not be used afterwards. Without it each closed window would live on as a child of this one.
    detail->setAttribute(Qt::WA_DeleteOnClose);
    detail->exec();
}

} // namespace realestate
