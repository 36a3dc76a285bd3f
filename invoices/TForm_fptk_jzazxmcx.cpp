/*
 * Searches one taxpayer's projects by name and hands the chosen code back through a line edit that
 * belongs to the caller. find() fills the table and pick() reads the code from it, so the table is
 * the only place where matches are kept between the two. The taxpayer is fixed when the dialog is
 * constructed.
 */
#include "invoices/TForm_fptk_jzazxmcx.h"

#include "invoices/WindowIssuing.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace invoices {

// codeTarget is kept as a plain pointer and not owned, so the edit must outlive the dialog. It may
// be null; a pick then only closes the dialog.
TForm_fptk_jzazxmcx::TForm_fptk_jzazxmcx(shell::AppContext &context, const QString &taxpayerId,
                                         QLineEdit *codeTarget, QWidget *owner)
    : QDialog(owner), m_context(context), m_taxpayerId(taxpayerId), m_codeTarget(codeTarget)
{
    setObjectName(QStringLiteral("Form_fptk_jzazxmcx"));
    setWindowTitle(QStringLiteral("查询工程项目编码"));
    ed_gcmc = shell::namedEdit(QStringLiteral("ed_gcmc"));
    sb_find = shell::namedButton(QStringLiteral("查询"), QStringLiteral("sb_find"));
    DBGrid_gcmccx = new QTableWidget(0, 2, this);
    DBGrid_gcmccx->setObjectName(QStringLiteral("DBGrid_gcmccx"));
    DBGrid_gcmccx->setHorizontalHeaderLabels({QStringLiteral("项目编码"), QStringLiteral("项目名称")});
    DBGrid_gcmccx->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid_gcmccx->horizontalHeader()->setStretchLastSection(true);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("项目名称："), this));
    top->addWidget(ed_gcmc);
    top->addWidget(sb_find);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid_gcmccx);
    resize(520, 360);

    connect(sb_find, &QPushButton::clicked, this, &TForm_fptk_jzazxmcx::find);
    connect(DBGrid_gcmccx, &QTableWidget::cellDoubleClicked, this, &TForm_fptk_jzazxmcx::pick);
}

void TForm_fptk_jzazxmcx::find()
{
    const QString name = ed_gcmc->text();
    // An empty name runs no query and leaves the rows of the last search in place.
    if (name.isEmpty())
        return;
    QList<ProjectMatch> matches;
    try {
        matches = findProjectsByName(m_context.db(), m_taxpayerId, name);
    } catch (const platform::DbError &e) {
        m_context.prompter().error(this, e.message());
        return;
    }
    // Cleared only after the query succeeded, so a database error keeps the earlier rows, while a
    // search without matches empties the table before the message shows.
    DBGrid_gcmccx->setRowCount(0);
    if (matches.isEmpty()) {
        m_context.prompter().message(this, QStringLiteral("没有查询到该工程名称！"));
        return;
    }
    // The rows must exist before setItem(), which cannot place an item outside the table's size.
    // The table then owns the items.
    DBGrid_gcmccx->setRowCount(int(matches.size()));
    for (int i = 0; i < matches.size(); ++i) {
        DBGrid_gcmccx->setItem(i, 0, new QTableWidgetItem(matches.at(i).code));
        DBGrid_gcmccx->setItem(i, 1, new QTableWidgetItem(matches.at(i).name));
    }
}

void TForm_fptk_jzazxmcx::pick(int row, int column)
{
    // Only the code column picks; the project is looked up when the issuing window's field is left.
    if (column != 0 || !DBGrid_gcmccx->item(row, 0))
        return;
    if (m_codeTarget)
        m_codeTarget->setText(DBGrid_gcmccx->item(row, 0)->text());
    // Ends the dialog with the Accepted result, whereas closing it by other means leaves the
    // target edit unchanged.
    accept();
}

} // namespace invoices
