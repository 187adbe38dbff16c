#include "devices/DeviceListPrint.h"

#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/frame/OpenWindows.h"
#include "devices/ClassView.h"
#include "devices/DeviceTreeLogic.h"
#include "devices/DriverListView.h"

#include <QDate>
#include <QFont>
#include <QPainter>
#include <QTreeWidget>

#include "common/print/PrintInfo.h"
#include "common/print/PrintRegistry.h"
#include "platform/MessageBox.h"

namespace devprint {

namespace {

// Printed column widths in mm (the last runs to the table's right edge) and the list
// column and characters each reads.
constexpr double WIDTHS[6] = {15, 45, 25, 15, 90, 25};
constexpr int LIST_COLUMN[7] = {0, 1, 2, 5, 3, 6, 7};
constexpr int CHARS[7] = {9, 49, 31, 7, 49, 15, 99};

} // namespace

QString Title(const QStringList& texts)
{
    QString title;
    for (const QString& text : texts) {
        const int hash = text.left(255).indexOf(QLatin1Char('#'));
        const QString code = hash >= 0 ? text.mid(hash + 1) : QString();
        if (code.startsWith(QLatin1Char('A')))
            continue;
        title.prepend(text + QLatin1Char('\\'));
        if (!(code.startsWith(QLatin1Char('M')) || code.startsWith(QLatin1Char('B'))))
            break;
    }
    return title;
}

QString GroupColumnHeading(int selectionLevel) { return Texts::Heading(4, selectionLevel); }

QString Texts::Heading(int column, int selectionLevel)
{
    switch (column) {
    case 0:
        return tr("ID");
    case 1:
        return tr("Name");
    case 2:
        return tr("Model");
    case 3:
        return tr("Version");
    case 4:
        if (selectionLevel == 2 || selectionLevel == 3)
            return tr("Join Group");
        if (selectionLevel == 1)
            return tr("Slave Total");
        return tr("Controller Total");
    case 5:
        return tr("MAC");
    default:
        return tr("Location");
    }
}

PrintedRow ReadRow(const CXListctrl* list, int row, int selectionLevel)
{
    PrintedRow cells;
    for (int c = 0; c < 7; ++c)
        cells[c] = list->GetItemText(row, LIST_COLUMN[c]).left(CHARS[c]);
    if (selectionLevel == 2 || selectionLevel == 3)
        cells[4] = CDriverListView::GetGroupText(list->GetItemText(row, 0), selectionLevel);
    return cells;
}

QVector<int> RowsOfPage(int page, int itemCount)
{
    QVector<int> rows;
    const int first = (page - 1) * DEVICE_LIST_ROWS_PER_PAGE;
    for (int r = first; r < itemCount && r < first + DEVICE_LIST_ROWS_PER_PAGE; ++r)
        if (r >= 0)
            rows << r;
    return rows;
}

int DrawPage(QPainter& p, const PageLayout& layout, const QString& title, const QString& groupHeading,
             const QVector<PrintedRow>& rows, const QString& dateText, const QString& pageText)
{
    auto x = [&](double mm) { return int(mm * layout.unitsPerMmX); };
    auto y = [&](double mm) { return int(mm * layout.unitsPerMmY); };
    const double left = layout.preview ? 15 : 10;
    const double right = layout.preview ? 282 : 277;
    const double top = 15, rowHeight = 5, inset = 1.5;

    auto font = [&](int points) {
        QFont f(QStringLiteral("MS Shell Dlg"));
        f.setStyleHint(QFont::SansSerif);
        f.setPixelSize(std::max(1, points * layout.dpiY / 72));
        f.setWeight(QFont::Normal);
        return f;
    };
    const QFont oldFont = p.font();
    if (layout.preview) {
        const QPen old = p.pen();
        p.setPen(QPen(Qt::black, 2));
        p.drawRect(0, 0, x(297), y(200));
        p.setPen(old);
    }
    p.setPen(QPen(Qt::black, 1));
    p.setFont(font(9));
    p.drawText(QRect(0, y(3), x(297), y(20) - y(3)), Qt::AlignCenter | Qt::TextSingleLine, title);
    p.setFont(font(6));

    double edges[8];
    edges[0] = left;
    for (int c = 0; c < 6; ++c)
        edges[c + 1] = edges[c] + WIDTHS[c];
    edges[7] = right;

    p.drawLine(x(left), y(top), x(right), y(top));
    for (int c = 0; c < 7; ++c) {
        const QString heading = c == 4 ? groupHeading : Texts::Heading(c, 0);
        p.drawText(QRect(x(edges[c]), y(top), x(edges[c + 1]) - x(edges[c]), y(top + rowHeight) - y(top)),
                   Qt::AlignCenter | Qt::TextSingleLine, heading);
        if (c < 6)
            p.drawLine(x(edges[c + 1]), y(top), x(edges[c + 1]), y(top + rowHeight));
    }
    p.drawLine(x(left), y(top + rowHeight), x(right), y(top + rowHeight));

    double rowTop = top + rowHeight;
    for (const PrintedRow& row : rows) {
        for (int c = 0; c < 7; ++c) {
            const QRect box(x(edges[c] + inset), y(rowTop), x(edges[c + 1]) - x(edges[c] + inset),
                            y(rowTop + rowHeight) - y(rowTop));
            p.save();
            p.setClipRect(box);
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, row[c]);
            p.restore();
            if (c < 6)
                p.drawLine(x(edges[c + 1]), y(rowTop), x(edges[c + 1]), y(rowTop + rowHeight));
        }
        rowTop += rowHeight;
        p.drawLine(x(left), y(rowTop), x(right), y(rowTop));
    }
    p.drawLine(x(left), y(top), x(left), y(rowTop) + 2);
    p.drawLine(x(right), y(top), x(right), y(rowTop) + 2);
    const QRect footer(x(left), y(rowTop), x(right) - x(left), y(rowTop + rowHeight) - y(rowTop));
    p.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, dateText);
    p.drawText(footer, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, pageText);
    p.setFont(oldFont);
    return footer.bottom();
}

} // namespace devprint

// The device list's print routine: the current page into the preview, or the range of pages
// on the printer.
void PrintDeviceListPage(PrintDc& dc, PrintInfo info)
{
    if (!dc.IsValid())
        return;
    auto* list = qobject_cast<CXListctrl*>(info.listWindow);
    CClassView* view = CClassView::Current();
    if (!list || !view || !view->tree || !view->tree->currentItem())
        return;
    QStringList texts;
    for (const QTreeWidgetItem* i = view->tree->currentItem(); i; i = i->parent())
        texts << i->text(0);
    const QString title = devprint::Title(texts);
    const int level = view->selection.level;
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    devprint::PageLayout layout;
    layout.unitsPerMmX = dc.UnitsPerMmX();
    layout.unitsPerMmY = dc.UnitsPerMmY();
    layout.dpiY = dc.DpiY();
    auto draw = [&](int page) {
        QVector<devprint::PrintedRow> rows;
        for (int r : devprint::RowsOfPage(page, list->GetItemCount()))
            rows << devprint::ReadRow(list, r, level);
        devprint::DrawPage(*dc.Painter(), layout, title, devprint::GroupColumnHeading(level), rows, date,
                           QStringLiteral("%1/%2").arg(page).arg(info.pageCount));
    };
    if (!info.printing) {
        layout.preview = true;
        draw(info.currentPage);
        return;
    }
    if (!dc.StartDoc(title)) {
        platform::ShowMessageBox(devprint::Texts::tr("Failed to connect to the printer."), devprint::Texts::tr("Error"),
                                 platform::MbIcon::Error);
        return;
    }
    for (int page = info.fromPage; page <= info.toPage; ++page) {
        if (!dc.StartPage()) {
            platform::ShowMessageBox(devprint::Texts::tr("Print fail!"), devprint::Texts::tr("Error"),
                                     platform::MbIcon::Error);
            dc.AbortDoc();
            return;
        }
        draw(page);
        dc.EndPage();
    }
    dc.EndDoc();
}

void RegisterDeviceListPrint(CDriverListView* view)
{
    RegisterPrintSource(PRINT_VIEW_DEVICE_LIST, [view]() -> std::optional<PrintSource> {
        if (Windows().deviceListView != view)
            return std::nullopt;
        return PrintSource{view->listCtrl, PrintDeviceListPage};
    });
}

void UnregisterDeviceListPrint() { UnregisterPrintSource(PRINT_VIEW_DEVICE_LIST); }
