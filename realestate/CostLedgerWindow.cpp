/*
 * Implements one search window for the three cost ledgers, with a thin subclass for each. The base
 * constructor builds the controls and the grid for the ledger it is given, find() turns the
 * controls into a query for the same ledger, and print() sends the grid to the subclass's report
 * template. m_ledger ties these together: columns, query and sort order are chosen by the same
 * value, so they fit each other. The subclasses add only a window name and a title.
 */
#include "realestate/CostLedgerWindow.h"

#include "platform/Prompter.h"
#include "platform/db/DbSession.h"
#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"
#include "shell/ReportDisplay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

namespace realestate {

// The grid name and the columns are fixed here for the window's lifetime; later searches replace
// the rows only.
CostLedgerWindow::CostLedgerWindow(CostLedger ledger, const char *gridName, const QString &templateFile,
                                   shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_ledger(ledger), m_template(templateFile), m_context(context)
{
    // Qt deletes the window when it is closed, so it must be created with new and no pointer to it
    // may be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    // Sets the three button pointers, which the layouts and connections below depend on.
    shell::makeQueryButtons(this, sb_find, sb_print, sb_close, QStringLiteral("查找"));

    cbb_swjg = shell::officeCombo(QStringLiteral("cbb_swjg"));
    cb_all = shell::allOfficesBox(QStringLiteral("cb_all"));
    dtp_rq1 = shell::namedDatePicker(QStringLiteral("dtp_rq1"));
    dtp_rq2 = shell::namedDatePicker(QStringLiteral("dtp_rq2"));
    auto *basic = new QGroupBox(QStringLiteral("基本条件"));
    basic->setObjectName(QStringLiteral("gb_jbtj"));
    auto *basicLayout = new QHBoxLayout(basic);
    basicLayout->addWidget(shell::namedLabel(QStringLiteral("税务机关："), QStringLiteral("lb_swjg")));
    basicLayout->addWidget(cbb_swjg);
    basicLayout->addWidget(cb_all);
    basicLayout->addWidget(shell::namedLabel(QStringLiteral("录入日期"), QStringLiteral("lb_lrrq")));
    basicLayout->addWidget(dtp_rq1);
    basicLayout->addWidget(shell::namedLabel(QStringLiteral("至"), QStringLiteral("lb_zhi")));
    basicLayout->addWidget(dtp_rq2);

    // The combo box is filled from the same array that costLedgerQuery() searches, so its index
    // can be passed on unchanged.
    cbb_mhcx =
        shell::conditionCombo(kCostLedgerFuzzy, int(std::size(kCostLedgerFuzzy)), QStringLiteral("cbb_mhcx"));
    ed_mhcx = shell::namedEdit(QStringLiteral("ed_mhcx"));
    QGroupBox *fuzzy = shell::conditionGroup(QStringLiteral("模糊查询"), QStringLiteral("gb_mhcx"), cbb_mhcx,
                                             QStringLiteral("包含"), ed_mhcx, QStringLiteral("lb_bh"));

    // The table supplies index 0. The blank entry added next gets index 1, which lies beyond the
    // table's count and lets the user drop the condition again.
    cbb_jqcx =
        shell::conditionCombo(kCostLedgerExact, int(std::size(kCostLedgerExact)), QStringLiteral("cbb_jqcx"));
    cbb_jqcx->addItem(QString()); // adds no condition
    ed_jqcx = shell::namedEdit(QStringLiteral("ed_jqcx"), "hs_tdcb", "qy_id");
    QGroupBox *exact = shell::conditionGroup(QStringLiteral("精确查询"), QStringLiteral("gb_jqcx"), cbb_jqcx,
                                             QStringLiteral("等于"), ed_jqcx, QStringLiteral("lb_dy"));

    m_grid = shell::resultGrid(QString::fromLatin1(gridName), costLedgerColumns(ledger));

    auto *conditions = new QHBoxLayout;
    conditions->addWidget(basic);
    conditions->addWidget(fuzzy);
    conditions->addWidget(exact);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(sb_find);
    buttons->addWidget(sb_print);
    buttons->addWidget(sb_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(conditions);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);

    // Completion happens when the field is left, so the finished id is visible in the field and
    // find() can take the text as it stands.
    shell::WhenLeft(ed_jqcx, [this] { completeExactId(); });
    connect(sb_find, &QPushButton::clicked, this, &CostLedgerWindow::find);
    connect(sb_print, &QPushButton::clicked, this, &CostLedgerWindow::print);

    // Index -1 means that no condition is chosen, so the window opens with neither search
    // restricting the rows.
    cbb_mhcx->setCurrentIndex(-1);
    ed_mhcx->clear();
    cbb_jqcx->setCurrentIndex(-1);
    ed_jqcx->clear();
    shell::setUpOfficeChoice(cbb_swjg, cb_all, context, this);
    // The period starts on 1 January of the current year: opened on 15 May, the window offers
    // entries from 1 January on.
    shell::startFrom(QDate(QDate::currentDate().year(), 1, 1), dtp_rq1, dtp_rq2);
    resize(1000, 560);
}

// Only index 0 stands for a taxpayer id. With the blank entry or no choice the typed text is left
// alone.
void CostLedgerWindow::completeExactId()
{
    // A full id is searched as typed; only a shorter number is completed.
    if (cbb_jqcx->currentIndex() == 0)
        shell::CompleteTaxpayerId(ed_jqcx, shell::IdCompletion::PrefixBelow15, m_context);
}

// The filter is built afresh from the controls on each click, so no condition survives from an
// earlier search. The office list comes from the login and is passed along whatever the user
// chose.
void CostLedgerWindow::find()
{
    CostLedgerFilter filter;
    filter.from = dtp_rq1->date();
    filter.to = dtp_rq2->date();
    filter.fuzzyIndex = cbb_mhcx->currentIndex();
    filter.fuzzyText = ed_mhcx->text();
    filter.exactIndex = cbb_jqcx->currentIndex();
    filter.exactText = ed_jqcx->text();
    filter.allOffices = cb_all->isChecked();
    filter.officeName = cbb_swjg->currentText();
    // Printing follows the result of the latest search: the button is enabled when openGrid()
    // reports success and disabled otherwise.
    sb_print->setEnabled(shell::openGrid(m_grid, m_context, this,
                                         costLedgerQuery(m_ledger, filter, m_context.login().queryOffices),
                                         costLedgerOrder(m_ledger)));
}

// Prints the grid as the last search left it; changes made to the conditions since then have no
// effect.
void CostLedgerWindow::print()
{
    shell::printGrid(m_context, this, *m_grid, m_template, shell::MissingTemplate::Silent);
}

// The ledger, grid name and template are passed to the base together and must belong to the same
// ledger. The base constructor runs first, so the controls already exist when the name and title
// are set.
TForm_xxbdc_tdcbcx::TForm_xxbdc_tdcbcx(shell::AppContext &context, QWidget *parent)
    : CostLedgerWindow(CostLedger::Land, "DBGridEh_tdcb", QStringLiteral("report_xxbdc_tdcbcx.rmf"), context,
                       parent)
{
    setObjectName(QStringLiteral("Form_xxbdc_tdcbcx"));
    setWindowTitle(QStringLiteral("房地产开发企业-----土地成本台帐"));
}

TForm_xxbdc_jacbcx::TForm_xxbdc_jacbcx(shell::AppContext &context, QWidget *parent)
    : CostLedgerWindow(CostLedger::Construction, "DBGridEh_jacb", QStringLiteral("report_xxbdc_jacbcx.rmf"),
                       context, parent)
{
    setObjectName(QStringLiteral("Form_xxbdc_jacbcx"));
    setWindowTitle(QStringLiteral("房地产开发企业---建筑安装工程成本统计"));
}

// Differs from its two siblings in these values alone; searching, id completion and printing are
// inherited.
TForm_xxbdc_fscbcx::TForm_xxbdc_fscbcx(shell::AppContext &context, QWidget *parent)
    : CostLedgerWindow(CostLedger::Auxiliary, "DBGridEh_fscb", QStringLiteral("report_xxbdc_fscbcx.rmf"),
                       context, parent)
{
    setObjectName(QStringLiteral("Form_xxbdc_fscbcx"));
    setWindowTitle(QStringLiteral("房地产开发企业----附属工程成本查询"));
}

} // namespace realestate
