// The printout of the sequence view: 34 rows a page, the selected time tree item's text as
// the title, the columns ID, Name and the four slots' tables, the date and page below.
#include "common/AppSettings.h"
#include "common/ChineseTwin.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/print/PrintInfo.h"
#include "timecontrol/SquCtrlView.h"
#include "timecontrol/TimeControlView.h"

#include <QDate>
#include <QPainter>
#include <QTreeWidgetItem>

namespace {

constexpr int PRINT_COLUMNS = 6;
// Widths in mm; the last column runs to the right edge.
constexpr double WIDTHS[PRINT_COLUMNS - 1] = {25, 50, 50, 50, 50};
constexpr int LIST_COLUMN[PRINT_COLUMNS] = {SQ_ID, SQ_NAME, 5, 7, 9, 11};
constexpr int MAX_CHARS[PRINT_COLUMNS] = {9, 49, 31, 31, 31, 31};

QString Heading(int c)
{
    static const char* const ENGLISH[PRINT_COLUMNS] = {"ID", "Name", "Sequence 1", "Sequence 2", "Sequence 3",
                                                       "Sequence 4"};
    static const char* const CHINESE[PRINT_COLUMNS] = {"ID", "名称", "时序1", "时序2", "时序3", "时序4"};
    return ui::ChineseTwin(ENGLISH[c], CHINESE[c]);
}

void DrawPage(PrintDc& dc, bool preview, const QString& title, const CXListctrl* list, int page, int pageCount)
{
    QPainter& p = *dc.Painter();
    auto x = [&](double mm) { return dc.MmX(mm); };
    auto y = [&](double mm) { return dc.MmY(mm); };
    const double left = preview ? 15 : 10;
    const double right = preview ? 282 : 277;
    const double top = 15, rowHeight = 5, inset = 1.5;
    const QFont oldFont = p.font();
    const QPen oldPen = p.pen();
    if (preview) {
        p.setPen(QPen(Qt::black, 2));
        p.drawRect(0, 0, x(PRINT_PAGE_WIDTH_MM), y(PRINT_PAGE_HEIGHT_MM));
        p.setPen(oldPen);
    }
    p.setFont(dc.Font(9));
    p.drawText(QRect(0, y(3), x(PRINT_PAGE_WIDTH_MM), y(20) - y(3)), Qt::AlignCenter | Qt::TextSingleLine, title);
    p.setFont(dc.Font(6));

    double edges[PRINT_COLUMNS + 1];
    edges[0] = left;
    for (int c = 0; c < PRINT_COLUMNS - 1; ++c)
        edges[c + 1] = edges[c] + WIDTHS[c];
    edges[PRINT_COLUMNS] = right;

    p.drawLine(x(left), y(top), x(right), y(top));
    for (int c = 0; c < PRINT_COLUMNS; ++c) {
        p.drawText(QRect(x(edges[c]), y(top), x(edges[c + 1]) - x(edges[c]), y(top + rowHeight) - y(top)),
                   Qt::AlignCenter | Qt::TextSingleLine, Heading(c));
        if (c > 0)
            p.drawLine(x(edges[c]), y(top), x(edges[c]), y(top + rowHeight));
    }
    p.drawLine(x(left), y(top + rowHeight), x(right), y(top + rowHeight));

    double rowTop = top + rowHeight;
    for (int r : sequence::PrintRowsOfPage(page, list->GetItemCount())) {
        for (int c = 0; c < PRINT_COLUMNS; ++c) {
            const QRect box(x(edges[c] + inset), y(rowTop), x(edges[c + 1]) - x(edges[c] + inset),
                            y(rowTop + rowHeight) - y(rowTop));
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       list->GetItemText(r, LIST_COLUMN[c]).left(MAX_CHARS[c]));
            if (c > 0)
                p.drawLine(x(edges[c]), y(rowTop), x(edges[c]), y(rowTop + rowHeight));
        }
        rowTop += rowHeight;
        p.drawLine(x(left), y(rowTop), x(right), y(rowTop));
    }
    p.drawLine(x(left), y(top), x(left), y(rowTop) + 2);
    p.drawLine(x(right), y(top), x(right), y(rowTop) + 2);
    const QRect footer(x(left), y(rowTop), x(right) - x(left), y(rowTop + rowHeight) - y(rowTop));
    p.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    p.drawText(footer, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
               QStringLiteral("%1/%2").arg(page).arg(pageCount));
    p.setFont(oldFont);
}

} // namespace

QString sequence::PrintTitle()
{
    CTimeControlView* pane = CTimeControlView::Current();
    if (!pane || !pane->tree || !pane->tree->currentItem())
        return QString();
    return pane->tree->currentItem()->text(0);
}

void PrintSequences(PrintDc& dc, PrintInfo info)
{
    if (!dc.IsValid())
        return;
    auto* list = qobject_cast<CXListctrl*>(info.listWindow);
    CTimeControlView* pane = CTimeControlView::Current();
    if (!list || !pane || !pane->tree || !pane->tree->currentItem())
        return;
    const QString title = sequence::PrintTitle();
    if (!info.printing) {
        DrawPage(dc, true, title, list, info.currentPage, info.pageCount);
        return;
    }
    RunPrintJob(dc, info, title, [&](PrintDc& d, const PrintInfo& i) {
        DrawPage(d, false, title, list, i.currentPage, i.pageCount);
    });
}
