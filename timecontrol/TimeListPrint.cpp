// The printout of the entry list: 34 rows a page, the path of the selected tree item as the
// title, the columns ID, Name, Time, Action and Value, the date and the page number below.
#include "common/AppSettings.h"
#include "common/ChineseTwin.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/print/ListPrintPage.h"
#include "common/print/PrintInfo.h"
#include "timecontrol/TimeControlView.h"
#include "timecontrol/TimeListTab.h"
#include "timecontrol/TimeTables.h"

#include <QTreeWidgetItem>

namespace timelistprint {

QVector<int> RowsOfPage(int page, int itemCount) { return listprint::RowsOfPage(page, itemCount); }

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

QVector<listprint::Column> Columns()
{
    static const char* const ENGLISH[5] = {"ID", "Name", "Time", "Action", "Value"};
    static const char* const CHINESE[5] = {"ID", "名称", "时间", "动作", "值"};
    QVector<listprint::Column> columns;
    for (int c = 0; c < 5; ++c)
        columns.push_back({c < 4 ? WIDTHS[c] : 0.0, ui::ChineseTwin(ENGLISH[c], CHINESE[c])});
    return columns;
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
    // Whole texts, clipped at the cell's right line.
    listprint::PrintListPages(dc, info, title, Columns(), list->GetItemCount(), [list](int r) {
        QStringList cells;
        for (int c : LIST_COLUMN)
            cells << list->GetItemText(r, c);
        return cells;
    });
}
