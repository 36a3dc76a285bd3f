#include "platform/ReportPreview.h"

#include "platform/Prompter.h"
#include "platform/ReportPreviewWidget.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QToolBar>
#include <QVBoxLayout>

namespace platform {

namespace {

const QList<int> zoomPercents = {50, 75, 100, 125, 150, 200};

} // namespace

ReportPreview::ReportPreview(const ReportDocument &document, Prompter *prompter, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    resize(900, 700);

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("tb_preview"));
    auto addAction = [&](const QString &name, const QString &text, void (ReportPreview::*slot)()) {
        QAction *action = toolBar->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    addAction(QStringLiteral("act_print"), QStringLiteral("打印"), &ReportPreview::printWithDialog);
    addAction(QStringLiteral("act_pagesetup"), QStringLiteral("页面设置"), &ReportPreview::pageSetup);
    m_zoom = new QComboBox(toolBar);
    m_zoom->setObjectName(QStringLiteral("cbb_zoom"));
    for (int percent : zoomPercents)
        m_zoom->addItem(QStringLiteral("%1%").arg(percent));
    m_zoom->setCurrentIndex(int(zoomPercents.indexOf(100)));
    toolBar->addWidget(m_zoom);
    addAction(QStringLiteral("act_pdf"), QStringLiteral("导出PDF"), &ReportPreview::exportPdfWithDialog);
    QAction *xlsx = addAction(QStringLiteral("act_xlsx"), QStringLiteral("导出Excel"),
                              &ReportPreview::exportXlsxWithDialog);
    xlsx->setEnabled(document.hasGrid());
    QAction *close = toolBar->addAction(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("act_close"));
    connect(close, &QAction::triggered, this, &QDialog::reject);

    m_preview = new ReportPreviewWidget(this);
    m_preview->setDocument(document);
    connect(m_zoom, &QComboBox::currentIndexChanged, this, &ReportPreview::zoomChosen);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(m_preview, 1);
}

ReportPreview::~ReportPreview() = default;

const ReportDocument &ReportPreview::document() const
{
    return m_preview->document();
}

bool ReportPreview::exportPdf(const QString &path, QString *error) const
{
    return document().exportPdf(path, error);
}

bool ReportPreview::exportXlsx(const QString &path, QString *error) const
{
    return document().exportXlsx(path, error);
}

bool ReportPreview::print(QPrinter *printer, QString *error) const
{
    return document().print(printer, error);
}

void ReportPreview::printWithDialog()
{
    m_printer->setPageLayout(document().pageLayout());
    QPrintDialog dialog(m_printer.get(), this);
    dialog.setMinMax(1, document().pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!print(m_printer.get(), &error))
        reportFailure(error);
}

void ReportPreview::pageSetup()
{
    m_printer->setFullPage(false);
    m_printer->setPageLayout(document().pageLayout());
    QPageSetupDialog dialog(m_printer.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPageLayout layout = m_printer->pageLayout();
    layout.setMode(QPageLayout::StandardMode);
    layout.setUnits(QPageLayout::Millimeter);
    m_preview->setPageLayout(layout);
}

namespace {

// Exports are offered in the clerk's documents folder, where they look for them afterwards,
// not in the program's directory; without one, in the home folder.
QString exportFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

void ReportPreview::exportPdfWithDialog()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出PDF"), exportFolder(),
                                                      QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!exportPdf(path, &error))
        reportFailure(error);
}

void ReportPreview::exportXlsxWithDialog()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出Excel"), exportFolder(),
                                                      QStringLiteral("Excel (*.xlsx)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!exportXlsx(path, &error))
        reportFailure(error);
}

void ReportPreview::zoomChosen(int index)
{
    m_preview->setZoom(zoomPercents.value(index, 100) / 100.0);
}

void ReportPreview::reportFailure(const QString &error)
{
    if (m_prompter)
        m_prompter->message(this, QStringLiteral("导出或打印失败！\n%1").arg(error), Prompter::Icon::Warning);
}

} // namespace platform
