/*
 * Lists refund permissions for a date range in a grid, optionally narrowed by one condition, and
 * colours the unused ones red. The constructor builds the condition row, a colour legend and the
 * grid; find() turns the inputs into a query and opens the grid with it. The chosen condition
 * travels as its position in the combo box, with -1 for none.
 */
#include "taxpayers/TForm_fpcx_tfxk.h"

#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"
#include "taxpayers/RefundPermissions.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace taxpayers {

using shell::namedButton;
using shell::namedLabel;

TForm_fpcx_tfxk::TForm_fpcx_tfxk(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_fpcx_tfxk"));
    setWindowTitle(QStringLiteral("销售不动产退房许可查询"));

    dtp_rq1 = shell::namedDatePicker(QStringLiteral("dtp_rq1"));
    dtp_rq2 = shell::namedDatePicker(QStringLiteral("dtp_rq2"));
    cbb_tj = new QComboBox;
    cbb_tj->setObjectName(QStringLiteral("cbb_tj"));
    // The order matters: find() takes position 0 for the taxpayer id, and refundPermissionQuery is
    // given the position and not the text.
    cbb_tj->addItems({QStringLiteral("纳税人识别号"), QStringLiteral("开票单位")});
    ed_lr = shell::namedEdit(QStringLiteral("ed_lr"));
    bt_find = namedButton(QStringLiteral("查询"), QStringLiteral("bt_find"));
    bt_close = namedButton(QStringLiteral("关闭"), QStringLiteral("bt_close"));

    auto *used = namedLabel(QStringLiteral("    "), QStringLiteral("lb_yy_colour"));
    // The legend and the background rule of the grid are set separately, so a change of colour has
    // to be made in both.
    used->setStyleSheet(QStringLiteral("background: white; border: 1px solid gray"));
    auto *unused = namedLabel(QStringLiteral("    "), QStringLiteral("lb_wy_colour"));
    unused->setStyleSheet(QStringLiteral("background: red"));

    auto *top = new QHBoxLayout;
    top->addWidget(namedLabel(QStringLiteral("录入日期:"), QStringLiteral("lb_rq1")));
    top->addWidget(dtp_rq1);
    top->addWidget(namedLabel(QStringLiteral("到"), QStringLiteral("lb_rq2")));
    top->addWidget(dtp_rq2);
    top->addWidget(namedLabel(QStringLiteral("查询条件："), QStringLiteral("lb_tj")));
    top->addWidget(cbb_tj);
    top->addWidget(namedLabel(QStringLiteral("等于"), QStringLiteral("lb_dy")));
    top->addWidget(ed_lr);
    top->addWidget(bt_find);
    top->addWidget(bt_close);
    top->addStretch();
    top->addWidget(namedLabel(QStringLiteral("已用:"), QStringLiteral("lb_yy")));
    top->addWidget(used);
    top->addWidget(namedLabel(QStringLiteral("未用:"), QStringLiteral("lb_wy")));
    top->addWidget(unused);

    DBGridEh_find = shell::resultGrid(QStringLiteral("DBGridEh_find"), refundPermissionColumns());
    // The rule ignores the column and reads the flag of the row, so the whole row gets one colour.
    // The flag is trimmed, so "01 " counts as "01" and turns red; any other value returns an
    // invalid QColor, which names no colour.
    DBGridEh_find->setBackgroundRule([](const QAbstractItemModel &model, int row, int) {
        const QString flag = model.data(model.index(row, kRefundUseFlagColumn)).toString().trimmed();
        return flag == QLatin1String("01") ? QColor(Qt::red) : QColor();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh_find, 1);
    resize(1000, 560);

    shell::startWithCurrentMonth(dtp_rq1, dtp_rq2);
    // addItems has already selected the first entry, so the choice has to be taken back for the
    // window to start without a condition.
    cbb_tj->setCurrentIndex(-1);

    shell::EnterToNext(ed_lr, bt_find);
    connect(bt_find, &QPushButton::clicked, this, &TForm_fpcx_tfxk::find);
    connect(bt_close, &QPushButton::clicked, this, &QDialog::close);
}

void TForm_fpcx_tfxk::find()
{
    // The taxpayer id is completed in the field itself, which then shows the id searched for.
    if (cbb_tj->currentIndex() == 0)
        shell::CompleteTaxpayerId(ed_lr, shell::IdCompletion::FixedBelow7, m_context);
    try {
        // The edit is read only now, after a possible completion, so the query uses the completed
        // id.
        DBGridEh_find->open(
            m_context.db(),
            refundPermissionQuery(dtp_rq1->date(), dtp_rq2->date(), cbb_tj->currentIndex(), ed_lr->text()),
            refundPermissionOrder());
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

} // namespace taxpayers
