#pragma once

#include <QLineF>
#include <QList>
#include <QRectF>
#include <QString>

namespace platform {

// One element of a laid-out page, in millimetres from the paper's top-left corner, with every
// placeholder already replaced. Every renderer (screen, printer, PDF) draws these and nothing else.
struct ReportElement
{
    enum class Kind
    {
        Text,
        Line,
        Rect
    };
    Kind kind = Kind::Text;
    QRectF rect;
    QLineF line;
    QString text;
    double fontSize = 10; // points
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    double penWidth = 0.2; // millimetres
};

struct ReportPage
{
    QList<ReportElement> elements;
};

} // namespace platform
