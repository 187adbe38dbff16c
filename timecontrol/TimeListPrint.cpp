// The printout of the entry list: 34 rows a page, the path of the selected tree item as the
// title, the columns ID, Name, Time, Action and Value, the date and the page number below.
#include "common/AppSettings.h"
#include "common/ChineseTwin.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/print/PrintInfo.h"
#include "timecontrol/TimeControlView.h"
#include "timecontrol/TimeListTab.h"
#include "timecontrol/TimeTables.h"

#include <QDate>
#include <QPainter>
#include <QTreeWidgetItem>

namespace timelistprint {

QVector<int> RowsOfPage(int page, int itemCount)
{
    QVector<int> rows;
    const int first = (page - 1) * PRINT_ROWS_PER_PAGE;
    for (int r = std::max(first, 0); r < itemCount && r < first + PRINT_ROWS_PER_PAGE; ++r)
        rows << r;
    return rows;
}

QString Title(const QStringList& textsFromRoot)
{
    QString title;
    for (const QString& t : textsFromRoot)
        title += t + QLatin1Char('\\');
    return title;
}

} // namespace timelistprint

namespace {

// Widths in mm from the left edge; the last column runs to the right edge.
constexpr double WIDTHS[4] = {25, 100, 30, 50};
constexpr int LIST_COLUMN[5] = {timetables::COL_ID, timetables::COL_NAME, timetables::COL_TIME, timetables::COL_ACTION,
                                timetables::COL_VALUE};

QString Heading(int c)
{
    static const char* const ENGLISH[5] = {"ID", "Name", "Time", "Action", "Value"};
    static const char* const CHINESE[5] = {"ID", "名称", "时间", "动作", "值"};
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

    double edges[6];
    edges[0] = left;
    for (int c = 0; c < 4; ++c)
        edges[c + 1] = edges[c] + WIDTHS[c];
    edges[5] = right;

    p.drawLine(x(left), y(top), x(right), y(top));
    for (int c = 0; c < 5; ++c) {
        p.drawText(QRect(x(edges[c]), y(top), x(edges[c + 1]) - x(edges[c]), y(top + rowHeight) - y(top)),
                   Qt::AlignCenter | Qt::TextSingleLine, Heading(c));
        if (c < 4)
            p.drawLine(x(edges[c + 1]), y(top), x(edges[c + 1]), y(top + rowHeight));
    }
    p.drawLine(x(left), y(top + rowHeight), x(right), y(top + rowHeight));

    double rowTop = top + rowHeight;
    for (int r : timelistprint::RowsOfPage(page, list->GetItemCount())) {
        for (int c = 0; c < 5; ++c) {
            // Whole texts, clipped at the cell's right line.
            const QRect box(x(edges[c] + inset), y(rowTop), x(edges[c + 1]) - x(edges[c] + inset),
                            y(rowTop + rowHeight) - y(rowTop));
            p.save();
            p.setClipRect(box);
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, list->GetItemText(r, LIST_COLUMN[c]));
            p.restore();
            if (c < 4)
                p.drawLine(x(edges[c + 1]), y(rowTop), x(edges[c + 1]), y(rowTop + rowHeight));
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

void PrintTimeListPage(PrintDc& dc, PrintInfo info)
{
    if (!dc.IsValid())
        return;
    auto* list = qobject_cast<CXListctrl*>(info.listWindow);
    CTimeControlView* pane = CTimeControlView::Current();
    if (!list || !pane || !pane->tree || !pane->tree->currentItem())
        return;
    QStringList texts;
    for (const QTreeWidgetItem* i = pane->tree->currentItem(); i; i = i->parent())
        texts.prepend(i->text(0));
    const QString title = timelistprint::Title(texts);
    if (!info.printing) {
        DrawPage(dc, true, title, list, info.currentPage, info.pageCount);
        return;
    }
    RunPrintJob(dc, info, title, [&](PrintDc& d, const PrintInfo& i) {
        DrawPage(d, false, title, list, i.currentPage, i.pageCount);
    });
}
