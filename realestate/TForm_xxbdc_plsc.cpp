/*
 * Lays out the window for the batch review of sales agreements: a search bar, a list of nine
 * columns and a review panel with opinion, operator and approval date. The constructor also
 * prepares the inputs, setting the dates, looking up the name of the logged-in operator and
 * arranging for the taxpayer code to be completed when its edit is left.
 */
#include "realestate/TForm_xxbdc_plsc.h"

#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/CommonRoutines.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"

#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace realestate {

TForm_xxbdc_plsc::TForm_xxbdc_plsc(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("TForm_xxbdc_plsc"));
    setWindowTitle(QStringLiteral("销售不动产合同批量审查"));
    // Closing the window deletes it, so it has to live on the heap and its pointer is invalid
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    ed_qyid = shell::namedEdit(QStringLiteral("ed_qyid"));
    dtp_1 = shell::namedDatePicker(QStringLiteral("dtp_1"));
    dtp_2 = shell::namedDatePicker(QStringLiteral("dtp_2"));
    // Fills both pickers, so it has to follow their creation.
    shell::startWithCurrentMonth(dtp_1, dtp_2);
    sb_find = shell::namedButton(QStringLiteral("查询"), QStringLiteral("sb_find"));

    auto *conditions = new QHBoxLayout;
    conditions->addWidget(new QLabel(QStringLiteral("微机编码：")));
    conditions->addWidget(ed_qyid);
    conditions->addWidget(new QLabel(QStringLiteral("合同录入日期：")));
    conditions->addWidget(dtp_1);
    conditions->addWidget(dtp_2);
    conditions->addWidget(sb_find);

    auto *listBox = new QGroupBox(QStringLiteral("少缴税款清册"));
    grid = new QTableWidget(0, 9);
    grid->setObjectName(QStringLiteral("grid"));
    // Without these nine empty labels QTableWidget would head the columns with the numbers 1 to 9.
    // The count has to agree with the column count given above.
    grid->setHorizontalHeaderLabels(QStringList(9, QString()));
    auto *listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(grid);

    auto *review = new QGroupBox(QStringLiteral("销售不动产合同审查"));
    memo_bz = new QPlainTextEdit;
    memo_bz->setObjectName(QStringLiteral("memo_bz"));
    ed_czy = shell::namedEdit(QStringLiteral("ed_czy"));
    dtp_pzrq = shell::namedDatePicker(QStringLiteral("dtp_pzrq"));
    dtp_pzrq->setDate(QDate::currentDate());
    sb_apply = shell::namedButton(QStringLiteral("保存"), QStringLiteral("sb_apply"));
    sb_apply->setEnabled(false);
    auto *reviewLayout = new QGridLayout(review);
    reviewLayout->addWidget(new QLabel(QStringLiteral("审查意见：")), 0, 0);
    // The opinion spans three columns, so it reaches across the operator edit, the date label and
    // the date picker in the row below.
    reviewLayout->addWidget(memo_bz, 0, 1, 1, 3);
    reviewLayout->addWidget(new QLabel(QStringLiteral("操作员：")), 1, 0);
    reviewLayout->addWidget(ed_czy, 1, 1);
    reviewLayout->addWidget(new QLabel(QStringLiteral("批准日期：")), 1, 2);
    reviewLayout->addWidget(dtp_pzrq, 1, 3);
    reviewLayout->addWidget(sb_apply, 2, 3);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(conditions);
    layout->addWidget(listBox);
    layout->addWidget(review);

    // The operator signing the review is the one logged in.
    QSqlQuery name = m_context.db().exec(QStringLiteral("select czymc from dy_czy where czybm=:bm"),
                                         {{QStringLiteral("bm"), m_context.login().currentOperatorCode}});
    // An operator code without a row in dy_czy leaves the field empty, and the window still opens.
    if (name.next())
        ed_czy->setText(name.value(0).toString());

    // Completion waits until the field is left, so the code is not changed while it is still being
    // typed. The callback uses the edit and the context of this window, both of which must still
    // exist when it runs.
    shell::WhenLeft(ed_qyid, [this] {
        shell::CompleteTaxpayerId(ed_qyid, shell::IdCompletion::Below15Keep8, m_context);
    });
    shell::EnterToNext(ed_qyid, sb_find);
}

} // namespace realestate
