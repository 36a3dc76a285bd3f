#pragma once

#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridModel.h"
#include "platform/report/ReportPreview.h"
#include "tests/platform/report/ReportTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

// The preview the last print over `window` opens: a long result's preview opens only once its
// widest values are measured. Null when none opens within a few seconds.
inline platform::ReportPreview *openedPreview(QWidget *window, const QString &name = {})
{
    platform::ReportPreview *preview = nullptr;
    QTest::qWaitFor([&] { return (preview = window->findChild<platform::ReportPreview *>(name)) != nullptr; },
                    10000);
    return preview;
}

template <typename Form>
platform::ReportPreview *openedPreview(const std::unique_ptr<Form> &window, const QString &name = {})
{
    return openedPreview(window.get(), name);
}

// The text of the printout the last print over `window` opened, as a PDF shows it; the preview
// is closed.
inline QString printedText(QWidget *window)
{
    auto *preview = openedPreview(window);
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

// Double-clicks a row of a grid as the operator does, scrolling it into view first.
inline void doubleClickRow(platform::ResultGrid *grid, int row, int column = 0)
{
    QTableView *view = grid->view();
    const QModelIndex index = view->model()->index(row, column);
    view->scrollTo(index);
    const QPoint point = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, point);
}

// The values of one column over every row a grid shows, trimmed.
inline QStringList shownColumn(const platform::ResultGrid *grid, int column)
{
    QStringList values;
    for (int r = 0; r < grid->view()->model()->rowCount(); ++r)
        values.append(grid->model()->rawValue(r, column).toString().trimmed());
    return values;
}

// What the dialog tests do to a form's controls, found by their object names; a fixture takes
// them in as a second base.
struct FormControls
{
    template <typename T> static T *child(QWidget *form, const char *name)
    {
        T *found = form->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Types Latin-1 text with key clicks; other text is put in as an input method would.
    static void typeInto(QWidget *form, const char *name, const QString &text)
    {
        QLineEdit *edit = child<QLineEdit>(form, name);
        edit->setFocus();
        edit->selectAll();
        if (text.toLatin1() == text.toUtf8())
            QTest::keyClicks(edit, text);
        else
            edit->insert(text);
    }
    static void click(QWidget *form, const char *name)
    {
        QTest::mouseClick(child<QPushButton>(form, name), Qt::LeftButton);
    }
};

} // namespace testing_support
