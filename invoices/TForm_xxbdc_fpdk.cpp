/*
 * Builds the entry window for a real-estate sale invoice: four named edits, today's date and a row
 * of buttons, of which only the close button is connected.
 */
#include "invoices/TForm_xxbdc_fpdk.h"
#include "shell/NamedWidgets.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace invoices {

TForm_xxbdc_fpdk::TForm_xxbdc_fpdk(shell::AppContext &, QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_xxbdc_fpdk"));
    setWindowTitle(QStringLiteral("销售不动产发票代开"));
    auto *form = new QFormLayout;
    const auto field = [&](const char *name, const char *caption) {
        form->addRow(QString::fromUtf8(caption), shell::namedEdit(QString::fromLatin1(name)));
    };
    field("ed_qyid", "微机编码：");
    field("ed_fkdw", "付款单位：");
    field("ed_xmmc", "项目名称：");
    field("ed_je", "金额：");
    // The combo box is a child of the dialog but sits in no layout, so without hide() it would
    // show over the other fields. Code can still reach it by its object name.
    auto *kind = new QComboBox(this);
    kind->setObjectName(QStringLiteral("cbb_kx"));
    kind->hide();
    auto *date = new QLabel(QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")), this);
    date->setObjectName(QStringLiteral("lb_kprq"));
    form->addRow(QStringLiteral("开票日期："), date);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // The first entry spells out std::pair so that the list's element type can be deduced, and the
    // others can then be plain braces.
    for (const auto &[name, caption] :
         {std::pair{"sb_save", "保存"}, {"sb_print", "打印"}, {"sb_close", "关闭"}}) {
        QPushButton *button = shell::namedButton(QString::fromUtf8(caption), QString::fromLatin1(name));
        buttons->addWidget(button);
        if (QLatin1String(name) == QLatin1String("sb_close"))
            connect(button, &QPushButton::clicked, this, &QDialog::close);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

} // namespace invoices
