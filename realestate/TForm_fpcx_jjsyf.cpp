/*
 * Builds the query window for affordable-housing registrations and fills its grid. The constructor
 * lays out the conditions, the buttons and the grid, then presets the dates and the office list
 * and connects the query button. find() passes the two dates to registrationQuery() and hands the
 * result, with registrationOrder(), to shell::openGrid for display.
 */
#include "realestate/TForm_fpcx_jjsyf.h"

#include "platform/grid/ResultGrid.h"
#include "realestate/AffordableHousing.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace realestate {

TForm_fpcx_jjsyf::TForm_fpcx_jjsyf(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_fpcx_jjsyf"));
    setWindowTitle(QStringLiteral("经济适用房信息查询"));

    // This window's office row has no caption.
    QGroupBox *basic = shell::makeBasicConditions(
        QStringLiteral("gb_jbtj"), shell::namedLabel(QStringLiteral("录入日期"), QStringLiteral("lb_lrrq")),
        shell::DatesRow::First, dtp_rq1, dtp_rq2, scb_swjg, cb_all,
        shell::BasicConditionNames::withOffice(QStringLiteral("scb_swjg")), QString());

    cbb_tj1 =
        shell::namedCombo(QStringLiteral("cbb_tj1"),
                          {QStringLiteral("微机编码"), QStringLiteral("企业名称"), QStringLiteral("层室号")});
    ed_lr1 = shell::namedEdit(QStringLiteral("ed_lr1"));
    auto *fuzzy = shell::conditionGroup(QStringLiteral("模糊查询"), QStringLiteral("gb_mhcx"), cbb_tj1,
                                        QStringLiteral("包含"), ed_lr1);

    shell::makeQueryButtons(this, sb_find, sb_print, sb_close);
    QVBoxLayout *buttons = shell::buttonColumn({sb_find, sb_print, sb_close});

    auto *conditions = new QHBoxLayout;
    conditions->addWidget(basic);
    conditions->addWidget(fuzzy);
    conditions->addLayout(buttons);

    // The columns are set once here, so what registrationQuery() selects has to stay in step with
    // registrationColumns().
    DBGridEh_jjsyf = shell::resultGrid(QStringLiteral("DBGridEh_jjsyf"), registrationColumns());

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(conditions);
    layout->addWidget(DBGridEh_jjsyf, 1);
    resize(900, 520);

    // These helpers need the widgets that makeBasicConditions() stores in the members; before that
    // call the pointers are still null.
    shell::startWithCurrentMonth(dtp_rq1, dtp_rq2);
    shell::setUpOfficeChoice(scb_swjg, cb_all, m_context, this);

    connect(sb_find, &QPushButton::clicked, this, &TForm_fpcx_jjsyf::find);
}

// The dates are read at the moment of the click, so changing one has no effect on the grid until
// the next query.
void TForm_fpcx_jjsyf::find()
{
    shell::openGrid(DBGridEh_jjsyf, m_context, this, registrationQuery(dtp_rq1->date(), dtp_rq2->date()),
                    registrationOrder());
}

} // namespace realestate
