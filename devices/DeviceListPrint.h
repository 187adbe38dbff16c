#pragma once
// The device list's printout: a ruled table of the list's rows on A4 landscape pages, 34 rows
// a page, with the device tree path as the title and the date and page number below.
// The drawing is plain code on a QPainter; PrintDeviceListPage is the print preview's
// routine for the device list.
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

class CDriverListView;
class CXListctrl;
class QPainter;

inline constexpr int DEVICE_LIST_ROWS_PER_PAGE = 34;

namespace devprint {

// The title: from the selected item (first) towards the root, gear items add nothing,
// controller and bus items prepend their whole text and "\", the root prepends its text and
// "\" and ends the walk. Devices\Main#B0\Hall#M2\ for Hall#M2 or one of its gear.
QString Title(const QStringList& itemTextsSelectedFirst);

// Heading of printed column 5 by the selection level: 2 or 3 "Join Group", 1 "Slave Total",
// else "Controller Total".
QString GroupColumnHeading(int selectionLevel);

using PrintedRow = std::array<QString, 7>;
// The printed cells of list row `row`, each cut to the characters its column reads;
// column 5 holds the group text for selection levels 2 and 3 (read again from the project).
PrintedRow ReadRow(const CXListctrl* list, int row, int selectionLevel);
// List rows of page `page` (1-based): (page - 1) x 34 up to 34 rows, fewer on the last page.
QVector<int> RowsOfPage(int page, int itemCount);

struct PageLayout {
    double unitsPerMmX = 1;
    double unitsPerMmY = 1;
    int dpiY = 96;
    bool preview = false;  // frame drawn, table 15 mm to 282 mm (printing: 10 mm to 277 mm)
};
// Draws one page; returns the bottom of the footer box (device units).
int DrawPage(QPainter& painter, const PageLayout& layout, const QString& title, const QString& groupHeading,
             const QVector<PrintedRow>& rows, const QString& dateText, const QString& pageText);

class Texts {
    Q_DECLARE_TR_FUNCTIONS(PrintDeviceListPage)
public:
    static QString Heading(int column, int selectionLevel);
};

} // namespace devprint

// The device list as the print source of its view kind (while it is the registered list).
void RegisterDeviceListPrint(CDriverListView* view);
void UnregisterDeviceListPrint();
