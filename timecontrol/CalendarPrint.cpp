// The calendar's printout: the twelve stored months on one page, titled with the time tree's
// selected item.
#include "common/AppSettings.h"
#include "common/controls/ViewTree.h"
#include "common/db/Database.h"
#include "common/print/PrintInfo.h"
#include "timecontrol/CalendarRules.h"
#include "timecontrol/TimeControl.h"
#include "timecontrol/TimeControlView.h"
#include "timecontrol/TimeQueries.h"

#include <QDate>
#include <QPainter>
#include <QTreeWidgetItem>

namespace {

// The stored texts of the twelve months; a month without a row or with NULL is empty.
QStringList StoredMonths()
{
    // Months are read in order 1 to 12, so month m is at index m - 1.
    QStringList months;
    for (int m = 1; m <= calendar::MONTHS; ++m) {
        months << timedb::MonthDateText(m);
    }
    return months;
}

void DrawCalendarPage(PrintDc& dc, bool preview, const QString& title, const QStringList& months, int page,
                      int pageCount)
{
    QPainter& p = *dc.Painter();
    // Picks Chinese or English labels for the header cell and the month names.
    const bool chinese = g_chineseUi.load() != 0;
    auto x = [&](double mm) { return dc.MmX(mm); };
    // The vertical unit is 1.5 mm.
    auto y = [&](double units) { return dc.MmY(units * 1.5); };
    // Preview and print use the same width of 267 mm; the preview shifts the page 5 mm to the
    // right.
    const double left = preview ? 15 : 10;
    const double right = preview ? 282 : 277;
    const double monthColumn = 25, inset = 1.5;
    const double top = 15;   // units: 22.5 mm
    const double row = 5;    // units: 7.5 mm
    const QFont oldFont = p.font();
    const QPen oldPen = p.pen();
    // The preview draws a white page with a 2-pixel frame down to 200 units, which is 300 mm.
    if (preview) {
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(Qt::white);
        p.drawRect(0, 0, x(PRINT_PAGE_WIDTH_MM), y(200));
        p.setBrush(Qt::NoBrush);
        p.setPen(oldPen);
    }
    p.setPen(QPen(Qt::black, 1));
    p.setFont(dc.Font(9));
    // Title, in the band from 4.5 mm to 30 mm.
    p.drawText(QRect(0, y(3), x(PRINT_PAGE_WIDTH_MM), y(20) - y(3)), Qt::AlignCenter | Qt::TextSingleLine, title);

    // Header row.
    const int xl = x(left), xr = x(right), xm = x(left + monthColumn);
    p.drawLine(xl, y(top), xr, y(top));
    p.drawText(QRect(xl, y(top), xm - xl, y(top + row) - y(top)), Qt::AlignCenter | Qt::TextSingleLine,
               chinese ? QString::fromUtf8("月份 \\ 日") : QStringLiteral("Month \\ Day"));
    const int xText = x(left + monthColumn + inset);
    p.drawText(QRect(xText, y(top), xr - xText, y(top + row) - y(top)),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, calendar::PrintHeaderLine());
    p.drawLine(xl, y(top + row), xr, y(top + row));
    p.drawLine(xm, y(top), xm, y(top + row));

    // Twelve month rows.
    double rowTop = top + row;
    // Each row is 5 units (7.5 mm). Rows start at 20 units, so after twelve rows rowTop is 80
    // units, the 120 mm the borders use.
    for (int m = 1; m <= calendar::MONTHS; ++m) {
        const int y0 = y(rowTop), y1 = y(rowTop + row);
        p.drawText(QRect(x(left + inset), y0, xm - x(left + inset), y1 - y0),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, calendar::PrintMonthName(m, chinese));
        p.drawText(QRect(xText, y0, xr - xText, y1 - y0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   calendar::PrintMonthLine(months.value(m - 1)));
        p.drawLine(xl, y1, xr, y1);
        p.drawLine(xm, y0, xm, y1);
        rowTop += row;
    }
    // Borders to 2 pixels below the last row (120 mm).
    p.drawLine(xl, y(top), xl, y(rowTop) + 2);
    p.drawLine(xr, y(top), xr, y(rowTop) + 2);
    // Footer, 120 mm to 127.5 mm.
    const QRect footer(xl, y(rowTop), xr - xl, y(rowTop + row) - y(rowTop));
    p.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    p.drawText(footer, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
               QStringLiteral("%1/%2").arg(page).arg(pageCount));
    // Restoring the font and pen leaves the painter as the caller set it.
    p.setFont(oldFont);
    p.setPen(oldPen);
}

} // namespace

// Nothing is drawn without a selected tree item, because its text is the title.
void CTimeControl::PrintCalendar(PrintDc& dc, PrintInfo info)
{
    if (!dc.IsValid())
        return;
    CTimeControlView* pane = CTimeControlView::Current();
    QTreeWidgetItem* selected = pane && pane->tree ? pane->tree->currentItem() : nullptr;
    if (!selected)
        return;
    const QString title = selected->text(0);
    const QStringList months = StoredMonths();
    // A preview draws its one page directly. A real print hands the drawing to RunPrintJob, which
    // supplies the page numbers.
    if (!info.printing) {
        DrawCalendarPage(dc, true, title, months, info.currentPage, info.pageCount);
        return;
    }
    RunPrintJob(dc, info, title, [&](PrintDc& d, const PrintInfo& i) {
        DrawCalendarPage(d, false, title, months, i.currentPage, i.pageCount);
    });
}
