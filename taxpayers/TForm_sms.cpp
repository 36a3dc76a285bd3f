/*
 * Lists the short messages received between two dates and marks the read ones by colour. The
 * constructor sets the date range to the current month but runs no query, so the grid stays empty
 * until the operator searches. Each search passes both dates to the message query and opens the
 * grid with its result. The two coloured labels at the top right are the legend for the row
 * colours.
 */
#include "taxpayers/TForm_sms.h"

#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"
#include "taxpayers/ShortMessages.h"

#include <QAbstractItemModel>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace taxpayers {

using shell::namedButton;
using shell::namedLabel;

TForm_sms::TForm_sms(shell::AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_sms"));
    setWindowTitle(QStringLiteral("短信管理中心"));

    dtp_rq1 = shell::namedDatePicker(QStringLiteral("dtp_rq1"));
    dtp_rq2 = shell::namedDatePicker(QStringLiteral("dtp_rq2"));
    sb_find = namedButton(QStringLiteral("查询"), QStringLiteral("sb_find"));
    sb_send = namedButton(QStringLiteral("回复"), QStringLiteral("sb_send"));
    sb_close = namedButton(QStringLiteral("退出"), QStringLiteral("sb_close"));
    auto *read = namedLabel(QStringLiteral("    "), QStringLiteral("lb_yy_colour"));
    read->setStyleSheet(QStringLiteral("background: red"));
    auto *unread = namedLabel(QStringLiteral("    "), QStringLiteral("lb_wy_colour"));
    // The border keeps the white sample visible on a light window background.
    unread->setStyleSheet(QStringLiteral("background: white; border: 1px solid gray"));

    auto *top = new QHBoxLayout;
    top->addWidget(namedLabel(QStringLiteral("发送时间:"), QStringLiteral("lb_rq1")));
    top->addWidget(dtp_rq1);
    top->addWidget(namedLabel(QStringLiteral("---"), QStringLiteral("lb_rq2")));
    top->addWidget(dtp_rq2);
    top->addWidget(sb_find);
    top->addWidget(sb_send);
    top->addWidget(sb_close);
    top->addStretch();
    top->addWidget(namedLabel(QStringLiteral("已阅:"), QStringLiteral("lb_yy")));
    top->addWidget(read);
    top->addWidget(namedLabel(QStringLiteral("未阅: "), QStringLiteral("lb_wy")));
    top->addWidget(unread);

    DBGridEh_sms = shell::resultGrid(QStringLiteral("DBGridEh_sms"), receivedMessageColumns());
    // The column argument is ignored, so the cells of a row get the same colour. The flag is read
    // from the model by position, so kMessageReadColumn has to keep matching the query's column
    // order.
    DBGridEh_sms->setBackgroundRule([](const QAbstractItemModel &model, int row, int) {
        // Trimming lets a padded value such as "02  " still count as read; other values yield an
        // invalid QColor, meaning no colour of its own.
        const QString flag = model.data(model.index(row, kMessageReadColumn)).toString().trimmed();
        return flag == QLatin1String("02") ? QColor(Qt::red) : QColor();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh_sms, 1);
    resize(1000, 560);

    // Needs both pickers to exist, as it sets the range that the first search will use.
    shell::startWithCurrentMonth(dtp_rq1, dtp_rq2);

    connect(sb_find, &QPushButton::clicked, this, &TForm_sms::find);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
}

void TForm_sms::find()
{
    shell::openGrid(DBGridEh_sms, m_context, this, receivedMessageQuery(dtp_rq1->date(), dtp_rq2->date()),
                    receivedMessageOrder());
}

} // namespace taxpayers
