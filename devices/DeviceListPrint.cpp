/*
 * Prints the device list as a table. PrintDeviceListPage takes the title from the path of the
 * selected tree item and the selection level for the fifth column. For each page it reads the rows
 * that RowsOfPage gives through ReadRow and passes them to DrawPage, which maps them onto
 * listprint's page drawer. A preview draws only the current page. Printing starts a document,
 * draws fromPage to toPage with each page between StartPage and EndPage, and aborts the document
 * at the first page that fails to start. RegisterDeviceListPrint offers the view as the print
 * source only while DeviceWindowsOpen reports it as the device list view.
 */
#include "devices/DeviceListPrint.h"

#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "devices/ClassView.h"
#include "devices/DeviceTreeLogic.h"
#include "devices/DeviceWindowsOpen.h"
#include "devices/DriverListView.h"

#include <QDate>
#include <QFont>
#include <QPainter>
#include <QTreeWidget>

#include "common/print/ListPrintPage.h"
#include "common/print/PrintInfo.h"
#include "common/print/PrintRegistry.h"
#include "platform/MessageBox.h"

namespace devprint {

namespace {

// Printed column widths in mm (the last runs to the table's right edge) and the list
// column and characters each reads.
constexpr double WIDTHS[6] = {15, 45, 25, 15, 90, 25};
// Printed column c reads list column LIST_COLUMN[c], so printed columns 3 and 4 read list columns
// 5 and 3, and printed columns 5 and 6 read list columns 6 and 7.
constexpr int LIST_COLUMN[7] = {0, 1, 2, 5, 3, 6, 7};
constexpr int CHARS[7] = {9, 49, 31, 7, 49, 15, 99};

} // namespace

QString Title(const QStringList& texts)
{
    QString title;
    for (const QString& text : texts) {
        // The code is the text after the first '#' within the first 255 characters; a text without
        // '#' has an empty code. Codes starting with 'A' are skipped. Any other code that is
        // neither 'M' nor 'B', an empty one included, is prepended and then ends the walk. An
        // empty list gives an empty title.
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
        // Only column 4 depends on the level. Column numbers above 5, or negative ones, fall to
        // "Location".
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
    // For levels 2 and 3 the group cell is replaced by the text GetGroupText builds from the row's
    // ID in list column 0. That text is not cut to CHARS.
    if (selectionLevel == 2 || selectionLevel == 3)
        cells[4] = CDriverListView::GetGroupText(list->GetItemText(row, 0), selectionLevel);
    return cells;
}

QVector<int> RowsOfPage(int page, int itemCount)
{
    // This ties the device list's 34 rows per page to listprint's page size, so the page count and
    // the rows drawn on each page agree.
    static_assert(DEVICE_LIST_ROWS_PER_PAGE == PRINT_ROWS_PER_PAGE);
    return listprint::RowsOfPage(page, itemCount);
}

int DrawPage(QPainter& p, const PageLayout& layout, const QString& title, const QString& groupHeading,
             const QVector<PrintedRow>& rows, const QString& dateText, const QString& pageText)
{
    auto font = [&](int points) {
        QFont f(QStringLiteral("MS Shell Dlg"));
        f.setStyleHint(QFont::SansSerif);
        // Points become pixels at the printer's vertical resolution, using integer division. For
        // example, 9 pt at 600 dpi gives 75 px; the result is never below 1.
        f.setPixelSize(std::max(1, points * layout.dpiY / 72));
        f.setWeight(QFont::Normal);
        return f;
    };
    listprint::PageLayout page;
    page.unitsPerMmX = layout.unitsPerMmX;
    page.unitsPerMmY = layout.unitsPerMmY;
    page.preview = layout.preview;
    page.titleFont = font(9);
    page.tableFont = font(6);
    QVector<listprint::Column> columns;
    for (int c = 0; c < 7; ++c)
        columns.push_back({c < 6 ? WIDTHS[c] : 0.0, c == 4 ? groupHeading : Texts::Heading(c, 0)});
    QVector<QStringList> cells;
    cells.reserve(rows.size());
    for (const PrintedRow& row : rows)
        cells.push_back(QStringList(row.begin(), row.end()));
    return listprint::DrawPage(p, page, title, columns, cells, dateText, pageText);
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
    // Without a device list, a device tree or a selected item, nothing is drawn and no message is
    // shown.
    if (!list || !view || !view->tree || !view->tree->currentItem())
        return;
    QStringList texts;
    // The texts are collected from the selected item up to the root, selected item first, as Title
    // expects.
    for (const QTreeWidgetItem* i = view->tree->currentItem(); i; i = i->parent())
        texts << i->text(0);
    const QString title = devprint::Title(texts);
    // The level is read once, so the heading and the group cells stay the same on every page.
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
        // The page text is "page/pageCount", for example "2/5".
        devprint::DrawPage(*dc.Painter(), layout, title, devprint::GroupColumnHeading(level), rows, date,
                           QStringLiteral("%1/%2").arg(page).arg(info.pageCount));
    };
    if (!info.printing) {
        layout.preview = true;
        draw(info.currentPage);
        return;
    }
    if (!dc.StartDoc(title)) {
        // If the document cannot start, an error box is shown and no page is drawn.
        platform::ShowMessageBox(devprint::Texts::tr("Failed to connect to the printer."), devprint::Texts::tr("Error"),
                                 platform::MbIcon::Error);
        return;
    }
    for (int page = info.fromPage; page <= info.toPage; ++page) {
        if (!dc.StartPage()) {
            platform::ShowMessageBox(devprint::Texts::tr("Print fail!"), devprint::Texts::tr("Error"),
                                     platform::MbIcon::Error);
            // The first page that fails to start aborts the whole document; pages already drawn
            // are not ended with EndDoc.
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
        // The check runs each time the source is requested, so a view that is no longer the
        // current device list yields no source.
        if (DeviceWindowsOpen().deviceListView != view)
            return std::nullopt;
        return PrintSource{view->listCtrl, PrintDeviceListPage};
    });
}

void UnregisterDeviceListPrint() { UnregisterPrintSource(PRINT_VIEW_DEVICE_LIST); }
