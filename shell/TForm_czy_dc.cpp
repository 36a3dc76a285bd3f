/*
 * Lists the operators of the invoicing enterprises in a grid, filtered by a chosen condition and a
 * search text. The combo index ties the parts together: find() passes it to enterpriseUserQuery,
 * and the event filter uses it to tell whether the text is a taxpayer id to complete. Rows whose
 * hidden status column holds 02 are painted teal, matching the legend swatch. The constructor runs
 * no query; the grid is filled by find().
 */
#include "shell/TForm_czy_dc.h"

#include "platform/db/DbSession.h"
#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/EnterpriseUsers.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

namespace {

// Zero-based position of the hidden column, right behind the six titled ones that columns() adds
// first; both must change together.
constexpr int kStatusColumn = 6;
constexpr int kButtonPanelRightMargin = 10;
const QColor kStoppedColour(0, 128, 128); // teal

QList<platform::GridColumn> columns()
{
    QList<platform::GridColumn> list;
    for (const char *title : {"微机编码", "单位名称", "操作员编码", "登录名", "操作员名称", "操作员编号"}) {
        platform::GridColumn column;
        column.title = QString::fromUtf8(title);
        column.width = 120;
        list.append(column);
    }
    platform::GridColumn status;
    status.title = QStringLiteral("状态");
    // Hidden from the user, yet still in the model, where the background rule reads it.
    status.hidden = true;
    list.append(status);
    return list;
}

} // namespace

TForm_czy_dc::TForm_czy_dc(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_czy_dc"));
    setWindowTitle(QStringLiteral("开票单位操作员清册"));

    cbb_tj = namedCombo(QStringLiteral("cbb_tj"));
    // Items are added in table order, so an item's index is also the index of its condition.
    for (const platform::QueryCondition &condition : kEnterpriseUserConditions)
        cbb_tj->addItem(QString::fromUtf8(condition.caption));
    ed_tj = namedEdit(QStringLiteral("ed_tj"));
    ed_tj->setMaxLength(200);
    sb_find = namedButton(QStringLiteral("查询"), QStringLiteral("sb_find"));
    sb_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));

    auto *legendStopped = namedLabel(QStringLiteral("非正常:"), QStringLiteral("lb_fzc"));
    auto *stoppedSwatch = namedLabel(QStringLiteral("    "), QStringLiteral("lb_fzc_ys"));
    stoppedSwatch->setStyleSheet(QStringLiteral("background-color: teal;"));
    auto *panel = new QHBoxLayout;
    panel->setContentsMargins(0, 0, kButtonPanelRightMargin, 0);
    panel->addWidget(namedLabel(QStringLiteral("正常:"), QStringLiteral("lb_zc")));
    panel->addWidget(legendStopped);
    panel->addWidget(stoppedSwatch);
    panel->addStretch(1);
    panel->addWidget(cbb_tj);
    panel->addWidget(ed_tj);
    panel->addWidget(sb_find);
    panel->addWidget(sb_close);

    DBGridEh_czyqc = resultGrid(QStringLiteral("DBGridEh_czyqc"), columns());
    // The column argument is ignored, so the whole row gets the same colour. The invalid QColor()
    // stands for no special colour.
    DBGridEh_czyqc->setBackgroundRule([](const QAbstractItemModel &model, int row, int) {
        return platform::DbSession::keyText(model.index(row, kStatusColumn).data().toString()) ==
                       QLatin1String("02")
                   ? kStoppedColour
                   : QColor();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(panel);
    layout->addWidget(DBGridEh_czyqc, 1);
    resize(900, 560);

    EnterToNext(ed_tj, sb_find);
    ed_tj->installEventFilter(this);
    connect(sb_find, &QPushButton::clicked, this, &TForm_czy_dc::find);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);

    // The first addItem made entry 0 current; -1 takes that back, so the dialog opens with no
    // condition chosen and find() passes -1 until the user picks one.
    cbb_tj->setCurrentIndex(-1);
    ed_tj->clear();
}

bool TForm_czy_dc::eventFilter(QObject *watched, QEvent *event)
{
    // Completion runs only under the taxpayer id condition, so text typed for another one stays as
    // entered.
    if (watched == ed_tj && leftForAnotherControl(event) &&
        cbb_tj->currentIndex() == kEnterpriseUserTaxpayerId)
        CompleteTaxpayerId(ed_tj, IdCompletion::FixedBelow7, m_context);
    return QDialog::eventFilter(watched, event);
}

void TForm_czy_dc::find()
{
    openGrid(DBGridEh_czyqc, m_context, this, enterpriseUserQuery(cbb_tj->currentIndex(), ed_tj->text()),
             enterpriseUserOrder());
}

} // namespace shell
