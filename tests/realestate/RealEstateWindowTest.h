#pragma once

#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridModel.h"
#include "shell/AppContext.h"
#include "tests/realestate/RealEstateConsole.h"
#include "tests/support/GridTotals.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QTest>

namespace realestate_windows {

inline QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// The real-estate windows on the offscreen platform over the shared developer: an operator with
// the query right whose query jurisdiction is the developer's office, and the shipped templates.
class RealEstateWindowTest : public testing_support::RealEstateConsoleTest
{
protected:
    void SetUp() override
    {
        RealEstateConsoleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        context->login().currentOperatorUnit = QString::fromLatin1(kWindowUnit);
        context->login().canQuery = true;
        context->login().queryOffices = shell::OfficeList({QString::fromLatin1(kOffice)});
    }
    template <typename Window> Window *open() { return show(new Window(*context)); }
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
    static void doubleClickRow(platform::ResultGrid *grid, int row, int column = 0)
    {
        testing_support::doubleClickRow(grid, row, column);
    }
    static QStringList shownColumn(const platform::ResultGrid *grid, int column)
    {
        return testing_support::shownColumn(grid, column);
    }
};

} // namespace realestate_windows
