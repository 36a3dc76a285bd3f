/*
 * Lets the operator create a year's warning parameters and set their values, for main and
 * auxiliary works alike. Each kind of works has a page that generates and lists the parameters and
 * a page that edits them; both pairs come from the same two builder methods. On an edit page,
 * loading the values comes first and enables saving; changed rows are then collected by number and
 * written by post(), either on request or when the operator moves to another row. The loading flag
 * keeps the program's own filling of the grid from counting as edits.
 */
#include "realestate/TForm_cssz_fdcyj.h"

#include "platform/Prompter.h"
#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "shell/SaveTransaction.h"
#include "shell/TypedNumber.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace realestate {

namespace {

// These headings fix the column layout: the key comes first and the warning value last, with five
// columns for main works and four for auxiliary works. showValues() fills its cells in this order,
// and post() finds key and value by these two positions.
QStringList titles(WarningWorks works, bool editable)
{
    if (works == WarningWorks::Main)
        return {QStringLiteral("序号"), QStringLiteral("成本项目"), QStringLiteral("房屋结构"),
                QStringLiteral("年度"), QStringLiteral("预警值")};
    return {QStringLiteral("序号"), editable ? QStringLiteral("附属工程名称") : QStringLiteral("成本项目"),
            QStringLiteral("年度"), QStringLiteral("预警值")};
}

// Row numbers are hidden since the first column already holds the key shown as 序号.
QTableWidget *namedGrid(const char *name)
{
    auto *grid = new QTableWidget;
    grid->setObjectName(QString::fromLatin1(name));
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    return grid;
}

QPushButton *button(const char *text, const char *name)
{
    return shell::namedButton(QString::fromUtf8(text), QString::fromLatin1(name));
}

} // namespace

TForm_cssz_fdcyj::TForm_cssz_fdcyj(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    // The dialog deletes itself when closed, so it has to be created with new and not used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Form_cssz_fdcyj"));
    setWindowTitle(QStringLiteral("房地产开发成本----预警值设定"));
    // viewForEdit() and post() read the kind of works from the page, so it must be set before the
    // operator can reach either.
    m_main.works = WarningWorks::Main;
    m_auxiliary.works = WarningWorks::Auxiliary;

    pc_main = new QTabWidget;
    pc_main->setObjectName(QStringLiteral("pc_main"));
    // The widget members are passed as references to pointers, and generatePage() fills them in;
    // generate() later reads the year edits and the grids through them.
    QWidget *ts_1 = generatePage(WarningWorks::Main, ed_yy, sb_ztgccs, sb_ckztgc, DBGridEh_yjz, "ed_yy",
                                 "sb_ztgccs", "sb_ckztgc", "DBGridEh_yjz");
    ts_1->setObjectName(QStringLiteral("ts_1"));
    QWidget *ts_2 = editPage(m_main, "DBGridEh_2", "bsSkinButton5", "sb_s1");
    ts_2->setObjectName(QStringLiteral("ts_2"));
    QWidget *ts_4 = generatePage(WarningWorks::Auxiliary, ed_fsyy, sb_fsgccs, sb_ckfscs, DBGridEh_fsgc,
                                 "ed_fsyy", "sb_fsgccs", "sb_ckfscs", "DBGridEh_fsgc");
    ts_4->setObjectName(QStringLiteral("ts_4"));
    QWidget *ts_3 = editPage(m_auxiliary, "DBGridEh_3", "bsSkinButton6", "sb_fsgcsave");
    ts_3->setObjectName(QStringLiteral("ts_3"));
    pc_main->addTab(ts_1, QStringLiteral("生成主体工程预警参数"));
    pc_main->addTab(ts_2, QStringLiteral("设置主体工程预警值"));
    pc_main->addTab(ts_4, QStringLiteral("生成附属工程预警参数"));
    pc_main->addTab(ts_3, QStringLiteral("设置附属工程预警值"));
    // The dialog opens on the last tab. The page has to be added before it can be made current.
    pc_main->setCurrentWidget(ts_3);

    sb_close = button("关闭", "sb_close");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pc_main);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(sb_close);
    layout->addLayout(buttons);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
    resize(720, 480);
}

// Builds one generating page and returns it without a parent; adding it to the tab widget gives it
// one. The four pointer parameters are outputs, so the values they had before are overwritten.
QWidget *TForm_cssz_fdcyj::generatePage(WarningWorks works, QLineEdit *&year, QPushButton *&generate,
                                        QPushButton *&view, QTableWidget *&grid, const char *yearName,
                                        const char *generateName, const char *viewName, const char *gridName)
{
    auto *page = new QWidget;
    year = shell::namedEdit(QString::fromLatin1(yearName), "dy_xxbdc_jayjz", "nd");
    year->setText(QStringLiteral("2007"));
    // The up-down control steps the year within 2007 to 2020; a typed year is taken as typed.
    auto *upDown = new QSpinBox;
    // Replaces the prefix of the edit's name: ed_yy gives ud_yy and ed_fsyy gives ud_fsyy.
    upDown->setObjectName(QStringLiteral("ud_") + QString::fromLatin1(yearName).mid(3));
    upDown->setRange(2007, 2020);
    upDown->setValue(2007);
    QLineEdit *edit = year;
    // The link runs one way, from the control to the text. generate() reads the text, so that is
    // what counts. The connection is made after the initial value is set, and the edit got the
    // same 2007 above.
    connect(upDown, &QSpinBox::valueChanged, edit,
            [edit](int value) { edit->setText(QString::number(value)); });
    generate = button("生成预警参数", generateName);
    view = button("查看预警参数", viewName);
    grid = namedGrid(gridName);
    // This grid is for viewing; values are changed on the edit pages.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *row = new QHBoxLayout;
    row->addWidget(shell::namedLabel(QStringLiteral("选择年度："),
                                     QStringLiteral("lb_") + QString::fromLatin1(yearName)));
    row->addWidget(year);
    row->addWidget(upDown);
    row->addWidget(generate);
    row->addWidget(view);
    row->addStretch(1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(grid);
    QTableWidget *shown = grid;
    // this-> is needed because the parameter named generate hides the method.
    connect(generate, &QPushButton::clicked, this, [this, works] { this->generate(works); });
    connect(view, &QPushButton::clicked, this, [this, works, shown] { showValues(works, shown, false); });
    return page;
}

// Builds one editing page around state that outlives the call: the lambdas keep the address of
// page, so it must be a member of the dialog, as m_main and m_auxiliary are, and never a local.
QWidget *TForm_cssz_fdcyj::editPage(EditPage &page, const char *gridName, const char *viewName,
                                    const char *saveName)
{
    auto *widget = new QWidget;
    page.grid = namedGrid(gridName);
    page.grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    QPushButton *view = button("查看", viewName);
    page.save = button("保存", saveName);
    // Saving makes no sense before values are loaded; viewForEdit() enables the button.
    page.save->setEnabled(false);
    auto *row = new QHBoxLayout;
    row->addWidget(view);
    row->addWidget(page.save);
    row->addStretch(1);
    auto *layout = new QVBoxLayout(widget);
    layout->addWidget(page.grid);
    layout->addLayout(row);
    EditPage *p = &page;
    connect(view, &QPushButton::clicked, this, [this, p] { viewForEdit(*p); });
    connect(page.save, &QPushButton::clicked, this, [this, p] { post(*p); });
    // itemChanged also fires when code sets an item, so without the loading test each loaded row
    // would be marked as changed.
    connect(page.grid, &QTableWidget::itemChanged, this, [p](QTableWidgetItem *item) {
        if (!p->loading)
            p->changed.insert(item->row());
    });
    // A changed row is written when the operator moves to another row.
    connect(page.grid, &QTableWidget::currentCellChanged, this,
            [this, p](int row, int, int previousRow, int) {
                // Moving along the same row writes nothing. When no cell was current before,
                // previousRow is -1, which is not in the set. post() writes all marked rows, so
                // one refused earlier is tried again here.
                if (row != previousRow && p->changed.contains(previousRow))
                    post(*p);
            });
    return widget;
}

// Reads the values and rebuilds the grid from scratch. After a failed read the list is empty, so
// the operator sees the error and then a grid with headings and no rows, not stale values.
void TForm_cssz_fdcyj::showValues(WarningWorks works, QTableWidget *grid, bool editable)
{
    QList<WarningValue> values;
    try {
        values = warningValues(m_context.db(), works);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
    const QStringList heads = titles(works, editable);
    // clear() removes the headings as well, and labels are applied to existing columns only, so
    // the column count is set before them.
    grid->clear();
    grid->setColumnCount(heads.size());
    grid->setHorizontalHeaderLabels(heads);
    grid->setRowCount(int(values.size()));
    for (int r = 0; r < values.size(); ++r) {
        const WarningValue &v = values[r];
        // The cells follow titles(): key, item, structure for main works, year, value. A main row
        // therefore has its value at index 4 and an auxiliary row at index 3.
        QStringList cells{QString::number(v.key), v.item};
        if (works == WarningWorks::Main)
            cells.append(v.structure);
        cells << v.year << v.value;
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // Only the warning value is the operator's to set.
            if (!editable || c != cells.size() - 1)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grid->setItem(r, c, item);
        }
    }
}

// Generates the year typed on the page of the given works, then lists the values. A year that
// already exists gets a warning and is still listed; a text that is no year, or a database error,
// ends the method and leaves the grid as it was.
void TForm_cssz_fdcyj::generate(WarningWorks works)
{
    const QString year = (works == WarningWorks::Main ? ed_yy : ed_fsyy)->text();
    platform::Prompter &prompter = m_context.prompter();
    try {
        switch (generateWarningYear(m_context.db(), works, year)) {
        case WarningGeneration::Generated:
            prompter.message(this, QStringLiteral("数据生成成功！"));
            break;
        case WarningGeneration::YearExists:
            prompter.message(this, warningYearExistsText(year.trimmed()), platform::Prompter::Icon::Warning);
            break;
        case WarningGeneration::NotAYear:
            prompter.message(this, notAWarningYearText(year), platform::Prompter::Icon::Warning);
            return;
        }
    } catch (const platform::DbError &error) {
        prompter.error(this, error.message());
        return;
    }
    showValues(works, works == WarningWorks::Main ? DBGridEh_yjz : DBGridEh_fsgc, false);
}

// Loads the page for editing. The flag has to be set before the grid is filled and reset only
// afterwards; showValues() handles database errors itself, so a failed read does not leave it set.
// Marks from before the load are cleared because row numbers may now stand for other parameters.
void TForm_cssz_fdcyj::viewForEdit(EditPage &page)
{
    page.loading = true;
    showValues(page.works, page.grid, true);
    page.changed.clear();
    page.loading = false;
    page.save->setEnabled(true);
}

// Writes the marked rows one at a time, each in its own transaction, and stops at the first
// failure. If three rows are marked and the second one tried fails, the first stays saved while
// the other two remain marked for the next attempt. With nothing marked it returns true at once.
bool TForm_cssz_fdcyj::post(EditPage &page)
{
    const int valueColumn = page.grid->columnCount() - 1;
    // values() returns a copy, so removing marks inside the loop does not disturb the iteration.
    const QList<int> rows = page.changed.values();
    for (int row : rows) {
        const QTableWidgetItem *key = page.grid->item(row, 0);
        const QTableWidgetItem *value = page.grid->item(row, valueColumn);
        // Without both items there is nothing to write, so the mark is dropped and does not block
        // the remaining rows.
        if (!key || !value) {
            page.changed.remove(row);
            continue;
        }
        // A value its column cannot hold is refused before anything is written; the row stays
        // changed, so the operator corrects it.
        const shell::SaveTexts texts{m_context.prompter(), this, QString(), QStringLiteral("数据保存失败！")};
        const shell::CheckedNumber number = shell::checkTypedNumber(value->text(), warningValueField());
        if (!number) {
            shell::ShowFailure(texts.prompter, texts.parent, texts.failure, number.reason);
            return false;
        }
        // setWarningValue() returning false means the parameter is no longer there. Throwing turns
        // that into a failure, so the mark is not removed as if the value had been stored.
        const bool saved = shell::SaveInTransaction(m_context.db(), texts, [&] {
            if (!setWarningValue(m_context.db(), page.works, key->text().toLongLong(), *number.value))
                throw platform::DbError(QStringLiteral("该预警参数已不存在！"));
        });
        if (!saved)
            return false;
        // The mark goes only after a successful save, which is what keeps failed rows due for
        // another try.
        page.changed.remove(row);
    }
    return true;
}

} // namespace realestate
