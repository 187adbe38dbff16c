#pragma once
// The printouts of the project view's lists: the output-resource and input-resource lists
// (PrintResourceListPage) and the link list (PrintLinkListPage), ruled pages of 34 rows on
// A4 landscape titled with the selected project node's path and the active tab's label.
// Every call reads the title, the row count and the cells afresh from the tree and the list.
#include "common/print/ListPrintPage.h"
#include "common/print/PrintInfo.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QVector>

class CPorjectView;
class CXListctrl;
class QTreeWidgetItem;

namespace projprint {

enum class ListKind { Resources, Links };

// Each item's text from the root down to `selected`, each followed by "\", then tabLabel.
// Null when there is no selected item.
QString Title(const QTreeWidgetItem* selected, const QString& tabLabel);
// The title of the project view's active tab and the project tree's selection; a null
// string when no project node is selected.
QString CurrentTitle();

// The printed columns with their headings in the language of g_chineseUi.
QVector<listprint::Column> Columns(ListKind kind);
// The printed cells of list row `row`, each cut to its byte limit in code page 936 (never
// inside a double-byte character); "Maximum" joins maximum, a blank and the unit.
QStringList ReadRow(const CXListctrl* list, int row, ListKind kind);
// The list rows of page `page` (1-based) for a list of `rows` rows: from (page - 1) x 34,
// at most 34, stopping after the list's last row (page 1 of an empty list holds row 0).
QVector<int> RowsOfPage(int page, int rows);
// Text cut to at most maxBytes bytes of its code page 936 form, before a character that
// would not fit whole.
QString CutCp936(const QString& text, int maxBytes);

class Texts {
    Q_DECLARE_TR_FUNCTIONS(ProjectListPrint)
};

} // namespace projprint

// The print routines of the resource lists and of the link list.
void PrintResourceListPage(PrintDc& dc, PrintInfo info);
void PrintLinkListPage(PrintDc& dc, PrintInfo info);

// The project view as the print source of its kind: the active tab's list with its routine.
void RegisterProjectViewPrint(CPorjectView* view);
void UnregisterProjectViewPrint(CPorjectView* view);
