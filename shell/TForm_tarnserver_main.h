#pragma once

#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;

namespace shell {

class AppContext;
class DialogRegistry;
struct MenuEntry;

// The console's main window: menu, status bar and background, made after the login (the main
// database is already open); showing it the first time loads the operator's menu rights and
// jurisdictions.
class TForm_tarnserver_main : public QMainWindow
{
    Q_OBJECT

public:
    TForm_tarnserver_main(AppContext &context, const DialogRegistry &dialogs, QWidget *parent = nullptr);
    ~TForm_tarnserver_main() override;

    // The window a menu item opened last (modal windows are gone once they close).
    QWidget *lastOpened() const { return m_lastOpened; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();
    void buildStatusBar();
    void applyOperatorState();
    void openFromMenu(const MenuEntry &entry);

    AppContext &m_context;
    const DialogRegistry &m_dialogs;
    QList<QAction *> m_secondLevel;
    QLabel *m_operatorPanel = nullptr;
    QPointer<QWidget> m_lastOpened;
    bool m_shownOnce = false;
};

} // namespace shell
