/*
 * Looks up project codes by name and hands the chosen one back through a line edit of the caller.
 * The constructor wires the query button to find, which loads the grid, and a double-click in the
 * grid to pick, which writes the code and closes the dialog. The code travels through that field,
 * not through the dialog's result.
 */
#include "invoices/TForm_fpcx_xmbm.h"

#include "invoices/ProjectQueries.h"
#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace invoices {

// The field belongs to the caller. It is kept in a QPointer, which turns null by itself if the
// field is destroyed while the picker is open.
TForm_fpcx_xmbm::TForm_fpcx_xmbm(shell::AppContext &context, QLineEdit *codeField, QWidget *parent)
    : QDialog(parent), m_context(context), m_codeField(codeField)
{
    setObjectName(QStringLiteral("Form_fpcx_xmbm"));
    setWindowTitle(QStringLiteral("查询建安工程项目编码"));

    ed_xmmc = shell::namedEdit(QStringLiteral("ed_xmmc"));
    sb_find = shell::namedButton(QStringLiteral("查询"), QStringLiteral("sb_find"));
    sb_close = shell::namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    auto *top = new QHBoxLayout;
    top->addWidget(shell::namedLabel(QStringLiteral("项目名称:"), QStringLiteral("lb_xmmc")));
    top->addWidget(ed_xmmc, 1);
    top->addWidget(sb_find);

    DBGridEh_xmbm = shell::resultGrid(QStringLiteral("DBGridEh_xmbm"), projectCodesColumns());

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(
        shell::namedLabel(QStringLiteral("『查询后,请双击项目编码进行选择!』"), QStringLiteral("lb_ts")));
    bottom->addStretch(1);
    bottom->addWidget(sb_close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh_xmbm, 1);
    layout->addLayout(bottom);
    resize(500, 400);

    connect(sb_find, &QPushButton::clicked, this, &TForm_fpcx_xmbm::find);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
    connect(DBGridEh_xmbm->view(), &QTableView::doubleClicked, this, &TForm_fpcx_xmbm::pick);
}

void TForm_fpcx_xmbm::find()
{
    // An empty name starts no search and leaves the rows of the last one in place.
    if (ed_xmmc->text().isEmpty())
        return;
    shell::openGrid(DBGridEh_xmbm, m_context, this, projectCodesQuery(ed_xmmc->text()), projectCodesOrder());
}

void TForm_fpcx_xmbm::pick(const QModelIndex &index)
{
    // Only the code column picks.
    if (!index.isValid() || index.column() != 0)
        return;
    // Without a live field the choice goes nowhere, but the dialog still closes.
    if (m_codeField)
        m_codeField->setText(shell::rowText(DBGridEh_xmbm, index.row(), 0));
    close();
}

} // namespace invoices
