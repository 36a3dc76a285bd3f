/*
 * Provides the main window: a menu bar generated from the menu table, a status bar and a
 * background picture. The constructor just builds these; the first show event calls
 * applyOperatorState(), which loads the operator's data and enables the permitted entries among
 * those buildMenu() collected in m_secondLevel. Clicking a registered item first checks that its
 * whole menu path is visible and enabled, and openFromMenu() then creates the window through the
 * dialog registry. The database connections are closed when the window closes and again on
 * destruction.
 */
#include "shell/TForm_tarnserver_main.h"

#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/DialogRegistry.h"
#include "shell/DialogRoutines.h"
#include "shell/MainMenu.h"
#include "shell/OperatorStartup.h"
#include "shell/Resources.h"
#include "shell/Tform_about.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

namespace shell {

namespace {
constexpr int kStatusPanelWidth = 180;
}

TForm_tarnserver_main::TForm_tarnserver_main(AppContext &context, const DialogRegistry &dialogs,
                                             QWidget *parent)
    : QMainWindow(parent), m_context(context), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("Form_tarnserver_main"));
    // Must run before the picture is loaded from its ":/shell" resource path further down.
    ensureResources();
    setWindowTitle(QStringLiteral("Orvane管理系统"));

    LoginState &login = m_context.login();
    // The login state is shared through the context, so selections left in it are dropped before
    // the new window is used.
    login.selectedTaxpayerId.clear();
    login.selectedDocumentKey.clear();

    buildMenu();
    buildStatusBar();

    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setScaledContents(true);
    image->setPixmap(QPixmap(QStringLiteral(":/shell/images/main.jpg")));
    // An explicit minimum replaces the label's own hint, which follows the picture's size; without
    // it the window could not be made smaller than the picture.
    image->setMinimumSize(1, 1);
    setCentralWidget(image);
}

// After a normal close this is the second call, so closeConnections() has to tolerate being
// repeated.
TForm_tarnserver_main::~TForm_tarnserver_main()
{
    m_context.closeConnections();
}

// Turns the flat table into nested menus, with top and sub remembering the menus currently open.
// The table must begin with a top menu, because later entries are added through that pointer. For
// example, a submenu followed by two level 2 items and a level 1 item puts the two items into the
// submenu and the last one back into the top menu. A level 2 entry with no open submenu also goes
// into the top menu.
void TForm_tarnserver_main::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("main_tarnserver"));
    QMenu *top = nullptr;
    QMenu *sub = nullptr;
    const QStringList &shownMenus = m_context.settings().shownMenus;
    for (const MenuEntry &entry : mainMenuEntries()) {
        const QString name = QString::fromLatin1(entry.name);
        const QString caption = QString::fromUtf8(entry.caption);
        QAction *action = nullptr;
        if (entry.kind == MenuEntry::TopMenu) {
            top = bar->addMenu(caption);
            top->setObjectName(name);
            action = top->menuAction();
            sub = nullptr;
        } else if (entry.kind == MenuEntry::Submenu) {
            sub = top->addMenu(caption);
            sub->setObjectName(name);
            action = sub->menuAction();
        } else {
            QMenu *menu = (entry.level == 2 && sub) ? sub : top;
            action = entry.kind == MenuEntry::Separator ? menu->addSeparator() : menu->addAction(caption);
            // A level 1 entry ends the submenu before it, so later level 2 entries cannot land in
            // it by mistake.
            if (entry.level == 1)
                sub = nullptr;
        }
        action->setObjectName(name);
        // An installation may show menus and items hidden as delivered, each by its own code:
        // hidden items inside a shown menu stay hidden unless they are named too.
        const bool shownByInstallation = shownMenus.contains(name);
        action->setVisible(!entry.hidden || shownByInstallation);
        // Submenus and separators are collected as well as items. The object name set above is
        // what applyOperatorState() compares with the operator's menu tokens.
        if (entry.level == 1)
            m_secondLevel.append(action);

        // Quit and the about box are handled before the registry lookup, and they run without the
        // path check used for registered dialogs.
        if (name == QLatin1String("N_5010")) {
            connect(action, &QAction::triggered, qApp, &QCoreApplication::quit);
        } else if (name == QLatin1String("N_5001")) {
            connect(action, &QAction::triggered, this, [this] {
                auto *about = new Tform_about(m_context.settings(), this);
                about->setAttribute(Qt::WA_DeleteOnClose);
                m_lastOpened = about;
                about->exec();
            });
        } else if (entry.kind == MenuEntry::Item && m_dialogs.contains(name)) {
            // The item opens its window only where the operator can reach it: itself, its menu
            // and its submenu all shown and enabled (the rights enable them).
            const QList<QAction *> path = {action, top->menuAction(),
                                           (entry.level == 2 && sub) ? sub->menuAction() : action};
            // The entry is captured by reference, so the list from mainMenuEntries() must outlive
            // this window. The path is copied; for a level 1 item its third step simply repeats
            // the action itself.
            connect(action, &QAction::triggered, this, [this, &entry, path] {
                for (const QAction *step : path) {
                    if (!step->isVisible() || !step->isEnabled())
                        return;
                }
                openFromMenu(entry);
            });
        }
    }
}

void TForm_tarnserver_main::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("sb_show"));
    bar->setSizeGripEnabled(false);
    // The middle panel is the one kept in m_operatorPanel, because its text is completed once the
    // operator's name is known.
    const QString texts[] = {QString(), QStringLiteral("操作员："), m_context.settings().ownerLine};
    for (int i = 0; i < 3; ++i) {
        auto *panel = new QLabel(texts[i], bar);
        panel->setObjectName(QStringLiteral("sb_show_panel%1").arg(i));
        panel->setMinimumWidth(kStatusPanelWidth);
        bar->addWidget(panel);
        if (i == 1)
            m_operatorPanel = panel;
    }
}

void TForm_tarnserver_main::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window can receive further show events, for instance after being hidden, but the
    // operator's state is loaded once. The flag is set before the load, so a show event arriving
    // while an error message is open does not start it again.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    applyOperatorState();
}

void TForm_tarnserver_main::applyOperatorState()
{
    // Top-level menus stay enabled; second-level items (separators and the real-estate
    // submenu among them) start disabled, so items of the submenu follow it.
    for (QAction *action : std::as_const(m_secondLevel))
        action->setEnabled(false);

    LoginState &login = m_context.login();
    OperatorStartup startup;
    // An error is reported but does not end the method. The administrator test below relies on the
    // settings and the login code, so an administrator still gets the menus.
    try {
        startup = loadOperatorStartup(m_context.db(), login);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
    if (startup.found)
        m_operatorPanel->setText(QStringLiteral("操作员：") + startup.displayName);

    const bool administrator = m_context.settings().isAdministrator(login.currentOperatorCode);
    // Administrators get all the collected entries, other operators those named in their tokens.
    // Enabling does not affect visibility, so a hidden entry remains hidden.
    for (QAction *action : std::as_const(m_secondLevel)) {
        if (administrator || startup.menuTokens.contains(action->objectName()))
            action->setEnabled(true);
    }
}

void TForm_tarnserver_main::openFromMenu(const MenuEntry &entry)
{
    const DialogFactory factory = m_dialogs.find(QString::fromLatin1(entry.name));
    if (!factory)
        return;
    QWidget *window = factory(m_context, this);
    if (!window)
        return;
    // The window frees itself when closed, so the factory has to return one created with new.
    window->setAttribute(Qt::WA_DeleteOnClose);
    FitToColumns(window, screen()->availableGeometry().width());
    // Stored before the window opens, because exec() does not return until the dialog is closed.
    m_lastOpened = window;
    // A dialog not marked nonModal blocks here until it is closed. A nonModal dialog, or a window
    // that is no QDialog and so casts to null, is shown and control returns at once.
    auto *dialog = qobject_cast<QDialog *>(window);
    if (dialog && !entry.nonModal)
        dialog->exec();
    else
        window->show();
}

void TForm_tarnserver_main::closeEvent(QCloseEvent *event)
{
    m_context.closeConnections();
    QMainWindow::closeEvent(event);
}

} // namespace shell
