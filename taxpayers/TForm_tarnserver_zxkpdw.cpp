/*
 * Lays out a plain form with two input fields and two titled group boxes, and connects a single
 * button, which closes it. The context parameter is left unnamed because the constructor takes
 * nothing from it.
 */
#include "taxpayers/TForm_tarnserver_zxkpdw.h"

#include "shell/NamedWidgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace taxpayers {

TForm_tarnserver_zxkpdw::TForm_tarnserver_zxkpdw(shell::AppContext &, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_tarnserver_zxkpdw"));
    setWindowTitle(QStringLiteral("注销开票单位"));

    ed_qyid = shell::namedEdit(QStringLiteral("ed_qyid"));
    ed_zxyy = shell::namedEdit(QStringLiteral("ed_zxyy"));
    auto *fields = new QGridLayout;
    fields->addWidget(shell::namedLabel(QStringLiteral("微机编码："), QStringLiteral("lb_qyid")), 0, 0);
    fields->addWidget(ed_qyid, 0, 1);
    fields->addWidget(shell::namedLabel(QStringLiteral("企业名称："), QStringLiteral("lb_qymc")), 1, 0);
    fields->addWidget(shell::namedLabel(QString(), QStringLiteral("lb_dwmc")), 1, 1);
    fields->addWidget(shell::namedLabel(QStringLiteral("注销原因："), QStringLiteral("lb_zxyy")), 2, 0);
    fields->addWidget(ed_zxyy, 2, 1);

    auto *bought = new QGroupBox(QStringLiteral("发票领购情况"));
    bought->setObjectName(QStringLiteral("gb_fplg"));
    auto *issued = new QGroupBox(QStringLiteral("发票开具情况"));
    issued->setObjectName(QStringLiteral("gb_fpkj"));

    sb_close = shell::namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sb_close);

    // Given this as parent, the layout belongs to the dialog, which also becomes the parent of the
    // widgets created above without one.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    // Equal stretch factors make the two boxes share the spare height, while the fields and the
    // button row keep theirs.
    layout->addWidget(bought, 1);
    layout->addWidget(issued, 1);
    layout->addLayout(buttons);
    resize(520, 420);

    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
}

} // namespace taxpayers
