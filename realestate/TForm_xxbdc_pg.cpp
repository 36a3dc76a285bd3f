/*
 * Lets the operator pick a developer and its projects, assess them, and view and print a stored
 * assessment. Ticking a developer in the left tree fills the project tree, and assess() then works
 * through the projects ticked there, each in its own transaction. showAssessment() loads a stored
 * header into the read-only edits and its detail rows into the grid. print() takes its values from
 * those edits and that grid and does not read the header again. The trees carry the database keys
 * in item data roles, which the later steps read back.
 */
#include "realestate/TForm_xxbdc_pg.h"

#include "platform/Prompter.h"
#include "platform/db/DbSession.h"
#include "platform/db/QueryBuilder.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridReport.h"
#include "realestate/CostAssessment.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"
#include "shell/ReportDisplay.h"
#include "shell/SaveTransaction.h"
#include "shell/TypedNumber.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace realestate {

namespace {

// What a tree node carries besides its text.
constexpr int kQyIdRole = Qt::UserRole;
// Set on the project nodes of both trees, but read back only from ctr_xmmc, by assess().
constexpr int kProjectKeyRole = Qt::UserRole + 1;

// The tree is created without a parent; the group box layout it is added to gives it one, and with
// that an owner.
QTreeWidget *namedTree(const char *name)
{
    auto *tree = new QTreeWidget;
    tree->setObjectName(QString::fromLatin1(name));
    tree->setHeaderHidden(true);
    return tree;
}

// Number columns are right-aligned so that their figures line up; other kinds keep the default
// alignment. The texts are decoded as UTF-8 because the callers pass Chinese literals.
platform::GridColumn column(const char *title, platform::GridColumn::Kind kind, const char *group = "")
{
    platform::GridColumn c;
    c.title = QString::fromUtf8(title);
    c.kind = kind;
    c.group = QString::fromUtf8(group);
    if (kind == platform::GridColumn::Kind::Number)
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

// The columns carry no field names, so their order has to match the field list that
// showAssessment() selects, from jklr to jsjjcyl. A column added here needs its field at the same
// place there. The titles 差异额 and 差异率 each occur twice and are told apart by their group alone.
QList<platform::GridColumn> assessmentColumns()
{
    using Kind = platform::GridColumn::Kind;
    QList<platform::GridColumn> columns{
        column("监控项目", Kind::Text),
        column("开工时间", Kind::Date),
        column("预算金额", Kind::Number),
        column("决算金额", Kind::Number),
        column("决算均价", Kind::Number),
        column("差异额", Kind::Number, "决算预算差异"),
        column("差异率", Kind::Number, "决算预算差异"),
        column("差异额", Kind::Number, "决算与警戒值差异"),
        column("差异率", Kind::Number, "决算与警戒值差异"),
    };
    columns[0].width = 160;
    return columns;
}

} // namespace

TForm_xxbdc_pg::TForm_xxbdc_pg(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    // Qt deletes the window once it is closed, so it has to be created with new, and a caller must
    // not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Form_xxbdc_pg"));
    setWindowTitle(QStringLiteral("房地产开发企业项目成本评估"));

    ctr_qyid = namedTree("ctr_qyid");
    ctr_xmmc = namedTree("ctr_xmmc");
    auto *developers = new QGroupBox(QStringLiteral("选择评估企业"));
    developers->setObjectName(QStringLiteral("gb_qy"));
    (new QVBoxLayout(developers))->addWidget(ctr_qyid);
    auto *projects = new QGroupBox(QStringLiteral("选择开发项目"));
    projects->setObjectName(QStringLiteral("gb_xm"));
    (new QVBoxLayout(projects))->addWidget(ctr_xmmc);

    auto *basics = new QGroupBox(QStringLiteral("项目的基本情况"));
    basics->setObjectName(QStringLiteral("gb_jbqk"));
    auto *basicsLayout = new QGridLayout(basics);
    struct Field
    {
        const char *caption;
        const char *name;
        QLineEdit **edit;
    };
    // Each entry pairs a caption and an object name with the address of the member to fill, so one
    // loop creates the edits and sets the members. clearAssessment() and print() rely on these
    // members being set.
    const Field fields[] = {
        {"企业名称：", "ed_dwmc", &ed_dwmc}, {"微机编码：", "ed_qyid", &ed_qyid},
        {"项目名称：", "ed_xmmc", &ed_xmmc}, {"项目地址：", "ed_xmdz", &ed_xmdz},
        {"占地面积：", "ed_zdmj", &ed_zdmj}, {"建筑面积：", "ed_jzmj", &ed_jzmj},
        {"土地价款：", "ed_tdjk", &ed_tdjk},
    };
    int row = 0;
    for (const Field &f : fields) {
        *f.edit = shell::namedEdit(QString::fromLatin1(f.name));
        (*f.edit)->setReadOnly(true);
        // mid(3) drops the "ed_" prefix, so the edit "ed_dwmc" gets a label named "lb_dwmc". A
        // name in the table therefore needs a prefix of exactly three characters.
        basicsLayout->addWidget(shell::namedLabel(QString::fromUtf8(f.caption),
                                                  QStringLiteral("lb_") + QString::fromLatin1(f.name).mid(3)),
                                row, 0);
        // The row advances here, after the label has been placed, so that label and edit share one
        // row.
        basicsLayout->addWidget(*f.edit, row++, 1);
    }

    DBGridEh_pgmx = shell::resultGrid(QStringLiteral("DBGridEh_pgmx"), assessmentColumns());
    auto *assessment = new QGroupBox(QStringLiteral("评估情况"));
    assessment->setObjectName(QStringLiteral("gb_pgqk"));
    (new QVBoxLayout(assessment))->addWidget(DBGridEh_pgmx);

    sb_pg = shell::namedButton(QStringLiteral("评估"), QStringLiteral("sb_pg"));
    bsSkinButton3 = shell::namedButton(QStringLiteral("查看评估"), QStringLiteral("bsSkinButton3"));
    sb_print = shell::namedButton(QStringLiteral("打印评估结果"), QStringLiteral("sb_print"));
    sb_close = shell::namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {sb_pg, bsSkinButton3, sb_print, sb_close})
        buttons->addWidget(b);

    auto *top = new QHBoxLayout;
    top->addWidget(developers);
    top->addWidget(projects);
    top->addWidget(basics);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(assessment, 1);
    layout->addLayout(buttons);

    // A developer node has a parent, the root, but no grandparent. The test lets those nodes
    // through and ignores changes to the root and to the projects listed below a developer.
    connect(ctr_qyid, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) {
        if (item->parent() && !item->parent()->parent())
            developerChecked(item);
    });
    connect(ctr_xmmc, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item, int) { showAssessment(item, false); });
    connect(sb_pg, &QPushButton::clicked, this, &TForm_xxbdc_pg::assess);
    // The current item may be null when nothing has been selected; showAssessment() tests for
    // that.
    connect(bsSkinButton3, &QPushButton::clicked, this,
            [this] { showAssessment(ctr_xmmc->currentItem(), true); });
    connect(sb_print, &QPushButton::clicked, this, &TForm_xxbdc_pg::print);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);

    fillDevelopers();
    // Needs the edits, the grid and the print button, so it can run only after they have been
    // created.
    clearAssessment();
    resize(1000, 620);
}

void TForm_xxbdc_pg::fillDevelopers()
{
    // Setting data and check states emits itemChanged, which would run developerChecked() for each
    // developer while the tree is still being built.
    const QSignalBlocker blocker(ctr_qyid);
    ctr_qyid->clear();
    auto *root = new QTreeWidgetItem(ctr_qyid, {QStringLiteral("企业名称")});
    try {
        for (const AssessedDeveloper &d :
             assessableDevelopers(m_context.db(), m_context.login().bookOffices)) {
            auto *node = new QTreeWidgetItem(root, {d.name});
            node->setData(0, kQyIdRole, d.qyId);
            node->setCheckState(0, Qt::Unchecked);
            // These project nodes get no check box: they show what a developer has, while the
            // choice for an assessment is made in the other tree.
            for (const CostProject &p : developerProjects(m_context.db(), d.qyId)) {
                auto *project = new QTreeWidgetItem(node, {p.name});
                project->setData(0, kProjectKeyRole, p.key);
            }
        }
    } catch (const platform::DbError &error) {
        // A failed query ends the loading at that point; the nodes added before it stay in the
        // tree.
        m_context.prompter().error(this, error.message());
    }
    root->setExpanded(true);
}

void TForm_xxbdc_pg::developerChecked(QTreeWidgetItem *item)
{
    // The project tree lists the projects of the developer checked last.
    ctr_xmmc->clear();
    if (item->checkState(0) != Qt::Checked)
        return;
    const QString qyId = item->data(0, kQyIdRole).toString();
    // The root is added before the projects are read, so a developer without projects still leaves
    // a root with no children. assess() uses this to tell "no projects" from "no developer
    // ticked".
    auto *root = new QTreeWidgetItem(ctr_xmmc, {item->text(0)});
    root->setData(0, kQyIdRole, qyId);
    try {
        for (const CostProject &p : developerProjects(m_context.db(), qyId)) {
            auto *node = new QTreeWidgetItem(root, {p.name});
            // The developer's code is repeated on each project because showAssessment() reads it
            // from the project node itself, not from its parent.
            node->setData(0, kQyIdRole, qyId);
            node->setData(0, kProjectKeyRole, p.key);
            node->setCheckState(0, Qt::Unchecked);
            // The icon alone marks a project as assessed. Its check box stays usable, since
            // showAssessment() needs a tick to display the stored result, and assess() turns such
            // a project away by its own check.
            node->setIcon(
                0, style()->standardIcon(p.assessed ? QStyle::SP_DialogApplyButton : QStyle::SP_FileIcon));
        }
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
    root->setExpanded(true);
}

void TForm_xxbdc_pg::assess()
{
    platform::Prompter &prompter = m_context.prompter();
    // Null while no developer is ticked. The loop and the test for an empty root both allow for
    // it, so that case ends in the request to choose a project.
    QTreeWidgetItem *root = ctr_xmmc->topLevelItem(0);
    QList<QTreeWidgetItem *> checked;
    for (int i = 0; root && i < root->childCount(); ++i) {
        if (root->child(i)->checkState(0) == Qt::Checked)
            checked.append(root->child(i));
    }
    // A developer without projects is told so before being asked to choose one.
    if (root && root->childCount() == 0) {
        prompter.message(this, QStringLiteral("该单位暂无评估项目！"), platform::Prompter::Icon::Warning);
        return;
    }
    if (checked.isEmpty()) {
        prompter.message(this, QStringLiteral("请选择开发项目，再进行评估！"),
                         platform::Prompter::Icon::Warning);
        return;
    }
    QStringList assessed;
    // A problem with one project does not stop the others. With A, B and C ticked, where B is
    // already assessed and C fails to save, the operator is told about B, then about C, and the
    // closing box names A.
    for (QTreeWidgetItem *node : std::as_const(checked)) {
        const QString key = node->data(0, kProjectKeyRole).toString();
        try {
            // The database is asked again for each project instead of relying on the icon, which
            // shows the state at the time the tree was filled.
            if (!isAwaitingAssessment(m_context.db(), key)) {
                prompter.message(this, alreadyAssessedText(), platform::Prompter::Icon::Warning);
                continue;
            }
        } catch (const platform::DbError &error) {
            prompter.error(this, error.message());
            continue;
        }
        // Each project in its own transaction; a failure is told at once, the projects stored
        // are named together in one box at the end.
        if (shell::SaveInTransaction(
                m_context.db(), {prompter, this, QString(), QStringLiteral("数据保存失败！")},
                [&] { assessProject(m_context.db(), key, m_context.login().currentOperatorCode); }))
            assessed.append(node->text(0));
    }
    // With nothing stored there is no closing box, because each project has already had its own
    // message.
    if (!assessed.isEmpty())
        prompter.message(this, QStringLiteral("数据保存成功！\n已评估项目：") +
                                   assessed.join(QStringLiteral("、")));
}

// Brings the window to the state in which no assessment is shown and printing is off. Used at the
// start and when a click on a ticked project finds nothing stored.
void TForm_xxbdc_pg::clearAssessment()
{
    for (QLineEdit *e : {ed_dwmc, ed_qyid, ed_xmmc, ed_xmdz, ed_zdmj, ed_jzmj, ed_tdjk})
        e->clear();
    DBGridEh_pgmx->clear();
    sb_print->setEnabled(false);
}

void TForm_xxbdc_pg::showAssessment(QTreeWidgetItem *item, bool byButton)
{
    // Accepts a project in ctr_xmmc, which sits directly below the root. A null item and the root
    // itself, which stands for the developer, fail the test.
    const bool projectNode = item && item->parent() && !item->parent()->parent();
    if (projectNode && item->checkState(0) == Qt::Checked) {
        try {
            // The lookup uses the developer's code and the project's name, not the project key, so
            // the node's text has to remain the plain name.
            const std::optional<AssessmentHeader> header =
                storedAssessment(m_context.db(), item->data(0, kQyIdRole).toString(), item->text(0));
            if (!header) {
                // The button answers with a message and leaves the fields alone, while a plain
                // click clears them without a word.
                if (byButton)
                    m_context.prompter().message(this, QStringLiteral("没有评估信息！"));
                else
                    clearAssessment();
            } else {
                ed_qyid->setText(header->qyId);
                ed_dwmc->setText(header->dwmc);
                ed_xmmc->setText(header->xmmc);
                ed_xmdz->setText(header->xmdz);
                ed_jzmj->setText(header->jzmj);
                ed_zdmj->setText(header->zdmj);
                ed_tdjk->setText(header->tdjk);
                // The detail rows are tied to the header just read by its number, which is bound
                // as :n and not written into the SQL text.
                DBGridEh_pgmx->open(
                    m_context.db(),
                    platform::QueryBuilder(
                        QStringLiteral("jklr,kgsj,ysje,jsje,jszj,ysjscy,ysjscyl,jsjjcy,jsjjcyl"),
                        QStringLiteral("from jk_xxbdc_mx where wdh_cbjk=:n"),
                        {{QStringLiteral("n"), header->number}}),
                    QStringLiteral("wdxh"));
            }
        } catch (const platform::DbError &error) {
            m_context.prompter().error(this, error.message());
        }
    }
    if (byButton)
        sb_print->setEnabled(true);
}

void TForm_xxbdc_pg::print()
{
    // The areas and the land price print as numbers their columns hold; an empty edit (nothing
    // shown) prints nothing, a value that is no finite number is refused rather than printed.
    QVariantMap variables{{QStringLiteral("qy_id"), ed_qyid->text()},
                          {QStringLiteral("dwmc"), ed_dwmc->text()},
                          {QStringLiteral("xmmc"), ed_xmmc->text()},
                          {QStringLiteral("xmdz"), ed_xmdz->text()}};
    const struct
    {
        const char *variable;
        QLineEdit *edit;
        QString name;
    } figures[] = {{"zdmj", ed_zdmj, QStringLiteral("占地面积")},
                   {"jzmj", ed_jzmj, QStringLiteral("建筑面积")},
                   {"tdjk", ed_tdjk, QStringLiteral("土地价款")}};
    for (const auto &figure : figures) {
        QVariant value;
        if (!figure.edit->text().trimmed().isEmpty()) {
            const shell::CheckedNumber checked =
                shell::checkTypedNumber(figure.edit->text(), shell::NumberField{figure.name, 18, 2, false});
            if (!checked) {
                m_context.prompter().error(this, checked.reason);
                // One refused figure stops the whole print, so the report is not opened with part
                // of its values.
                return;
            }
            value = *checked.value;
        }
        // The variable is inserted even when it is null, so the template receives the same seven
        // names whether or not the edits are filled.
        variables.insert(QString::fromLatin1(figure.variable), value);
    }
    shell::ShowReportTemplate(m_context, this, QStringLiteral("report_xxbdc_pg.rmf"), variables,
                              shell::MissingTemplate::Silent, platform::reportGridOf(*DBGridEh_pgmx));
}

} // namespace realestate
