/*
 * Keeps one print-source provider per view kind in a fixed five-slot table indexed by the kind,
 * and opens the print preview for a list. FindPrintSource calls the provider each time it is
 * asked, so the answer follows the view's current state. PrintList counts the rows, checks them
 * and the routine, then runs CPreParent modally with a fresh PrintInfo.
 */
#include "common/print/PrintRegistry.h"

#include "common/print/PreParent.h"
#include "platform/MessageBox.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>

#include <array>

namespace {

std::array<PrintSourceProvider, 5>& Sources()
{
    static std::array<PrintSourceProvider, 5> sources;
    return sources;
}

bool ValidKind(int kind)
{
    // Kinds 0..4 are exactly the table's indices, so this check guards every array access.
    return kind >= PRINT_VIEW_DEVICE_LIST && kind <= PRINT_VIEW_SEQUENCE;
}

} // namespace

void RegisterPrintSource(int viewKind, PrintSourceProvider provider)
{
    if (ValidKind(viewKind))
        Sources()[static_cast<size_t>(viewKind)] = std::move(provider);
}

void UnregisterPrintSource(int viewKind)
{
    if (ValidKind(viewKind))
        Sources()[static_cast<size_t>(viewKind)] = nullptr;
}

std::optional<PrintSource> FindPrintSource(int viewKind)
{
    if (!ValidKind(viewKind))
        return std::nullopt;
    const PrintSourceProvider& provider = Sources()[static_cast<size_t>(viewKind)];
    if (!provider)
        return std::nullopt;
    std::optional<PrintSource> source = provider();
    // A provider that answers without a routine counts as having nothing to print.
    if (!source || !source->routine)
        return std::nullopt;
    return source;
}

int PrintListItemCount(QWidget* listWindow)
{
    auto* view = qobject_cast<QAbstractItemView*>(listWindow);
    if (!view || !view->model())
        return 0;
    // Only top-level rows count; children in a tree model are left out.
    return view->model()->rowCount(view->rootIndex());
}

void PrintList(QWidget* listWindow, const PrintPageProc& routine, int activeViewKind, QWidget* mainFrame)
{
    int rows = PrintListItemCount(listWindow);
    // The calendar's fixed count replaces the list's, so the calendar never gets the empty-data
    // warning.
    if (activeViewKind == PRINT_VIEW_CALENDAR)
        rows = PRINT_CALENDAR_ROWS;
    if (rows <= 0 && activeViewKind != PRINT_VIEW_CALENDAR) {
        platform::ShowMessageBox(QCoreApplication::translate("CLightingApp", "No print data!"), std::nullopt,
                                 platform::MbIcon::Warning);
        return;
    }
    // A missing routine returns silently, and only after the empty-data check.
    if (!routine)
        return;

    PrintInfo info;
    info.listWindow = listWindow;
    info.mainWindow = mainFrame ? mainFrame : QApplication::activeWindow();
    info.printing = 0;
    info.currentPage = 1;
    info.rowCount = rows;

    CPreParent preview(info.mainWindow);
    preview.SetPrintInfo(routine, info);
    preview.exec();
}
