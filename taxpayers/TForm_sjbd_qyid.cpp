/*
 * Looks up taxpayers in dy_kpdw by a fragment of their name and lets the operator take one id from
 * the result. The text in the edit goes into a LIKE query whose rows fill the grid, and a
 * double-click in the first grid column stores that row's id and accepts the dialog. The caller
 * reads the stored id after the dialog has closed.
 */
#include "taxpayers/TForm_sjbd_qyid.h"

#include "platform/db/DbSession.h"
#include "platform/db/QueryBuilder.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridModel.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace taxpayers {

namespace {

// The order must match the select list in find(): qy_id has to stay first, because pick() reads
// the id from column 0.
QList<platform::GridColumn> taxpayerColumns()
{
    QList<platform::GridColumn> columns;
    for (const auto &[title, width] :
         {std::pair{"微机编码", 130}, {"纳税人名称", 220}, {"税务登记号", 150}}) {
        platform::GridColumn c;
        c.title = QString::fromUtf8(title);
        c.width = width;
        columns.append(c);
    }
    return columns;
}

} // namespace

TForm_sjbd_qyid::TForm_sjbd_qyid(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_sjbd_qyid"));
    setWindowTitle(QStringLiteral("选择比对对象"));

    ed_dwmc = shell::namedEdit(QStringLiteral("ed_dwmc"));
    sb_find = shell::namedButton(QStringLiteral("查询"), QStringLiteral("sb_find"));
    sb_close = shell::namedButton(QStringLiteral("退出"), QStringLiteral("sb_close"));
    DBGridEh_dwmc = shell::resultGrid(QStringLiteral("DBGridEh_dwmc"), taxpayerColumns());

    auto *top = new QHBoxLayout;
    top->addWidget(shell::namedLabel(QStringLiteral("单位名称:"), QStringLiteral("lb_dwmc")));
    top->addWidget(ed_dwmc, 1);
    top->addWidget(sb_find);
    top->addWidget(sb_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh_dwmc, 1);
    resize(560, 400);

    ed_dwmc->clear();
    // This handler ignores Enter on an empty field, but the button calls find() even then; the
    // pattern becomes "%%", which matches any name that is not null.
    connect(ed_dwmc, &QLineEdit::returnPressed, this, [this] {
        if (!ed_dwmc->text().isEmpty())
            find();
    });
    connect(sb_find, &QPushButton::clicked, this, &TForm_sjbd_qyid::find);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
    connect(DBGridEh_dwmc->view(), &QTableView::doubleClicked, this, &TForm_sjbd_qyid::pick);
}

void TForm_sjbd_qyid::find()
{
    try {
        // The text is bound as a parameter, so typing "abc" searches for "%abc%".
        DBGridEh_dwmc->open(
            m_context.db(),
            platform::QueryBuilder(
                QStringLiteral("qy_id,dwmc,swdjzh"), QStringLiteral("from dy_kpdw where dwmc like :mc"),
                {{QStringLiteral("mc"), QLatin1Char('%') + ed_dwmc->text() + QLatin1Char('%')}}),
            QStringLiteral("qy_id"));
    } catch (const platform::DbError &e) {
        // Rows of an earlier search would otherwise stay pickable beside a name they do not
        // answer.
        DBGridEh_dwmc->clear();
        m_context.prompter().error(this, e.message());
    }
}

void TForm_sjbd_qyid::pick(const QModelIndex &index)
{
    // Only the id column picks.
    if (!index.isValid() || index.column() != 0)
        return;
    m_pickedId = shell::rowText(DBGridEh_dwmc, index.row(), 0);
    accept();
}

} // namespace taxpayers
