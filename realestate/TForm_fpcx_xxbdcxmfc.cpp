/*
 * Shows one building, fixed by the project key and building number given to the constructor, as a
 * room list, a grid of units and a grid of invoices. load() fills both grids for one room or,
 * given an empty string, for the whole building. showSold() does the same by sales state instead
 * of by room.
 */
#include "realestate/TForm_fpcx_xxbdcxmfc.h"

#include "platform/db/DbSession.h"
#include "platform/grid/ResultGrid.h"
#include "realestate/SalesOverview.h"
#include "shell/AppContext.h"
#include "shell/QueryWindowKit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

namespace realestate {

TForm_fpcx_xxbdcxmfc::TForm_fpcx_xxbdcxmfc(shell::AppContext &context, const QString &projectKey,
                                           const QString &buildingNo, QWidget *owner)
    : QDialog(owner), m_context(context), m_projectKey(projectKey), m_buildingNo(buildingNo)
{
    setObjectName(QStringLiteral("Form_fpcx_xxbdcxmfc"));
    setWindowTitle(QStringLiteral("按楼幢号查询--房产明细"));

    lv_csxx = new QListWidget;
    lv_csxx->setObjectName(QStringLiteral("lv_csxx"));
    lv_csxx->setViewMode(QListView::IconMode);
    auto *rooms = new QGroupBox(QStringLiteral("房产明细"));
    (new QVBoxLayout(rooms))->addWidget(lv_csxx);

    rb_all = new QRadioButton(QStringLiteral("全部房产"));
    rb_all->setObjectName(QStringLiteral("rb_all"));
    rb_1 = new QRadioButton(QStringLiteral("已售房产"));
    rb_1->setObjectName(QStringLiteral("rb_1"));
    rb_2 = new QRadioButton(QStringLiteral("待售房产"));
    rb_2->setObjectName(QStringLiteral("rb_2"));
    DBGridEh_csxx = shell::resultGrid(QStringLiteral("DBGridEh_csxx"), buildingUnitColumns());
    auto *units = new QGroupBox(QStringLiteral("汇总数据显示"));
    auto *unitLayout = new QVBoxLayout(units);
    auto *radios = new QHBoxLayout;
    for (QRadioButton *b : {rb_all, rb_1, rb_2})
        radios->addWidget(b);
    unitLayout->addLayout(radios);
    unitLayout->addWidget(DBGridEh_csxx);

    DBGridEh_kpxx = shell::resultGrid(QStringLiteral("DBGridEh_kpxx"), buildingInvoiceColumns());
    auto *invoicesBox = new QGroupBox(QStringLiteral("发票开具"));
    (new QVBoxLayout(invoicesBox))->addWidget(DBGridEh_kpxx);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(rooms);
    layout->addWidget(units, 1);
    layout->addWidget(invoicesBox, 1);
    resize(720, 640);

    rb_all->setChecked(true);
    // A failed room list is reported but does not end the constructor; load() below still tries to
    // fill the grids.
    try {
        for (const QString &room : buildingRooms(m_context.db(), m_projectKey, m_buildingNo))
            lv_csxx->addItem(room);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
    load(QString());
    connect(lv_csxx, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (item)
            load(item->text());
    });
    // toggled fires for the button switched off as well as the one switched on. Going from rb_1 to
    // rb_2 sends false from rb_1 and true from rb_2, so without the test both queries would run.
    connect(rb_1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            showSold(1);
    });
    connect(rb_2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            showSold(0);
    });
}

// The -1 sets no condition on the sales state, where showSold() passes 1 or 0. Both queries get
// the same room, which keeps the invoices matched to the units above them.
void TForm_fpcx_xxbdcxmfc::load(const QString &room)
{
    shell::openGrid(DBGridEh_csxx, m_context, this, buildingUnitQuery(m_projectKey, m_buildingNo, room, -1),
                    buildingUnitOrder());
    shell::openGrid(DBGridEh_kpxx, m_context, this, buildingInvoiceQuery(m_projectKey, m_buildingNo, room),
                    buildingInvoiceOrder());
}

// Takes 1 for sold and 0 for unsold units. The room is passed empty, so a room clicked earlier no
// longer narrows the result. For 0 the invoice grid is cleared, as the invoices of the previous
// choice would otherwise remain under the unsold units.
void TForm_fpcx_xxbdcxmfc::showSold(int sold)
{
    shell::openGrid(DBGridEh_csxx, m_context, this,
                    buildingUnitQuery(m_projectKey, m_buildingNo, QString(), sold), buildingUnitOrder());
    // Units for sale have no invoices to show.
    if (sold == 1)
        shell::openGrid(DBGridEh_kpxx, m_context, this,
                        buildingInvoiceQuery(m_projectKey, m_buildingNo, QString()), buildingInvoiceOrder());
    else
        DBGridEh_kpxx->clear();
}

} // namespace realestate
