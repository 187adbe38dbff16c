// The printout of the sequence view: 34 rows a page, the selected time tree item's text as
// the title, the columns ID, Name and the four slots' tables, the date and page below.
#include "common/AppSettings.h"
#include "common/ChineseTwin.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/print/ListPrintPage.h"
#include "common/print/PrintInfo.h"
#include "timecontrol/SquCtrlView.h"
#include "timecontrol/TimeControlView.h"

#include <QTreeWidgetItem>

namespace {

constexpr int PRINT_COLUMNS = 6;
// Widths in mm; the last column runs to the right edge.
constexpr double WIDTHS[PRINT_COLUMNS - 1] = {25, 50, 50, 50, 50};
constexpr int LIST_COLUMN[PRINT_COLUMNS] = {SQ_ID, SQ_NAME, 5, 7, 9, 11};
constexpr int MAX_CHARS[PRINT_COLUMNS] = {9, 49, 31, 31, 31, 31};

QVector<listprint::Column> Columns()
{
    static const char* const ENGLISH[PRINT_COLUMNS] = {"ID", "Name", "Sequence 1", "Sequence 2", "Sequence 3",
                                                       "Sequence 4"};
    static const char* const CHINESE[PRINT_COLUMNS] = {"ID", "名称", "时序1", "时序2", "时序3", "时序4"};
    QVector<listprint::Column> columns;
    for (int c = 0; c < PRINT_COLUMNS; ++c)
        columns.push_back({c < PRINT_COLUMNS - 1 ? WIDTHS[c] : 0.0,
                           ui::ChineseTwin(ENGLISH[c], CHINESE[c])});
    return columns;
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
    // The texts cut to their lengths, not clipped at the column lines.
    listprint::PrintListPages(
        dc, info, title, Columns(), list->GetItemCount(),
        [list](int r) {
            QStringList cells;
            for (int c = 0; c < PRINT_COLUMNS; ++c)
                cells << list->GetItemText(r, LIST_COLUMN[c]).left(MAX_CHARS[c]);
            return cells;
        },
        false);
}
