/*
 * Prints and previews the project view's resource and link lists as paged tables. The print source
 * registered for the project view picks the active tab's list and its page routine. PrintListPage
 * builds the title from the selected tree node's path and the tab label. It reads each page's rows
 * through the column specs, cuts every cell to its byte limit in CP936, and hands the table to
 * listprint::DrawPage. A preview draws the current page at once, while printing passes the same
 * drawing routine to RunPrintJob.
 */
#include "project/ListPrintouts.h"

#include "common/AppSettings.h"
#include "common/CfgData.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/print/PrintRegistry.h"
#include "link/core/TextHelpers.h"
#include "project/FileView.h"
#include "project/FromViewList.h"
#include "project/InputViewList.h"
#include "project/LinkView.h"
#include "project/PorjectView.h"
#include "project/ProjectShell.h"
#include "project/ProjectWindowsOpen.h"

#include <QDate>
#include <QPainter>
#include <QTreeWidgetItem>

namespace projprint {

namespace {

// A printed column: width in mm (0 for the last, which runs to the table's right edge),
// headings, the list column it reads and the most bytes taken from it.
struct ColumnSpec {
    double widthMm;
    const char* english;
    const char* chinese;
    int listColumn;
    int maxBytes;
};

// The printed order differs from the list's column order: for example, the printed "I/O" column
// reads list column 15.
constexpr ColumnSpec RESOURCE_COLUMNS[] = {
    {25, "ID", "ID", 0, 9},
    {58, "Name", "名称", 1, 49},
    {35, "Type", "类型", 4, 31},
    {15, "I/O", "I/O", 15, 7},
    {25, "Proportion", "特性", 16, 49},
    {25, "Resource", "资源", 17, 15},
    {25, "Maximum", "峰值", 14, 49},
    {0, "ControllerName", "控制器名称", 7, 49},
};
// "Maximum": the unit's list column and byte limit, and the limit of the joined text.
constexpr int MAXIMUM_COLUMN = 6;
constexpr int UNIT_LIST_COLUMN = 3;
constexpr int UNIT_BYTES = 31;
constexpr int JOINED_MAXIMUM_BYTES = 49;

constexpr ColumnSpec LINK_COLUMNS[] = {
    {11, "No.", "No.", 0, 9},
    {22, "InputId", "输入Id", 1, 31},
    {30, "InputName", "输入Name", 8, 31},
    {25, "Even", "Even", 10, 7},
    {12, "Value1", "值1", 13, 31},
    {12, "Value2", "值2", 14, 15},
    {22, "OutputId", "输出Id", 15, 31},
    {30, "OutputName", "输出Name", 22, 31},
    {12, "Delay 1", "延时1", 23, 31},
    {25, "Action 1", "动作1", 25, 31},
    {15, "Act.Value 1", "动作值1", 26, 31},
    {12, "Delay 2", "延时2", 28, 31},
    {25, "Action 2", "动作2", 30, 31},
    {0, "Act.Value 2", "动作值2", 31, 31},
};

// The heading language is read from g_chineseUi on each call, so a language change shows the next
// time Columns runs.
template <size_t N>
QVector<listprint::Column> MakeColumns(const ColumnSpec (&specs)[N])
{
    QVector<listprint::Column> columns;
    const bool chinese = g_chineseUi != 0;
    for (const ColumnSpec& s : specs)
        columns.push_back({s.widthMm, QString::fromUtf8(chinese ? s.chinese : s.english)});
    return columns;
}

// The routine of a project view list: the list and its column set.
void PrintListPage(PrintDc& dc, const PrintInfo& info, ListKind kind)
{
    // An invalid device context, or no selected node (a null title), draws nothing and starts no
    // job.
    if (!dc.IsValid())
        return;
    const QString title = CurrentTitle();
    if (title.isNull())
        return;
    auto* list = qobject_cast<CXListctrl*>(info.listWindow);
    const QVector<listprint::Column> columns = Columns(kind);
    // Rows are read from the list each time a page is drawn; with no list, each row index gives an
    // empty row.
    auto draw = [&](PrintDc& d, int page, bool preview) {
        listprint::PageLayout layout;
        layout.unitsPerMmX = d.UnitsPerMmX();
        layout.unitsPerMmY = d.UnitsPerMmY();
        layout.preview = preview;
        layout.titleFont = d.Font(9);
        layout.tableFont = d.Font(6);
        QVector<QStringList> rows;
        const int n = list ? list->GetItemCount() : 0;
        for (int r : RowsOfPage(page, n))
            rows.push_back(list ? ReadRow(list, r, kind) : QStringList());
        listprint::DrawPage(*d.Painter(), layout, title, columns, rows,
                            QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                            QStringLiteral("%1/%2").arg(page).arg(info.pageCount));
    };
    // A preview draws only info.currentPage, and only when the device has a painter.
    if (!info.printing) {
        if (dc.Painter())
            draw(dc, info.currentPage, true);
        return;
    }
    // The job gets its own copy of info, so the caller's copy stays as passed.
    PrintInfo job = info;
    RunPrintJob(dc, job, title, [&](PrintDc& d, const PrintInfo& i) { draw(d, i.currentPage, false); });
}

} // namespace

// Each ancestor's text is prepended, so the path runs root first. For example, "Room" under
// "Floor1" with the label "Outputs" gives "Room\Outputs", then "Floor1\Room\Outputs". A null item
// gives a null string, which stops printing.
QString Title(const QTreeWidgetItem* selected, const QString& tabLabel)
{
    if (!selected)
        return QString();
    QString title = tabLabel;
    for (const QTreeWidgetItem* item = selected; item; item = item->parent())
        title.prepend(item->text(0) + QLatin1Char('\\'));
    return title;
}

QString CurrentTitle()
{
    CPorjectView* view = ProjectWindowsOpen().projectView;
    CFileView* tree = ProjectShell().ProjectTree();
    if (!view || !tree || !tree->tree)
        return QString();
    // When the active view is not one of the tabs, indexOf gives -1 and the label stays empty.
    const int tab = view->indexOf(view->GetActiveView());
    const QString label = tab >= 0 ? view->tabText(tab) : QString();
    // The selected node: a Ctrl+click deselects the current item and leaves it current.
    QTreeWidgetItem* current = tree->tree->currentItem();
    return Title(current && current->isSelected() ? current : nullptr, label);
}

QVector<listprint::Column> Columns(ListKind kind)
{
    return kind == ListKind::Resources ? MakeColumns(RESOURCE_COLUMNS) : MakeColumns(LINK_COLUMNS);
}

// The text goes through GBK so that the cut counts bytes, not characters: a Chinese character
// takes two bytes. A limit of zero or less gives a null string.
QString CutCp936(const QString& text, int maxBytes)
{
    if (maxBytes <= 0)
        return QString();
    return GbkToUnicode(CutGbk(UnicodeToGbk(text), static_cast<std::size_t>(maxBytes)));
}

QStringList ReadRow(const CXListctrl* list, int row, ListKind kind)
{
    QStringList cells;
    if (kind == ListKind::Links) {
        for (const ColumnSpec& s : LINK_COLUMNS)
            cells << CutCp936(list->GetItemText(row, s.listColumn), s.maxBytes);
        return cells;
    }
    // c counts printed columns, so MAXIMUM_COLUMN matches the seventh spec. That cell is joined
    // with the unit, for example "250" and "W" into "250 W", and the result is cut again to 49
    // bytes.
    int c = 0;
    for (const ColumnSpec& s : RESOURCE_COLUMNS) {
        QString cell = CutCp936(list->GetItemText(row, s.listColumn), s.maxBytes);
        if (c == MAXIMUM_COLUMN)
            cell = CutCp936(cell + QLatin1Char(' ') + CutCp936(list->GetItemText(row, UNIT_LIST_COLUMN), UNIT_BYTES),
                            JOINED_MAXIMUM_BYTES);
        cells << cell;
        ++c;
    }
    return cells;
}

// Pages are numbered from 1, so a page of 0 or less gives no rows. The first index is added before
// the end check. With rows equal to first + 2, the loop returns first and first + 1.
QVector<int> RowsOfPage(int page, int rows)
{
    QVector<int> result;
    const int first = (page - 1) * PRINT_ROWS_PER_PAGE;
    if (first < 0)
        return result;
    for (int i = 0; i < PRINT_ROWS_PER_PAGE; ++i) {
        result << first + i;
        if (first + i + 1 >= rows)
            break;
    }
    return result;
}

} // namespace projprint

void PrintResourceListPage(PrintDc& dc, PrintInfo info)
{
    projprint::PrintListPage(dc, info, projprint::ListKind::Resources);
}

void PrintLinkListPage(PrintDc& dc, PrintInfo info)
{
    projprint::PrintListPage(dc, info, projprint::ListKind::Links);
}

// The source gives nothing unless this view is still the open project view. The output and input
// lists print with resource columns, and the link view prints with link columns.
void RegisterProjectViewPrint(CPorjectView* view)
{
    RegisterPrintSource(PRINT_VIEW_PROJECT, [view]() -> std::optional<PrintSource> {
        if (ProjectWindowsOpen().projectView != view)
            return std::nullopt;
        QWidget* active = view->GetActiveView();
        if (active && active == view->outputList)
            return PrintSource{view->outputList->list, PrintResourceListPage};
        if (active && active == view->inputList)
            return PrintSource{view->inputList->list, PrintResourceListPage};
        if (active && active == view->linkView)
            return PrintSource{view->linkView->list, PrintLinkListPage};
        return std::nullopt;
    });
}

// The source is removed only while this view is the open one, so an older view cannot remove a
// newer view's source.
void UnregisterProjectViewPrint(CPorjectView* view)
{
    if (ProjectWindowsOpen().projectView == view)
        UnregisterPrintSource(PRINT_VIEW_PROJECT);
}
