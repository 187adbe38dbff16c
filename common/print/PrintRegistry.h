#pragma once
// The print routines of the printable views, by the view kind of CLightingApp::activeViewKind:
// 0 device list, 1 project view, 2 timing calendar, 3 time-table entry list, 4 sequence view.
// Each view registers a source when it is created; "Print..." asks the source of the view
// activated last for the list window and the routine (CLightingApp::OnPrint).
#include "common/print/PrintInfo.h"

#include <functional>
#include <optional>

class QWidget;

// The list to print and its routine. The project view's source answers by its active tab
// (output resources, input resources or links) and gives nullopt for any other tab.
struct PrintSource {
    QWidget* listWindow = nullptr;
    PrintPageProc routine;
};
using PrintSourceProvider = std::function<std::optional<PrintSource>()>;

constexpr int PRINT_VIEW_DEVICE_LIST = 0;
constexpr int PRINT_VIEW_PROJECT = 1;
constexpr int PRINT_VIEW_CALENDAR = 2;
constexpr int PRINT_VIEW_TIME_LIST = 3;
constexpr int PRINT_VIEW_SEQUENCE = 4;
// Rows of the timing calendar's printout, whatever its grid reports.
constexpr int PRINT_CALENDAR_ROWS = 12;

// Kinds outside 0..4 are ignored. A new registration replaces the earlier one.
void RegisterPrintSource(int viewKind, PrintSourceProvider provider);
void UnregisterPrintSource(int viewKind);
// The registered source of a kind, asked now; nullopt when none is registered or it has
// nothing to print.
std::optional<PrintSource> FindPrintSource(int viewKind);

// The row count of a list window: the item count of a list or table view (the rows under
// its root index); 0 for anything else.
int PrintListItemCount(QWidget* listWindow);

// "Print..." for a list: the print preview of the list with its routine, over the main frame
// (the active window when there is none). activeViewKind is the kind of the view activated
// last; the calendar prints PRINT_CALENDAR_ROWS rows, any other empty list gives the
// "No print data!" warning instead.
void PrintList(QWidget* listWindow, const PrintPageProc& routine, int activeViewKind, QWidget* mainFrame);
