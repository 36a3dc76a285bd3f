#pragma once

#include "platform/report/ReportDocument.h"

#include <QWidget>

class QScrollArea;

namespace platform {

class ReportPageView;

// The pages of a report one under the other, scrollable and zoomable; the print window of an
// invoice embeds it, the preview dialog wraps it with its tool bar. Only visible pages are drawn.
class ReportPreviewWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPreviewWidget(QWidget *parent = nullptr);
    ~ReportPreviewWidget() override;

    void setDocument(const ReportDocument &document);
    const ReportDocument &document() const { return m_document; }
    // Another paper or margins: the document is laid out anew and shown again.
    void setPageLayout(const QPageLayout &layout);

    // Lays out up to `rows` more of the rows already read of a document whose rows take their
    // own heights, never waiting for more, and shows the pages that adds; returns whether every
    // page is laid out.
    bool layOutMore(int rows);

    // 1.0 shows the paper at its real size on the screen.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);

signals:
    void documentChanged();

private:
    void relayout();

    ReportDocument m_document;
    double m_zoom = 1.0;
    QScrollArea *m_scroll = nullptr;
    ReportPageView *m_view = nullptr;
};

} // namespace platform
