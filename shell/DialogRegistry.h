#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QWidget;

namespace shell {

class AppContext;

// Creates the window a menu item opens, owned by the main window.
using DialogFactory = std::function<QWidget *(AppContext &context, QWidget *owner)>;

// Which menu item opens which window. Each subsystem adds its dialogs at start-up; a menu
// item with no factory stays unconnected and does nothing when chosen.
class DialogRegistry
{
public:
    void add(const QString &menuName, DialogFactory factory)
    {
        m_factories.insert(menuName, std::move(factory));
    }
    DialogFactory find(const QString &menuName) const { return m_factories.value(menuName); }
    bool contains(const QString &menuName) const { return m_factories.contains(menuName); }

private:
    QHash<QString, DialogFactory> m_factories;
};

} // namespace shell
