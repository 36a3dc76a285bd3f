#pragma once

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace invoices {

// The tabs of the invoice data query are laid out with the shell's query-window kit and this.

// A tab page: the conditions above the grid.
inline QWidget *tabPage(const QString &name, QLayout *conditions, QWidget *grid)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(conditions);
    layout->addWidget(grid, 1);
    return page;
}

} // namespace invoices
