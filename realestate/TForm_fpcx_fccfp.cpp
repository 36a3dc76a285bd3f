/*
 * Looks up invoices by an agreement number and lists them in a grid. The constructor builds the
 * window and sets the colour rule; find then passes the number to the shared grid routine, which
 * gets the query and its order separately.
 */
#include "realestate/TForm_fpcx_fccfp.h"

#include "platform/grid/ResultGrid.h"
#include "realestate/EstateInvoiceQueries.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace realestate {

TForm_fpcx_fccfp::TForm_fpcx_fccfp(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_fpcx_fccfp"));
    setWindowTitle(QStringLiteral("由房产协议号查发票开具信息"));
    ed_hth = shell::namedEdit(QStringLiteral("ed_hth"));
    shell::makeQueryButtons(this, sb_find, sb_print, sb_close);
    auto *head = new QHBoxLayout;
    head->addWidget(shell::namedLabel(QStringLiteral("房产协议:"), QStringLiteral("lb_hth")));
    head->addWidget(ed_hth, 1);
    for (QPushButton *b : {sb_find, sb_print, sb_close})
        head->addWidget(b);

    DBGridEh_find = shell::resultGrid(QStringLiteral("DBGridEh_find"), agreementNumberInvoiceColumns());
    // Zero-based, so this is the fifth column; it must follow any reordering in
    // agreementNumberInvoiceColumns.
    const int status = 4;
    // Only the status cell of a row can turn red; its other cells stay blue. The value is trimmed
    // first, so a padded "02 " matches as well.
    DBGridEh_find->setForegroundRule([status](const QAbstractItemModel &model, int row, int column) {
        if (column == status &&
            model.data(model.index(row, status), Qt::EditRole).toString().trimmed() == QLatin1String("02"))
            return QColor(Qt::red);
        return QColor(Qt::blue);
    });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(DBGridEh_find, 1);
    resize(600, 400);

    connect(sb_find, &QPushButton::clicked, this, &TForm_fpcx_fccfp::find);
}

void TForm_fpcx_fccfp::find()
{
    // An empty number runs no query and leaves the grid as it was.
    if (ed_hth->text().isEmpty())
        return;
    shell::openGrid(DBGridEh_find, m_context, this, agreementNumberInvoiceQuery(ed_hth->text()),
                    agreementNumberInvoiceOrder());
}

} // namespace realestate
