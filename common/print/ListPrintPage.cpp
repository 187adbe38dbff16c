/*
 * Draws ruled list pages from column tables and row cells. PrintListPages builds a PageLayout from
 * the PrintDc's scale and fonts, picks the page's rows with RowsOfPage, and gets their cells from
 * the caller's cellsOf. DrawPage then paints the title, header, rows and footer in millimetres
 * scaled to device units. When not printing, the single page info.currentPage is drawn for the
 * preview; when printing, RunPrintJob runs the job and calls back with each page to draw.
 */
#include "common/print/ListPrintPage.h"

#include "common/print/PrintInfo.h"

#include <QDate>
#include <QPainter>
#include <QPen>

namespace listprint {

double TableLeftMm(bool preview) { return preview ? 15 : 10; }
double TableRightMm(bool preview) { return preview ? 282 : 277; }

int DrawPage(QPainter& p, const PageLayout& layout, const QString& title, const QVector<Column>& columns,
             const QVector<QStringList>& rows, const QString& dateText, const QString& pageText)
{
    // Millimetres are truncated to device units. Boxes take their widths as differences of
    // converted edges, so neighbouring cells share exactly the same boundary.
    auto x = [&](double mm) { return int(mm * layout.unitsPerMmX); };
    auto y = [&](double mm) { return int(mm * layout.unitsPerMmY); };
    const double left = TableLeftMm(layout.preview);
    const double right = TableRightMm(layout.preview);
    const double top = 15, rowHeight = 5, inset = 1.5;
    const int count = columns.size();

    const QFont oldFont = p.font();
    if (layout.preview) {
        const QPen old = p.pen();
        p.setPen(QPen(Qt::black, 2));
        // The preview frame covers a page 297 mm wide and 200 mm high.
        p.drawRect(0, 0, x(297), y(200));
        p.setPen(old);
    }
    p.setPen(QPen(Qt::black, 1));
    p.setFont(layout.titleFont);
    p.drawText(QRect(0, y(3), x(297), y(20) - y(3)), Qt::AlignCenter | Qt::TextSingleLine, title);
    p.setFont(layout.tableFont);

    // Only the inner edges come from the column widths; the last edge is pinned to the table's
    // right side. In preview with widths 40 and 30 for three columns, the edges are 15, 55, 85 and
    // 282 mm.
    QVector<double> edges(count + 1);
    edges[0] = left;
    for (int c = 0; c + 1 < count; ++c)
        edges[c + 1] = edges[c] + columns[c].widthMm;
    edges[count] = right;

    p.drawLine(x(left), y(top), x(right), y(top));
    for (int c = 0; c < count; ++c) {
        // Headings are centred with no inset and are always clipped to their box.
        const QRect box(x(edges[c]), y(top), x(edges[c + 1]) - x(edges[c]), y(top + rowHeight) - y(top));
        p.save();
        p.setClipRect(box);
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, columns[c].heading);
        p.restore();
        if (c + 1 < count)
            p.drawLine(x(edges[c + 1]), y(top), x(edges[c + 1]), y(top + rowHeight));
    }
    p.drawLine(x(left), y(top + rowHeight), x(right), y(top + rowHeight));

    double rowTop = top + rowHeight;
    for (const QStringList& row : rows) {
        for (int c = 0; c < count; ++c) {
            // Cell text starts 1.5 mm right of the column line; the box still ends at the next
            // edge.
            const QRect box(x(edges[c] + inset), y(rowTop), x(edges[c + 1]) - x(edges[c] + inset),
                            y(rowTop + rowHeight) - y(rowTop));
            if (layout.clipCells) {
                p.save();
                p.setClipRect(box);
            }
            // A row with fewer strings than columns prints the missing cells empty, and extra
            // strings are ignored.
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, c < row.size() ? row[c] : QString());
            if (layout.clipCells)
                p.restore();
            if (c + 1 < count)
                p.drawLine(x(edges[c + 1]), y(rowTop), x(edges[c + 1]), y(rowTop + rowHeight));
        }
        // The bottom rule of each row is drawn after its cells, so the last rule closes the table.
        rowTop += rowHeight;
        p.drawLine(x(left), y(rowTop), x(right), y(rowTop));
    }
    // The side edges run 2 device units past the last rule.
    p.drawLine(x(left), y(top), x(left), y(rowTop) + 2);
    p.drawLine(x(right), y(top), x(right), y(rowTop) + 2);
    // The footer is one row high, right under the table, with the date on the left and the page
    // text on the right in the same box.
    const QRect footer(x(left), y(rowTop), x(right) - x(left), y(rowTop + rowHeight) - y(rowTop));
    p.save();
    p.setClipRect(footer);
    p.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, dateText);
    p.drawText(footer, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, pageText);
    p.restore();
    p.setFont(oldFont);
    // QRect::bottom is top + height - 1, the last unit inside the footer.
    return footer.bottom();
}

QVector<int> RowsOfPage(int page, int itemCount)
{
    QVector<int> rows;
    // With 34 rows per page, page 2 of 50 rows gives rows 34..49. A page of 0 or less starts at
    // row 0 but still ends at first + PRINT_ROWS_PER_PAGE.
    const int first = (page - 1) * PRINT_ROWS_PER_PAGE;
    for (int r = std::max(first, 0); r < itemCount && r < first + PRINT_ROWS_PER_PAGE; ++r)
        rows << r;
    return rows;
}

void PrintListPages(PrintDc& dc, PrintInfo info, const QString& title, const QVector<Column>& columns,
                    int itemCount, const std::function<QStringList(int row)>& cellsOf, bool clipCells)
{
    auto draw = [&](PrintDc& d, bool preview, int page) {
        PageLayout layout;
        layout.unitsPerMmX = d.UnitsPerMmX();
        layout.unitsPerMmY = d.UnitsPerMmY();
        layout.preview = preview;
        layout.titleFont = d.Font(9);
        layout.tableFont = d.Font(6);
        layout.clipCells = clipCells;
        // Cells are read only for this page's rows, and the date is taken again on each draw.
        QVector<QStringList> rows;
        for (int r : RowsOfPage(page, itemCount))
            rows.push_back(cellsOf(r));
        DrawPage(*d.Painter(), layout, title, columns, rows, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                 QStringLiteral("%1/%2").arg(page).arg(info.pageCount));
    };
    if (!info.printing) {
        // Preview draws the one page named by info.currentPage into dc and starts no job.
        draw(dc, true, info.currentPage);
        return;
    }
    RunPrintJob(dc, info, title, [&](PrintDc& d, const PrintInfo& i) { draw(d, false, i.currentPage); });
}

} // namespace listprint
