/*
 * Wraps the reminder contact grid in a dialog, adds a close button to the grid's own button bar
 * and loads the contacts once on opening.
 */
#include "shell/TForm_kptxsz.h"

#include "shell/NamedWidgets.h"
#include "shell/ReminderContactGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

TForm_kptxsz::TForm_kptxsz(AppContext &context, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_kptxsz"));
    setWindowTitle(QStringLiteral("开票提醒短信设置"));

    auto *contacts = new ReminderContactGrid(context);
    sb_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    // The bar must already have its layout here; adding the button also gives it its parent.
    contacts->buttonBar()->layout()->addWidget(sb_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(contacts);
    resize(480, 360);

    contacts->reload();
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
}

} // namespace shell
