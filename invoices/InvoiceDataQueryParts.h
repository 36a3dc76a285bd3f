#pragma once

#include "shell/NamedWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace invoices {

// Small pieces the tabs of the invoice data query are laid out with.

// A combo holding `items`, nothing chosen.
inline QComboBox *namedCombo(const QString &name, const QStringList &items = {})
{
    auto *combo = new QComboBox;
    combo->setObjectName(name);
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    return combo;
}

// The chosen item's text; empty when nothing is chosen.
inline QString chosenText(const QComboBox *combo)
{
    return combo->currentIndex() < 0 ? QString() : combo->currentText();
}

inline QCheckBox *namedCheck(const QString &text, const QString &name)
{
    auto *box = new QCheckBox(text);
    box->setObjectName(name);
    return box;
}

// A group box named `name` holding `widgets` side by side.
inline QGroupBox *groupOf(const QString &title, const QString &name, const QList<QWidget *> &widgets)
{
    auto *group = new QGroupBox(title);
    group->setObjectName(name);
    auto *layout = new QHBoxLayout(group);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    return group;
}

// The find, print and close buttons of a tab, one above the other.
inline QVBoxLayout *buttonColumn(QPushButton *find, QPushButton *print, QPushButton *close)
{
    auto *layout = new QVBoxLayout;
    for (QPushButton *b : {find, print, close})
        layout->addWidget(b);
    return layout;
}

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
