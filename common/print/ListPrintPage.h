#pragma once
// The ruled list page shared by the list printouts: a centred title, a header row, up to 34
// data rows of 5 mm and a footer with the date and the page number, on a page 297 mm wide.
// The printouts differ only in their column tables, their cells and their titles.
#include <QFont>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class PrintDc;
class QPainter;
struct PrintInfo;

namespace listprint {

// A printed column: its width in mm (the last column runs to the table's right edge, its
// width is not used) and its heading.
struct Column {
    double widthMm = 0;
    QString heading;
};

struct PageLayout {
    double unitsPerMmX = 1;
    double unitsPerMmY = 1;
    bool preview = false;  // frame drawn, table 15 mm to 282 mm (printing: 10 mm to 277 mm)
    QFont titleFont;       // 9 points
    QFont tableFont;       // 6 points: headings, cells, date and page number
    bool clipCells = true; // false: a cell's text may run on past its column's line
};

// Table edges of the mode, in mm.
double TableLeftMm(bool preview);
double TableRightMm(bool preview);

// Draws one page: each row holds one cell per column (missing cells print empty). Every
// millimetre value is truncated to device units where a rectangle or line end is set; the
// side edges reach 2 units below the last row and the footer lies right under it. Returns
// the bottom of the footer box (device units).
int DrawPage(QPainter& painter, const PageLayout& layout, const QString& title, const QVector<Column>& columns,
             const QVector<QStringList>& rows, const QString& dateText, const QString& pageText);

// The list rows of page `page` (1-based) for a list of itemCount rows: from (page - 1) x 34,
// at most 34, none past the list's last row.
QVector<int> RowsOfPage(int page, int itemCount);

// A list printout's routine: page info.currentPage into the preview or, printing, pages
// info.fromPage to info.toPage as one job named `title`. Each page holds the rows of
// RowsOfPage(page, itemCount), the cells of each read by cellsOf, today's date and
// "page/pageCount", in dc's units with its 9 and 6 point fonts.
void PrintListPages(PrintDc& dc, PrintInfo info, const QString& title, const QVector<Column>& columns,
                    int itemCount, const std::function<QStringList(int row)>& cellsOf, bool clipCells = true);

} // namespace listprint
