/*
 * Shows a report document as one column of pages in a scroll area. The widget holds the document
 * itself, while the page view inside the scroll area has just a pointer to it and asks it to
 * render the pages that meet the exposed rectangle. A change of document, page layout or zoom ends
 * in relayout(), and so does layout progress that adds pages. relayout() has the view recompute
 * its scale and fixed size, and painting relies on those stored values.
 */
#include "platform/report/ReportPreviewWidget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace platform {

// Draws the pages of the preview widget's document; gap pixels of grey between pages.
class ReportPageView : public QWidget
{
public:
    ReportPageView(const ReportDocument *document, QWidget *parent) : QWidget(parent), m_document(document) {}

    // Sizes the view for the whole document. At 96 dpi and zoom 1 a millimetre is 3.78 pixels, so
    // A4 portrait becomes 793 x 1122; three pages then need 817 x 3414 with the gaps around them.
    void setZoom(double zoom)
    {
        m_pixelsPerMm = zoom * logicalDpiX() / 25.4;
        const QSizeF paper = m_document->pageLayout().fullRect(QPageLayout::Millimeter).size();
        m_pageSize = QSize(int(paper.width() * m_pixelsPerMm), int(paper.height() * m_pixelsPerMm));
        setFixedSize(m_pageSize.width() + 2 * gap,
                     (m_pageSize.height() + gap) * m_document->pageCount() + gap);
        // The fixed size stays the same when another document has equal paper and page count, so
        // the repaint is asked for explicitly.
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(0x80, 0x80, 0x80));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const int step = m_pageSize.height() + gap;
        // With a step of 1134, an exposed strip from 1200 to 2000 gives first = 1 and last = 1. A
        // document without pages gives last = -1 and the loop is skipped.
        const int first = std::max(0, (event->rect().top() - gap) / step);
        const int last = std::min(m_document->pageCount() - 1, event->rect().bottom() / step);
        for (int i = first; i <= last; ++i) {
            const QRect paper(gap, gap + i * step, m_pageSize.width(), m_pageSize.height());
            painter.fillRect(paper, Qt::white);
            painter.save();
            painter.translate(paper.topLeft());
            // Keeps a page's drawing off the gap and its neighbours; restore() drops this clip and
            // the shift before the next page is placed.
            painter.setClipRect(QRect(QPoint(0, 0), paper.size()));
            m_document->render(&painter, i, m_pixelsPerMm);
            painter.restore();
        }
    }

private:
    static constexpr int gap = 12;
    const ReportDocument *m_document;
    double m_pixelsPerMm = 1;
    QSize m_pageSize;
};

ReportPreviewWidget::ReportPreviewWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("report_preview"));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sa_pages"));
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The view keeps this address, so setDocument() assigns into m_document and never replaces the
    // object.
    m_view = new ReportPageView(&m_document, m_scroll);
    m_view->setObjectName(QStringLiteral("report_pages"));
    m_scroll->setWidget(m_view);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    relayout();
}

ReportPreviewWidget::~ReportPreviewWidget() = default;

void ReportPreviewWidget::setDocument(const ReportDocument &document)
{
    m_document = document;
    relayout();
    emit documentChanged();
}

void ReportPreviewWidget::setPageLayout(const QPageLayout &layout)
{
    m_document.setPageLayout(layout);
    relayout();
    emit documentChanged();
}

bool ReportPreviewWidget::layOutMore(int rows)
{
    const int pages = m_document.pageCount();
    const bool done = m_document.layOutReady(rows);
    // Steps that complete no page leave the view alone, which avoids a repaint for each small
    // batch of rows.
    if (m_document.pageCount() != pages || done) {
        relayout();
        m_view->update(); // the page count printed on every page may have grown
    }
    return done;
}

void ReportPreviewWidget::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    relayout();
}

void ReportPreviewWidget::relayout()
{
    m_view->setZoom(m_zoom);
}

} // namespace platform
