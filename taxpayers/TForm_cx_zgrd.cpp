/*
 * Shows the register of grants in a grid coloured by status, with search conditions above it and a
 * printout of the result. The constructor builds the controls, fills the lists from the database
 * and connects the buttons. A search copies the controls into a GrantRegisterFilter, has the query
 * built from it and opens the grid, and the outcome decides whether printing is enabled. The
 * member widgets carry the state between these steps, and the context is held by reference, so it
 * must outlive the dialog.
 */
#include "taxpayers/TForm_cx_zgrd.h"

#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"
#include "shell/ReportDisplay.h"
#include "taxpayers/QualificationChange.h"
#include "taxpayers/QualificationGrant.h"

#include <QAbstractItemModel>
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

namespace taxpayers {

using shell::namedButton;
using shell::namedCombo;
using shell::namedLabel;

namespace {

// A swatch of the legend: the colour a status gives its rows.
QLabel *legendSwatch(const QString &status, const QString &name)
{
    auto *swatch = new QLabel;
    swatch->setObjectName(name);
    swatch->setFixedSize(24, 14);
    // A label does not paint its own background by default; without this the palette colour set
    // below would not be seen.
    swatch->setAutoFillBackground(true);
    QPalette palette = swatch->palette();
    // The colour comes from the same function as the row colours, so legend and grid change
    // together.
    palette.setColor(QPalette::Window, grantStatusColour(status));
    swatch->setPalette(palette);
    return swatch;
}

} // namespace

TForm_cx_zgrd::TForm_cx_zgrd(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_cx_zgrd"));
    setWindowTitle(QStringLiteral("开票人资格认定查询"));

    // The call fills in the two date fields, the office combo and the check box, so it must come
    // before the set-up of dates and offices below.
    QGroupBox *basic = shell::makeBasicConditions(
        QStringLiteral("gb_jbtj"), namedLabel(QStringLiteral("认定日期"), QStringLiteral("lb_rq")),
        shell::DatesRow::First, dtp_rq1, dtp_rq2, cbb_swjg, cb_all);

    // The combo is filled from kGrantConditions itself, so its current index can be handed on as
    // the filter's condition index.
    cbb_tj =
        shell::conditionCombo(kGrantConditions, int(std::size(kGrantConditions)), QStringLiteral("cbb_tj"));
    ed_tj = shell::namedEdit(QStringLiteral("ed_tj"));
    QGroupBox *condition = shell::conditionGroup(QStringLiteral("基本条件"), QStringLiteral("gb_tj"), cbb_tj,
                                                 QStringLiteral("等于"), ed_tj, QStringLiteral("lb_dy"));

    // Empty for now; the kinds are read from the database once the window is laid out.
    cbb_fplx = namedCombo(QStringLiteral("cbb_fplx"));
    auto *kind = new QGroupBox(QStringLiteral("发票类型"));
    kind->setObjectName(QStringLiteral("gb_fplx"));
    (new QHBoxLayout(kind))->addWidget(cbb_fplx);
    cbb_rdzt = namedCombo(QStringLiteral("cbb_rdzt"), grantStatusNames());
    auto *status = new QGroupBox(QStringLiteral("认定状态"));
    status->setObjectName(QStringLiteral("gb_rdzt"));
    (new QHBoxLayout(status))->addWidget(cbb_rdzt);
    cb_print = shell::namedCheck(QStringLiteral("使用税务打印机"), QStringLiteral("cb_print"));

    // The three button pointers are set here and must be set before the layout takes them.
    shell::makeQueryButtons(this, sb_find, sb_print, sb_close);
    auto *pl_con = new QWidget;
    pl_con->setObjectName(QStringLiteral("pl_con"));
    auto *buttons = new QVBoxLayout(pl_con);
    buttons->addWidget(sb_find);
    buttons->addWidget(sb_print);
    buttons->addWidget(sb_close);

    auto *legend = new QHBoxLayout;
    legend->addWidget(namedLabel(QStringLiteral("正常:"), QStringLiteral("lb_zc")));
    legend->addWidget(legendSwatch(QStringLiteral("01"), QStringLiteral("pl_zc")));
    legend->addWidget(namedLabel(QStringLiteral("暂停:"), QStringLiteral("lb_zt")));
    legend->addWidget(legendSwatch(QStringLiteral("02"), QStringLiteral("pl_zt")));
    legend->addWidget(namedLabel(QStringLiteral("注销:"), QStringLiteral("lb_zx")));
    legend->addWidget(legendSwatch(QStringLiteral("03"), QStringLiteral("pl_zx")));
    legend->addStretch();
    legend->addWidget(cb_print);

    auto *top = new QHBoxLayout;
    top->addWidget(basic);
    top->addWidget(condition);
    top->addWidget(kind);
    top->addWidget(status);
    top->addStretch();
    top->addWidget(pl_con); // kept at the right edge when the window is resized

    DBGridEh_zgrd = shell::resultGrid(QStringLiteral("DBGridEh_zgrd"), grantRegisterColumns());
    // The column argument is ignored, so the whole row gets the colour of its status. The rule
    // reads the status from the model by kGrantStatusColumn and captures nothing of the dialog.
    DBGridEh_zgrd->setBackgroundRule([](const QAbstractItemModel &model, int row, int) {
        return grantStatusColour(model.index(row, kGrantStatusColumn).data().toString());
    });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(legend);
    // The stretch of 1 gives the grid the extra height when the window grows.
    layout->addWidget(DBGridEh_zgrd, 1);
    resize(1100, 600);

    shell::startFrom(QDate(2000, 1, 1), dtp_rq1, dtp_rq2);
    // The kinds are read just when the office set-up reports success, so a failure there is not
    // followed by a second read. If reading the kinds fails, the list stays empty and the window
    // still opens.
    if (shell::setUpOfficeChoice(cbb_swjg, cb_all, m_context, this))
        shell::readShowingError(m_context, this,
                                [this] { cbb_fplx->addItems(enabledKindNames(m_context.db())); });
    // Filling an empty combo selects its first item. This takes the selection back, or the first
    // search would be limited to that kind unasked.
    cbb_fplx->setCurrentIndex(-1);
    // There is nothing to print until a search has opened the grid.
    sb_print->setEnabled(false);

    shell::EnterToNext(ed_tj, sb_find);
    connect(sb_find, &QPushButton::clicked, this, &TForm_cx_zgrd::find);
    connect(sb_print, &QPushButton::clicked, this, &TForm_cx_zgrd::print);
}

// Reads the controls anew at each click, so the filter holds what the window shows at that moment.
// The query jurisdiction comes from the login and not from a control.
void TForm_cx_zgrd::find()
{
    GrantRegisterFilter filter;
    filter.from = dtp_rq1->date();
    filter.to = dtp_rq2->date();
    filter.allOffices = cb_all->isChecked();
    filter.officeName = cbb_swjg->currentText();
    filter.conditionIndex = cbb_tj->currentIndex();
    filter.conditionText = ed_tj->text();
    // With no kind chosen the name is left empty, which stands for no choice of kind.
    filter.kindName = cbb_fplx->currentIndex() >= 0 ? cbb_fplx->currentText() : QString();
    filter.statusIndex = cbb_rdzt->currentIndex();
    filter.printerOnly = cb_print->isChecked();
    // The result is applied after every search, so a failed one switches printing off again even
    // if an earlier search had succeeded.
    sb_print->setEnabled(shell::openGrid(DBGridEh_zgrd, m_context, this,
                                         grantRegisterQuery(filter, m_context.login().queryOffices),
                                         grantRegisterOrder()));
}

// Works on the grid and not on the controls: conditions changed since the last search have no
// effect on the printout.
void TForm_cx_zgrd::print()
{
    shell::printGrid(m_context, this, *DBGridEh_zgrd, QStringLiteral("report_fpcx_zgrd.rls"),
                     shell::MissingTemplate::Silent);
}

} // namespace taxpayers
