/*
 * Shows recorded invoice look-ups for a range of dates in a grid. The constructor sets up the
 * columns and the starting dates but runs no query; find() does that on each click, from the dates
 * the two pickers hold at that moment.
 */
#include "invoices/TForm_htjk_fpcx.h"

#include "invoices/OtherWindowInvoiceQueries.h"
#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace invoices {

TForm_htjk_fpcx::TForm_htjk_fpcx(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_htjk_fpcx"));
    setWindowTitle(QStringLiteral("发票在线查询监控管理"));

    dtp_rq1 = shell::namedDatePicker(QStringLiteral("dtp_rq1"));
    dtp_rq2 = shell::namedDatePicker(QStringLiteral("dtp_rq2"));
    // Fills in the three button pointers, so it must run before the loop below adds them to the
    // row.
    shell::makeQueryButtons(this, sb_find, sb_print, sb_close);
    auto *top = new QHBoxLayout;
    top->addWidget(shell::namedLabel(QStringLiteral("查询日期："), QStringLiteral("lb_cxrq")));
    top->addWidget(dtp_rq1);
    top->addWidget(shell::namedLabel(QStringLiteral("------"), QStringLiteral("lb_zhi")));
    top->addWidget(dtp_rq2);
    top->addStretch(1);
    for (QPushButton *b : {sb_find, sb_print, sb_close})
        top->addWidget(b);

    // The columns are fixed here once, while the rows come from invoiceLookUpQuery(); a change to
    // the fields of one has to be matched in the other.
    DBGridEh_fpcx = shell::resultGrid(QStringLiteral("DBGridEh_fpcx"), invoiceLookUpColumns());
    auto *result = new QGroupBox(QStringLiteral("Orvane查询结果"));
    result->setObjectName(QStringLiteral("gb_cxjg"));
    auto *resultLayout = new QVBoxLayout(result);
    resultLayout->addWidget(DBGridEh_fpcx);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // The stretch factor gives the result box all spare height, and the row of dates and buttons
    // keeps its own.
    layout->addWidget(result, 1);
    resize(1000, 600);

    shell::startWithCurrentMonth(dtp_rq1, dtp_rq2);
    connect(sb_find, &QPushButton::clicked, this, &TForm_htjk_fpcx::find);
    // The print button of this window prints nothing.
}

void TForm_htjk_fpcx::find()
{
    // The window's context and the window itself are passed along, and this method does no error
    // handling of its own. The sort order is a separate argument and not part of the query.
    shell::openGrid(DBGridEh_fpcx, m_context, this, invoiceLookUpQuery(dtp_rq1->date(), dtp_rq2->date()),
                    invoiceLookUpOrder());
}

} // namespace invoices
