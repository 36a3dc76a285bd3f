#pragma once

#include "platform/report/ReportDocument.h"
#include "platform/report/ReportExport.h"

#include <QDialog>
#include <memory>

class QAction;
class QComboBox;
class QPrinter;
class QProgressBar;
class QTimer;

namespace platform {

class Prompter;
class ReportPreviewWidget;

// The report preview window: the pages with a tool bar to print, set the page up, zoom, export
// to PDF or Excel and close. The export functions take the path directly, so they can be driven
// without a file dialog; the buttons ask for the path first and then print or export on a worker
// thread with a progress dialog and a cancel, the preview answering meanwhile and its other
// printouts held back until that one ends. Failures are told through the prompter. The first
// page shows at once; where rows take their own heights the rest are laid out meanwhile, with a
// progress bar and a cancel (pb_layout, act_cancel) that closes the preview; a print asked for
// meanwhile comes once every page is laid out (its page range needs them).
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPreview(const ReportDocument &document, Prompter *prompter, QWidget *parent = nullptr);
    ~ReportPreview() override;

    ReportPreviewWidget *previewWidget() const { return m_preview; }
    const ReportDocument &document() const;

    bool exportPdf(const QString &path, QString *error = nullptr, const ReportProgress &progress = {}) const;
    bool exportXlsx(const QString &path, QString *error = nullptr, const ReportProgress &progress = {}) const;
    bool print(QPrinter *printer, QString *error = nullptr, const ReportProgress &progress = {}) const;
    // Whether every page is laid out.
    bool isLaidOut() const;

    // Closing the preview stops its print or export at once.
    void done(int result) override;

private:
    void printWithDialog();
    void pageSetup();
    void exportPdfWithDialog();
    void exportXlsxWithDialog();
    void exportWithDialog(ReportExportFormat format);
    void zoomChosen(int index);
    void reportFailure(const QString &error);
    void layOutStep();
    // Shows the layout's progress and lays out between events while pages are still to lay out.
    void followLayout();
    // Holds back the printouts while `task` runs.
    void holdPrintouts(ReportExportTask *task);
    void enablePrintouts(bool enabled);

    Prompter *m_prompter;
    ReportPreviewWidget *m_preview = nullptr;
    QComboBox *m_zoom = nullptr;
    std::shared_ptr<QPrinter> m_printer;
    bool m_printWhenLaidOut = false;
    QProgressBar *m_layoutProgress = nullptr;
    QAction *m_layoutProgressAction = nullptr;
    QAction *m_cancelLayout = nullptr;
    QTimer *m_layoutTimer = nullptr;
};

} // namespace platform
