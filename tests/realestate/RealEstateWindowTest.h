#pragma once

#include "platform/ReportPreview.h"
#include "platform/ResultGrid.h"
#include "platform/ResultGridModel.h"
#include "shell/AppContext.h"
#include "tests/platform/ReportTestSupport.h"
#include "tests/realestate/RealEstateFixture.h"
#include "tests/support/GridTotals.h"
#include "tests/support/RecordingPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace realestate_windows {

inline QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// The real-estate windows on the offscreen platform over the shared developer: an operator with
// the query right whose query jurisdiction is the developer's office, and the shipped templates.
class RealEstateWindowTest : public testing_support::RealEstateTest
{
protected:
    void SetUp() override
    {
        RealEstateTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        ASSERT_TRUE(context->connectMainDatabase());
        context->login().currentOperatorCode = QString::fromLatin1(kWindowOperator);
        context->login().currentOperatorUnit = QString::fromLatin1(kWindowUnit);
        context->login().canQuery = true;
        context->login().queryOffices = shell::OfficeList({QString::fromLatin1(kOffice)});
    }
    void TearDown() override
    {
        window.reset();
        context.reset();
        RealEstateTest::TearDown();
    }
    template <typename Window> Window *open()
    {
        auto *w = new Window(*context);
        window.reset(w);
        w->show();
        QApplication::setActiveWindow(w);
        return w;
    }
    template <typename T> T *control(const char *name, QWidget *in = nullptr)
    {
        T *found = (in ? in : window.get())->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void setRange(const QDate &from, const QDate &to, const char *fromName = "dtp_rq1",
                  const char *toName = "dtp_rq2")
    {
        control<QDateEdit>(fromName)->setDate(from);
        control<QDateEdit>(toName)->setDate(to);
    }
    void click(const char *button)
    {
        QAbstractButton *pressed = control<QAbstractButton>(button);
        QTest::mouseClick(pressed, Qt::LeftButton);
        // The grids count beside their first page; the checks read the whole result.
        for (platform::ResultGrid *grid : pressed->window()->findChildren<platform::ResultGrid *>())
            testing_support::waitForTotals(*grid);
    }
    // The text of the printout the last print opened, as a PDF shows it; the preview is closed.
    QString printedText()
    {
        auto *preview = window->findChild<platform::ReportPreview *>();
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return {};
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("printout.pdf"));
        QString error;
        EXPECT_TRUE(preview->exportPdf(pdf, &error)) << error.toStdString();
        preview->close();
        delete preview;
        return report_test::pdfText(pdf);
    }
    static void doubleClickRow(platform::ResultGrid *grid, int row, int column = 0)
    {
        QTableView *view = grid->view();
        const QModelIndex index = view->model()->index(row, column);
        view->scrollTo(index);
        const QPoint point = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, point);
    }
    // The values of one column over every row a grid shows.
    static QStringList shownColumn(const platform::ResultGrid *grid, int column)
    {
        QStringList values;
        for (int r = 0; r < grid->view()->model()->rowCount(); ++r)
            values.append(grid->model()->rawValue(r, column).toString().trimmed());
        return values;
    }

    testing_support::RecordingPrompter prompter;
    std::unique_ptr<shell::AppContext> context;
    std::unique_ptr<QWidget> window;
};

} // namespace realestate_windows
