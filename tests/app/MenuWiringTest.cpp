#include "app/ConsoleDialogs.h"
#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/DialogRegistry.h"
#include "shell/DialogRoutines.h"
#include "shell/MainMenu.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTableView>
#include <QWidget>

#include <memory>

namespace {

// Every menu item that has a window opens the window its menu entry names, and only those.
class MenuWiringTest : public testing_support::DatabaseTest
{};

TEST_F(MenuWiringTest, ConnectedItemsOpenTheWindowTheirEntryNames)
{
    testing_support::RecordingPrompter prompter;
    shell::AppContext context(installationDir(), prompter);
    ASSERT_TRUE(context.connectMainDatabase()) << context.db().lastError().toStdString();
    context.login().currentOperatorCode = QStringLiteral("GL00001");
    context.login().currentOperatorUnit = QStringLiteral("14401000000");
    context.login().taxUnitCode = QStringLiteral("1440");

    shell::DialogRegistry registry;
    app::registerConsoleDialogs(registry);

    int connected = 0;
    for (const shell::MenuEntry &entry : shell::mainMenuEntries()) {
        const QString name = QString::fromLatin1(entry.name);
        const shell::DialogFactory factory = registry.find(name);
        if (!factory)
            continue;
        ++connected;
        ASSERT_NE(*entry.form, '\0') << name.toStdString() << " opens a window its entry does not name";
        const std::unique_ptr<QWidget> window(factory(context, nullptr));
        ASSERT_TRUE(window) << name.toStdString();
        const QString className = QString::fromLatin1(window->metaObject()->className());
        EXPECT_TRUE(className.endsWith(QLatin1String("::") + QString::fromLatin1(entry.form)))
            << name.toStdString() << " opened " << className.toStdString();
    }
    // The log viewer, the six operator, rights and password dialogs, the three settings dialogs, the
    // code-table import, twenty-one taxpayer dialogs, twenty-one invoice items (two open the stock
    // receipt), and twenty-three real-estate items: the two agreement corrections and their batch
    // review, the empty single review, the cost warning values, the three cost ledger queries, the
    // cost assessment and the fourteen registers and queries.
    EXPECT_EQ(connected, 76);

    // The deregistration window has a code but no menu item.
    const shell::DialogFactory deregistration = registry.find(QStringLiteral("N_1030"));
    ASSERT_TRUE(deregistration);
    const std::unique_ptr<QWidget> window(deregistration(context, nullptr));
    EXPECT_EQ(QString::fromLatin1(window->metaObject()->className()),
              QStringLiteral("taxpayers::TForm_tarnserver_zxkpdw"));
    // The hidden single review opens, when shown, as an empty window with its caption.
    const std::unique_ptr<QWidget> review(registry.find(QStringLiteral("N_8041"))(context, nullptr));
    EXPECT_EQ(review->windowTitle(), QStringLiteral("销售不动产合同单个审查"));
    EXPECT_TRUE(review->findChildren<QWidget *>().isEmpty());
}

// Every window the menu opens, fitted as the main window fits it, shows its grids' columns whole
// unless they are wider than the screen, and no caption carries a doubled colon.
TEST_F(MenuWiringTest, WindowsOpenShowingTheirColumnsAndCleanCaptions)
{
    testing_support::RecordingPrompter prompter;
    shell::AppContext context(installationDir(), prompter);
    ASSERT_TRUE(context.connectMainDatabase()) << context.db().lastError().toStdString();
    context.login().currentOperatorCode = QStringLiteral("GL00001");
    context.login().currentOperatorUnit = QStringLiteral("14401000000");
    context.login().taxUnitCode = QStringLiteral("1440");
    shell::DialogRegistry registry;
    app::registerConsoleDialogs(registry);

    const int screenWidth = 1280;
    static const QRegularExpression doubledColon(QStringLiteral("[:：]\\s*[:：]"));
    for (const shell::MenuEntry &entry : shell::mainMenuEntries()) {
        const shell::DialogFactory factory = registry.find(QString::fromLatin1(entry.name));
        if (!factory)
            continue;
        SCOPED_TRACE(entry.form);
        const std::unique_ptr<QWidget> window(factory(context, nullptr));
        shell::FitToColumns(window.get(), screenWidth);
        window->show();
        QCoreApplication::processEvents();
        for (const QLabel *label : window->findChildren<QLabel *>())
            EXPECT_FALSE(label->text().contains(doubledColon)) << label->text().toStdString();
        for (const platform::ResultGrid *grid : window->findChildren<platform::ResultGrid *>()) {
            if (!grid->isVisible())
                continue;
            int columns = 0;
            for (const platform::GridColumn &c : grid->columns())
                columns += c.hidden ? 0 : c.width;
            if (window->width() < screenWidth)
                EXPECT_LE(columns, grid->view()->viewport()->width())
                    << grid->objectName().toStdString() << " in " << window->width() << "x"
                    << window->height();
        }
        for (const QTableView *view : window->findChildren<QTableView *>()) {
            if (!view->isVisible() || !view->model() || window->width() >= screenWidth ||
                qobject_cast<platform::ResultGrid *>(view->parentWidget()))
                continue;
            EXPECT_LE(view->horizontalHeader()->length(), view->viewport()->width())
                << view->objectName().toStdString();
        }
        window->close();
    }
}

} // namespace
