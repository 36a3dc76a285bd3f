#pragma once

#include "platform/ReportDocument.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QPrinter;

namespace platform {

class Prompter;
class ReportPreviewWidget;

// The report preview window: the pages with a tool bar to print, set the page up, zoom, export
// to PDF or Excel and close. The export functions take the path directly, so they can be driven
// without a file dialog; the buttons ask for the path first. Failures are told through the
// prompter.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPreview(const ReportDocument &document, Prompter *prompter, QWidget *parent = nullptr);
    ~ReportPreview() override;

    ReportPreviewWidget *previewWidget() const { return m_preview; }
    const ReportDocument &document() const;

    bool exportPdf(const QString &path, QString *error = nullptr) const;
    bool exportXlsx(const QString &path, QString *error = nullptr) const;
    bool print(QPrinter *printer, QString *error = nullptr) const;

private:
    void printWithDialog();
    void pageSetup();
    void exportPdfWithDialog();
    void exportXlsxWithDialog();
    void zoomChosen(int index);
    void reportFailure(const QString &error);

    Prompter *m_prompter;
    ReportPreviewWidget *m_preview = nullptr;
    QComboBox *m_zoom = nullptr;
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace platform
