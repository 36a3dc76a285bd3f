/*
 * Builds one dialog that serves three listings, with the listing kind picking names, grid columns,
 * query and print template. The constructor lays out the conditions and leaves printing disabled.
 * A click on the query button gathers the inputs into a MasterDataFilter, hands it to
 * masterDataQuery and opens the result in the grid, and the outcome decides whether printing is
 * possible. The kind is fixed at construction, so code that touches the unit controls has to check
 * for it, or for their null pointers, first.
 */
#include "realestate/MasterDataQueryWindow.h"

#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace realestate {

namespace {

// The texts that differ between the listings. Captions hold Chinese and are read as UTF-8, while
// object, grid, button and template names are read as Latin-1 and so must stay plain ASCII.
struct Names
{
    const char *object;
    const char *caption;
    const char *grid;
    const char *closeButton;
    const char *inputCaption;
    const char *templateFile;
};

Names namesOf(MasterData kind)
{
    switch (kind) {
    case MasterData::Land:
        return {"Form_xxbdc_zytdcx", "销售不动产行业-- 征用土地数据查询",
                "DBGridEh_tdzycx",   "sb_close",
                "查询内容：",        "report_tdzymx.rmf"};
    case MasterData::Project:
        return {"Form_xxbdc_tdsycx", "销售不动产--土地开发查询", "DBGridEh_tdsy", "bsSkinButton1",
                "输入内容：",        "report_tdkfmx.rmf"};
    case MasterData::Unit:
        // Unit leaves the switch and takes the return below it, so the function returns a value on
        // every path.
        break;
    }
    return {"Form_xxbdc_fckfcx", "销售不动产--房产开发明细查询", "DBGridEh_fckfmx", "sb_close", "输入内容：",
            "report_fckfmx.rmf"};
}

// The button is created without a parent; the layout it is added to gives it one.
QRadioButton *radio(const char *text, const char *name)
{
    auto *b = new QRadioButton(QString::fromUtf8(text));
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

MasterDataQueryWindow::MasterDataQueryWindow(MasterData kind, shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_kind(kind), m_context(context)
{
    const Names names = namesOf(kind);
    setObjectName(QString::fromLatin1(names.object));
    setWindowTitle(QString::fromUtf8(names.caption));

    // The widget members start as null pointers and are filled in by this call, so nothing may use
    // the dates, the office box or the all-offices box before it.
    QGroupBox *basic = shell::makeBasicConditions(
        QStringLiteral("gb_jbtj"), shell::namedLabel(QStringLiteral("录入日期"), QStringLiteral("lb_lrrq")),
        shell::DatesRow::Second, dtp_rq1, dtp_rq2, cbb_swjg, cb_all);

    cbb_tj = shell::conditionCombo(masterDataConditions(kind), kMasterDataConditionCount,
                                   QStringLiteral("cbb_tj"));
    ed_lr = shell::namedEdit(QStringLiteral("ed_lr"));
    QGroupBox *fuzzy = shell::captionedFuzzyGroup(cbb_tj, QString::fromUtf8(names.inputCaption), ed_lr);

    shell::makeQueryButtons(this, sb_find, sb_print, sb_close, QStringLiteral("查询"),
                            QString::fromLatin1(names.closeButton));
    QVBoxLayout *buttons = shell::buttonColumn({sb_find, sb_print, sb_close});

    auto *conditions = new QHBoxLayout;
    conditions->addWidget(basic);
    conditions->addWidget(fuzzy);
    // For land and projects this block is skipped and the rb_ and fcmx members stay null.
    if (kind == MasterData::Unit) {
        rb_1 = radio("已售", "rb_1");
        rb_2 = radio("待售", "rb_2");
        rb_3 = radio("全部", "rb_3");
        auto *status = new QGroupBox(QStringLiteral("房产状态"));
        status->setObjectName(QStringLiteral("gb_fczt"));
        auto *statusLayout = new QVBoxLayout(status);
        // Sharing the group box as parent makes the three buttons exclusive. None is checked here,
        // and find() treats that state like 全部.
        for (QRadioButton *b : {rb_1, rb_2, rb_3})
            statusLayout->addWidget(b);
        cbb_fcmx = shell::conditionCombo(kUnitConditions, kUnitConditionCount, QStringLiteral("cbb_fcmx"));
        ed_fcmx = shell::namedEdit(QStringLiteral("ed_fcmx"));
        sb_fcmx = new QGroupBox(QStringLiteral("房产情况"));
        sb_fcmx->setObjectName(QStringLiteral("sb_fcmx"));
        auto *unitLayout = new QGridLayout(sb_fcmx);
        unitLayout->addWidget(shell::namedLabel(QStringLiteral("条件:"), QStringLiteral("lb_fcmx")), 0, 0);
        unitLayout->addWidget(cbb_fcmx, 0, 1);
        unitLayout->addWidget(shell::namedLabel(QStringLiteral("内容:"), QStringLiteral("lb_fcnr")), 1, 0);
        unitLayout->addWidget(ed_fcmx, 1, 1);
        conditions->addWidget(status);
        conditions->addWidget(sb_fcmx);
        shell::EnterToNext(cbb_tj, ed_lr);
        // Both widgets report to eventFilter(), which needs sb_fcmx to exist; it was created
        // above.
        cbb_tj->installEventFilter(this);
        ed_lr->installEventFilter(this);
    }
    conditions->addLayout(buttons);

    m_grid = shell::resultGrid(QString::fromLatin1(names.grid), masterDataColumns(kind));
    if (kind == MasterData::Unit) {
        // Units for sale stand out in sky blue.
        m_grid->setBackgroundRule([](const QAbstractItemModel &model, int row, int) {
            // kUnitStatusColumn is a position in masterDataColumns(Unit), so moving a column there
            // means changing the constant too. The default QColor is invalid and stands for no
            // special background.
            const QVariant sold = model.data(model.index(row, kUnitStatusColumn), Qt::EditRole);
            return sold.toString().trimmed() == QLatin1String("0") ? QColor(166, 202, 240) : QColor();
        });
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(conditions);
    layout->addWidget(m_grid, 1);
    resize(1100, 600);

    // This and the office setup work on widgets created above, so they have to stay after the
    // layout code.
    shell::startWithCurrentMonth(dtp_rq1, dtp_rq2);
    shell::setUpOfficeChoice(cbb_swjg, cb_all, m_context, this);
    shell::EnterToNext(ed_lr, sb_find);
    // There is nothing to print until find() has shown a result.
    sb_print->setEnabled(false);
    // Only the land listing empties the input when another filter item is picked; the other two
    // keep the typed text.
    if (kind == MasterData::Land)
        connect(cbb_tj, &QComboBox::currentIndexChanged, ed_lr, &QLineEdit::clear);

    connect(sb_find, &QPushButton::clicked, this, &MasterDataQueryWindow::find);
    connect(sb_print, &QPushButton::clicked, this, &MasterDataQueryWindow::print);
}

// Watches for focus leaving the filter item or its input. The null test on sb_fcmx comes first
// because that group exists for house units alone. The event is passed on to QDialog in either
// case, so the controls still react to it normally.
bool MasterDataQueryWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the filter item or its input enables the unit filter only when both are given; the
    // unit filter applies whenever its input holds text.
    if (sb_fcmx && (watched == cbb_tj || watched == ed_lr) && shell::leftForAnotherControl(event))
        sb_fcmx->setEnabled(!cbb_tj->currentText().isEmpty() && !ed_lr->text().isEmpty());
    return QDialog::eventFilter(watched, event);
}

// Reads the controls afresh on each click, so edits made after a query have no effect on the grid
// until the next click.
void MasterDataQueryWindow::find()
{
    MasterDataFilter filter;
    filter.from = dtp_rq1->date();
    filter.to = dtp_rq2->date();
    filter.conditionIndex = cbb_tj->currentIndex();
    filter.conditionText = ed_lr->text();
    // The unit controls are null for the other kinds; there the filter keeps its defaults, index
    // -1, empty text and sold -1, which mean no unit condition.
    if (m_kind == MasterData::Unit) {
        filter.unitIndex = cbb_fcmx->currentIndex();
        filter.unitText = ed_fcmx->text();
        // 已售 gives 1 and 待售 gives 0; 全部 or no choice gives -1, which matches either state.
        filter.sold = rb_1->isChecked() ? 1 : rb_2->isChecked() ? 0 : -1;
    }
    filter.allOffices = cb_all->isChecked();
    filter.officeName = cbb_swjg->currentText();
    const bool shown = shell::openGrid(m_grid, m_context, this,
                                       masterDataQuery(m_kind, filter, m_context.login().queryOffices),
                                       masterDataOrder(m_kind));
    // When openGrid reports false, printing is switched off again, even if an earlier query had
    // enabled it.
    sb_print->setEnabled(shown);
}

// Prints what the grid holds, not the current inputs. The template is looked up again from the
// kind, because the constructor does not keep its Names.
void MasterDataQueryWindow::print()
{
    shell::printGrid(m_context, this, *m_grid, QString::fromLatin1(namesOf(m_kind).templateFile),
                     shell::MissingTemplate::LoadChecked);
}

} // namespace realestate
