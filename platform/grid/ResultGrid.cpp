#include "platform/grid/ResultGrid.h"

#include "platform/db/DbSession.h"
#include "platform/db/QueryBuilder.h"
#include "platform/grid/GridBand.h"
#include "platform/grid/ResultGridModel.h"
#include "platform/report/ReportFormat.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QResizeEvent>
#include <QSqlQuery>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// How long the rest of the first page is measured before the window answers other events again.
constexpr qint64 kMeasureSliceNs = 2000000;

// The grid's view. The footer's count appends the rows after the first page below the rows on
// screen: that changes the scroll bar, not a pixel of the rows shown, so they are not painted
// again (painting them anew held the footer back by as long as the first paint took).
class GridView : public QTableView
{
public:
    using QTableView::QTableView;

    // Lays out at once what is still waiting to be laid out, painted as usual.
    void layOutPending() { executeDelayedItemsLayout(); }
    // Lays out rows just appended below the last row on screen, without painting the rows.
    void layOutAppendedRows()
    {
        m_appendedOnly = true;
        executeDelayedItemsLayout();
        m_appendedOnly = false;
    }
    void doItemsLayout() override
    {
        if (m_appendedOnly)
            updateGeometries();
        else
            QTableView::doItemsLayout();
    }

private:
    bool m_appendedOnly = false;
};

} // namespace

ResultGrid::ResultGrid(QWidget *parent)
    : QWidget(parent), m_view(new GridView(this)), m_model(new ResultGridModel(this))
{
    m_view->setObjectName(QStringLiteral("resultView"));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->setModel(m_model);
    m_footer = new GridBand(m_view, this);
    m_footer->setObjectName(QStringLiteral("sumFooter"));
    m_groups = new GridBand(m_view, this);
    m_groups->setObjectName(QStringLiteral("groupHeader"));
    m_footer->hide();
    m_groups->hide();
    m_totals = new ResultGridTotals(this);
    m_view->viewport()->installEventFilter(this);
    connect(m_totals, &ResultGridTotals::finished, this, &ResultGrid::totalsFinished);
    connect(
        m_totals, &ResultGridTotals::ladderReady, this,
        [this](const QList<ResultGridLadder::Rung> &rungs) { m_model->setLadder(ResultGridLadder(rungs)); });

    // Every query window exports from its grid's context menu, not only from a preview, so that a
    // long result goes to a file without being laid out on screen first.
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
    act_exportXlsx = new QAction(QStringLiteral("导出Excel..."), m_view);
    act_exportXlsx->setObjectName(QStringLiteral("act_exportXlsx"));
    connect(act_exportXlsx, &QAction::triggered, this,
            [this] { exportWithDialog(ReportExportFormat::Xlsx); });
    act_exportPdf = new QAction(QStringLiteral("导出PDF..."), m_view);
    act_exportPdf->setObjectName(QStringLiteral("act_exportPdf"));
    connect(act_exportPdf, &QAction::triggered, this, [this] { exportWithDialog(ReportExportFormat::Pdf); });
    m_view->addActions({act_exportXlsx, act_exportPdf});
    updateExportActions();
}

ResultGrid::~ResultGrid() = default;

QSize ResultGrid::sizeHint() const
{
    return m_view->sizeHint() + QSize(0, m_groups->sizeHint().height() + m_footer->sizeHint().height());
}

QSize ResultGrid::minimumSizeHint() const
{
    return m_view->minimumSizeHint() +
           QSize(0, m_groups->sizeHint().height() + m_footer->sizeHint().height());
}

bool ResultGrid::event(QEvent *event)
{
    // A band shown or hidden asks for its place here.
    if (event->type() == QEvent::LayoutRequest)
        layoutParts();
    return QWidget::event(event);
}

void ResultGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void ResultGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layoutParts();
}

void ResultGrid::layoutParts()
{
    // The grid places its group header, view and footer itself instead of through a layout: a
    // layout tells every layout above it of each change inside, and the window's tabs then
    // repainted the whole window whenever the footer came or went. As a layout does, it places
    // them only while shown (a hidden window's sizes are not final).
    if (!isVisible())
        return;
    int top = 0;
    int bottom = height();
    if (!m_groups->isHidden()) {
        top = m_groups->sizeHint().height();
        m_groups->setGeometry(0, 0, width(), top);
    }
    if (!m_footer->isHidden()) {
        const int footer = m_footer->sizeHint().height();
        bottom -= footer;
        m_footer->setGeometry(0, bottom, width(), footer);
    }
    m_view->setGeometry(0, top, width(), std::max(0, bottom - top));
}

void ResultGrid::setColumns(const QList<GridColumn> &columns)
{
    m_columns = columns;
    m_model->setColumns(columns);
    updateGroups();
}

qint64 ResultGrid::open(DbSession &db, const QueryBuilder &query, const QString &orderBy)
{
    // What was counted for the rows before goes; the rows stay until the new ones replace them,
    // and the footer keeps its place, so that a search again resets the view once and does not
    // move it. A printout still waiting for the count was asked for the rows before.
    m_totals->cancel();
    dropPending();
    ++m_measureTicket;
    m_rowCount = 0;
    m_sums.clear();
    m_summed.clear();
    m_footer->setCells({});
    m_footerFilled = false;
    QStringList aggregates{QStringLiteral("count(*)")};
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).footer == GridColumn::Footer::Sum && !m_columns.at(i).sumExpression.isEmpty()) {
            aggregates.append(QStringLiteral("sum(") + m_columns.at(i).sumExpression + QLatin1Char(')'));
            m_summed.append(i);
        }
    }
    // The count runs on a connection of its own, so that the window stays usable while it runs.
    // Another connection would not see what an open transaction of this session wrote so far:
    // then the session counts itself, after the first page.
    const QString aggregate = query.aggregateStatement(aggregates);
    const bool countingApart = !db.inTransaction();
    if (countingApart) {
        // Once counted, the counting connection also reads the ladder of the order's values, so
        // that a jump far into the rows then costs what a page at either end costs. A result of
        // a few pages goes without: a page read by position there steps over a few pages at most.
        const ResultGridTotals::LadderRequest ladder{ResultGridLadder::statement(query, orderBy),
                                                     ResultGridLadder::binds(query, m_model->ladderSpacing()),
                                                     8 * qint64(m_model->pageRows())};
        m_totals->start(db.params(), aggregate, query.binds(), true, ladder);
    }
    try {
        m_model->setQuery(db, query, orderBy);
    } catch (const DbError &) {
        clear();
        throw;
    }
    if (m_model->rowCount() == 0) {
        // A query without rows leaves the grid unbound and without a footer.
        clear();
        return 0;
    }
    for (int i = 0; i < m_columns.size(); ++i) {
        m_view->setColumnWidth(i, m_columns.at(i).width);
        m_view->setColumnHidden(i, m_columns.at(i).hidden);
    }
    reserveRowNumbers();
    if (countingApart) {
        // The footer's place is kept blank while the count runs, so that its figures arriving
        // repaint the footer alone, not every row above it as well.
        m_footer->show();
        layoutParts();
        // The count goes to the server once the first rows are painted: started with the first
        // page, a count over years took the server's cores the first page needed and the rows
        // came late. A grid not on screen paints nothing to wait for; one that is but is not
        // painted soon (a window minimised) counts anyway.
        if (m_view->viewport()->isVisible()) {
            m_countAfterPaint = true;
            QTimer::singleShot(100, m_totals, &ResultGridTotals::release);
            QTimer::singleShot(100, m_model, [model = m_model] { model->readPendingRows(); });
        } else {
            m_totals->release();
            m_model->readPendingRows();
        }
    } else {
        m_model->readPendingRows();
    }
    widenToValues();
    updateGroups();
    updateExportActions();
    // Laid out now, as the window's events would before its first paint: a grid painted before
    // its layout (a repaint asked for at once) was painted a second time, every row, while the
    // count ran, and the count's answer waited for that paint.
    static_cast<GridView *>(m_view)->layOutPending();

    if (m_model->isRowCountKnown()) {
        // The first page held every row: the count is known without asking.
        m_rowCount = m_model->rowCount();
        if (m_summed.isEmpty()) {
            m_totals->cancel();
            updateFooter();
            return m_rowCount;
        }
    }
    if (!countingApart) {
        QSqlQuery totals = db.execPlanned(aggregate, query.binds());
        ResultGridTotals::Result result;
        result.ok = totals.next();
        if (result.ok) {
            result.rows = totals.value(0).toLongLong();
            for (int i = 1; i < aggregates.size(); ++i)
                result.sums.append(totals.value(i).toDouble());
        }
        totalsFinished(result);
    } else {
        // A short count is often done by now: then the first rows are painted with their footer.
        m_totals->deliverIfReady();
    }
    return rowCount();
}

bool ResultGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && m_countAfterPaint && watched == m_view->viewport()) {
        // Sent once the paint is over: a count sent as it starts took the cores the painting
        // needed, and the first rows came later.
        m_countAfterPaint = false;
        QMetaObject::invokeMethod(m_totals, &ResultGridTotals::release, Qt::QueuedConnection);
        // The first page's rows below the screen, which the paint did not need, are read after it
        // (while the server counts).
        QMetaObject::invokeMethod(
            m_model, [model = m_model] { model->readPendingRows(); }, Qt::QueuedConnection);
        measureRestLater();
    }
    return QWidget::eventFilter(watched, event);
}

void ResultGrid::widenToValues()
{
    // A number, a date or an id (a text without a blank or a Chinese character in it) is never
    // cut to "…": its column is at least as wide as the widest of the rows shown first and the
    // footer's figure. Names keep the width their window gives them. The rows on screen are
    // measured before the grid is painted; the rest of the first page just after, before the
    // operator can scroll to them: measuring the whole page took as long as painting it.
    const int rows = std::min(m_model->rowCount(), m_model->pageRows());
    const int onScreen =
        m_view->viewport()->height() / std::max(1, m_view->verticalHeader()->defaultSectionSize()) + 1;
    m_widest.fill(0, m_columns.size());
    measureRows(0, std::min(rows, onScreen));
    widenColumns();
    m_restFrom = onScreen;
    m_restTo = rows;
    // A count that waits for the first paint is sent first: measured before, the rest held the
    // count back by as long as a paint.
    if (!m_countAfterPaint)
        measureRestLater();
}

void ResultGrid::measureRestLater()
{
    const int from = std::exchange(m_restFrom, 0);
    const int rows = std::exchange(m_restTo, 0);
    if (rows <= from)
        return;
    QTimer::singleShot(0, this, [this, ticket = m_measureTicket, from, rows] {
        if (ticket != m_measureTicket)
            return;
        // A few milliseconds at a time: measured in one go, the rest of the page held back the
        // footer's count that arrived meanwhile by as long as the whole measuring took.
        QElapsedTimer slice;
        slice.start();
        int next = from;
        while (next < rows && slice.nsecsElapsed() < kMeasureSliceNs) {
            const int last = std::min(rows, next + 16);
            measureRows(next, last);
            next = last;
        }
        if (next < rows) {
            m_restFrom = next;
            m_restTo = rows;
            measureRestLater();
            return;
        }
        widenColumns();
    });
}

void ResultGrid::measureRows(int first, int last)
{
    const QFontMetrics values = m_view->fontMetrics();
    for (int c = 0; c < m_columns.size() && c < m_widest.size(); ++c) {
        if (m_widest.at(c) < 0)
            continue;
        const bool numberOrDate = m_columns.at(c).kind != GridColumn::Kind::Text;
        int widest = m_widest.at(c);
        for (int r = first; r < last; ++r) {
            const QString text = m_model->data(m_model->index(r, c)).toString();
            if (!numberOrDate) {
                const bool id = std::all_of(text.cbegin(), text.cend(),
                                            [](QChar ch) { return !ch.isSpace() && ch.unicode() < 0x2E80; });
                if (!id) {
                    // A name after all: the column goes back to the width its window gives it.
                    widest = -1;
                    if (m_view->columnWidth(c) > m_columns.at(c).width)
                        m_view->setColumnWidth(c, m_columns.at(c).width);
                    break;
                }
            }
            widest = std::max(widest, values.horizontalAdvance(text));
        }
        m_widest[c] = widest;
    }
}

void ResultGrid::widenColumns()
{
    QFont boldFont = m_footer->font();
    boldFont.setBold(true);
    const QFontMetrics footer(boldFont);
    const int padding = 2 * m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 8;
    for (int c = 0; c < m_columns.size() && c < m_widest.size(); ++c) {
        int widest = m_widest.at(c);
        if (widest < 0)
            continue;
        if (m_columns.at(c).kind != GridColumn::Kind::Text)
            widest = std::max(widest, footer.horizontalAdvance(m_footer->text(c)));
        if (widest > 0 && m_view->columnWidth(c) < widest + padding)
            m_view->setColumnWidth(c, widest + padding);
    }
}

void ResultGrid::totalsFinished(const ResultGridTotals::Result &result)
{
    if (result.ok) {
        m_rowCount = result.rows;
        for (int i = 0; i < m_summed.size() && i < result.sums.size(); ++i)
            m_sums.insert(m_summed.at(i), result.sums.at(i));
        showCountedRows(result.rows);
        if (result.rows == 0) {
            clear();
        } else {
            updateFooter();
            widenColumns(); // the sums may be wider than any row
        }
    } else {
        m_footer->hide();
        layoutParts();
    }
    emit totalsReady();
    if (m_pending) {
        const std::function<void()> action = m_pending;
        const bool wanted = !m_pendingContext.isNull();
        dropPending();
        if (wanted)
            action();
    }
}

void ResultGrid::reserveRowNumbers()
{
    // Until the footer's count is in, the row numbers have room for seven digits: numbers
    // widening with the count pushed every row aside, and the rows were painted again before
    // the footer showed its figures.
    QHeaderView *numbers = m_view->verticalHeader();
    if (m_model->isRowCountKnown()) {
        numbers->setMinimumWidth(0);
        return;
    }
    const QString widest = QStringLiteral("9999999");
    QStyleOptionHeader option;
    option.initFrom(numbers);
    option.orientation = Qt::Vertical;
    option.text = widest;
    const QSize text(numbers->fontMetrics().horizontalAdvance(widest), numbers->fontMetrics().height());
    numbers->setMinimumWidth(
        numbers->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, text, numbers).width());
}

void ResultGrid::showCountedRows(qint64 rows)
{
    auto *view = static_cast<GridView *>(m_view);
    const int shown = m_model->rowCount();
    const bool below =
        rows > shown && shown > 0 && view->isVisible() &&
        view->rowViewportPosition(shown - 1) + view->rowHeight(shown - 1) >= view->viewport()->height();
    if (!below) {
        m_model->setTotalRows(rows);
        return;
    }
    view->layOutPending();
    m_model->setTotalRows(rows);
    view->layOutAppendedRows();
}

void ResultGrid::clear()
{
    m_totals->cancel();
    m_countAfterPaint = false;
    dropPending();     // a printout asked for the rows before
    ++m_measureTicket; // a measuring still to come was for the rows before
    m_restFrom = m_restTo = 0;
    m_model->clear();
    m_view->verticalHeader()->setMinimumWidth(0);
    m_rowCount = 0;
    m_sums.clear();
    m_summed.clear();
    m_footer->setCells({});
    m_footer->hide();
    m_footerFilled = false;
    layoutParts();
    updateExportActions();
}

qint64 ResultGrid::rowCount() const
{
    return m_model->rowCount();
}

bool ResultGrid::hasRows() const
{
    return m_model->rowCount() > 0;
}

bool ResultGrid::isCounting() const
{
    return m_totals->isRunning();
}

void ResultGrid::whenTotalsReady(QObject *context, std::function<void()> action)
{
    if (!isCounting()) {
        dropPending();
        action();
        return;
    }
    const bool waiting = bool(m_pending);
    m_pending = std::move(action);
    m_pendingContext = context;
    if (!waiting)
        emit printPending(true);
}

void ResultGrid::dropPending()
{
    // An export still measuring the rows before would print their widths over other rows;
    // one already writing reads its own snapshot and goes on.
    if (m_export && !m_export->isWriting())
        m_export->cancel();
    if (!m_pending)
        return;
    m_pending = nullptr;
    m_pendingContext = nullptr;
    emit printPending(false);
}

bool ResultGrid::isFooterShown() const
{
    return m_footerFilled;
}

double ResultGrid::columnSum(int column) const
{
    return m_sums.value(column);
}

QString ResultGrid::footerText(int column) const
{
    return isFooterShown() ? m_footer->text(column) : QString();
}

void ResultGrid::updateFooter()
{
    QList<GridBand::Cell> cells;
    for (int i = 0; i < m_columns.size(); ++i) {
        const GridColumn &column = m_columns.at(i);
        QString text;
        switch (column.footer) {
        case GridColumn::Footer::None:
            continue;
        case GridColumn::Footer::Label:
            text = QStringLiteral("合计");
            break;
        case GridColumn::Footer::Count:
            text = QString::number(m_rowCount);
            break;
        case GridColumn::Footer::Sum:
            text = formatNumber(m_sums.value(i), decimalsPattern(column.decimals));
            break;
        }
        cells.append({i, i, text, column.alignment});
    }
    m_footer->setCells(cells);
    m_footer->show();
    m_footerFilled = true;
    layoutParts();
}

void ResultGrid::updateGroups()
{
    QList<GridBand::Cell> cells;
    for (int i = 0; i < m_columns.size(); ++i) {
        const QString &group = m_columns.at(i).group;
        if (group.isEmpty())
            continue;
        if (!cells.isEmpty() && cells.last().lastColumn == i - 1 && cells.last().text == group)
            cells.last().lastColumn = i;
        else
            cells.append({i, i, group, Qt::AlignCenter});
    }
    m_groups->setCells(cells);
    m_groups->setVisible(!cells.isEmpty());
    layoutParts();
}

void ResultGrid::setColumnHidden(int column, bool hidden)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].hidden = hidden;
    m_model->setColumns(m_columns);
    m_view->setColumnHidden(column, hidden);
    m_footer->update();
    m_groups->update();
}

bool ResultGrid::isColumnHidden(int column) const
{
    return column >= 0 && column < m_columns.size() && m_columns.at(column).hidden;
}

QList<int> ResultGrid::visibleColumns() const
{
    QList<int> visible;
    const QHeaderView *header = m_view->horizontalHeader();
    for (int visual = 0; visual < m_columns.size(); ++visual) {
        const int logical = visual < header->count() ? header->logicalIndex(visual) : visual;
        const int column = logical < 0 ? visual : logical;
        if (!isColumnHidden(column))
            visible.append(column);
    }
    return visible;
}

void ResultGrid::setBackgroundRule(GridColourRule rule)
{
    m_model->setBackgroundRule(std::move(rule));
}

void ResultGrid::setForegroundRule(GridColourRule rule)
{
    m_model->setForegroundRule(std::move(rule));
}

} // namespace platform
