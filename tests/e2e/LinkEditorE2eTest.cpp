// The link editor on the demo installation as a new user tries it: "Demo links" selected, the
// editor opened from "Resource Management", KEY2's "Short press" linked to Light 0-0-1's
// "Recall max level", the reminder on closing; the new link sent to its controller, deleted from
// it, and the next link made gets the freed number.
#include "common/controls/MyComboBox.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "app/commands/ProgramParts.h"
#include "app/output/OutputWnd.h"
#include "common/output/XListBox.h"
#include "link/Link.h"
#include "project/FileView.h"
#include "project/InputViewList.h"
#include "project/LinkRows.h"
#include "project/LinkView.h"
#include "project/ListLinkDlg.h"
#include "project/PorjectView.h"
#include "project/ProjectShell.h"
#include "project/ProjectWindowsOpen.h"

#include "PaneWalk.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

using namespace e2e;

// Adds nothing to PaneWalkFixture.
class DemoLinkEditorTest : public PaneWalkFixture {};

// Returns the first row whose text in the column equals text, or -1. A -1 passed to
// SetSelectionMark leaves nothing marked.
int RowWith(const CXListctrl* list, int column, const QString& text)
{
    for (int r = 0; r < list->GetItemCount(); ++r)
        if (list->GetItemText(r, column) == text)
            return r;
    return -1;
}

// Picks the first item whose text ends with "|" followed by text. setCurrentIndex alone does not
// emit activated in Qt, so the signal is emitted by hand, as a user's choice would emit it.
bool ChooseByText(CMyComboBox* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).endsWith(QLatin1Char('|') + text)) {
            list->setCurrentIndex(i);
            emit list->activated(i);
            return true;
        }
    return false;
}

// Opens the editor through the view's Add, makes the one link and closes it; the texts of the
// boxes shown meanwhile.
QStringList AddLinkInEditor(CLinkView* view)
{
    // Stays false if the timer finds no modal editor, which the EXPECT after the click reports.
    bool driven = false;
    // The click below blocks in the editor's modal loop. This zero timer fires from inside that
    // loop and drives the dialog.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CListLinkDlg*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        driven = true;
        // The Add button is enabled once the editor has finished loading, within 20 s.
        EXPECT_TRUE(WaitFor([&] { return dlg->addButton->isEnabled(); }, 20000));
        const int in = RowWith(dlg->inputList, 1, QStringLiteral("KEY2"));
        // On failure, dumps 13 columns of every input row, comma-separated, one row per line.
        EXPECT_GE(in, 0) << [&] {
            std::string rows;
            for (int r = 0; r < dlg->inputList->GetItemCount(); ++r)
                for (int c = 0; c < 13; ++c)
                    rows += dlg->inputList->GetItemText(r, c).toStdString() + (c == 12 ? "\n" : ",");
            return rows;
        }();
        dlg->inputList->SetSelectionMark(in);
        dlg->OnInputClick();
        EXPECT_TRUE(ChooseByText(dlg->eventList, QStringLiteral("Short press")));
        // Selects the "Demo links" child under the first top-level item; a null root skips the
        // loop.
        QTreeWidgetItem* root = dlg->tree->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i)
            if (root->child(i)->text(0) == QLatin1String("Demo links"))
                dlg->tree->setCurrentItem(root->child(i));
        // Waits until the lamp's output row exists, the names worker is idle and the row's name
        // column is filled, so the output is chosen with its name known.
        const bool named = WaitFor(
            [&] {
                const int r = RowWith(dlg->outputList, 0, QStringLiteral("B0M0A1R0"));
                return r >= 0 && !dlg->NamesRunning() && !dlg->outputList->GetItemText(r, 2).isEmpty();
            },
            20000);
        EXPECT_TRUE(named);
        dlg->outputList->SetSelectionMark(RowWith(dlg->outputList, 0, QStringLiteral("B0M0A1R0")));
        dlg->OnOutputClick();
        EXPECT_TRUE(ChooseByText(dlg->action1List, QStringLiteral("Recall max level")));
        dlg->addButton->click();
        // Closing the editor after Add ends its modal loop, and the click then returns.
        dlg->close();
    });
    // Drops the records of earlier boxes, so the list returned holds only boxes shown while the
    // editor ran.
    platform::TakeShownMessageBoxes();
    view->addButton->click();
    EXPECT_TRUE(driven);
    QStringList texts;
    for (const platform::MessageBoxRecord& r : platform::TakeShownMessageBoxes())
        texts << r.text;
    return texts;
}

TEST_F(DemoLinkEditorTest, AddSendDeleteAndTheFreedNumberComesBack)
{
    ASSERT_NO_FATAL_FAILURE(StartDemo());

    ASSERT_NO_FATAL_FAILURE(LogIn());

    // "Demo links" selected in the project tree
    CFileView* pane = ProjectShell().ProjectTree();
    ASSERT_NE(pane, nullptr);
    int node = 0;
    for (int i = 0; i < pane->rootItem->childCount(); ++i)
        if (pane->rootItem->child(i)->text(0) == QLatin1String("Demo links")) {
            pane->tree->setCurrentItem(pane->rootItem->child(i));
            node = pane->rootItem->child(i)->data(0, CFileView::NodeIdRole).toInt();
        }
    ASSERT_NE(node, 0);
    ASSERT_EQ(pane->GetSelectedNodeId(), node);
    ProgramParts().SetProjectNode(node);
    CPorjectView* projectView = ProjectWindowsOpen().projectView;
    ASSERT_NE(projectView, nullptr);
    projectView->setCurrentWidget(projectView->linkView);
    CLinkView* view = projectView->linkView;
    CXListctrl* list = view->list;
    // the input list of the node with its names, as the editor copies it
    CXListctrl* inputs = projectView->inputList->list;
    // The editor copies this input list, so the test waits up to 30 s for KEY2 to appear in it
    // before opening the editor.
    ASSERT_TRUE(WaitFor([&] { return RowWith(inputs, 1, QStringLiteral("KEY2")) >= 0; }, 30000));
    ASSERT_EQ(list->GetItemCount(), 2);

    // Compared exactly, spacing included, with the one box the editor shows on closing.
    const QString reminder = QStringLiteral("Please execute the 'Send to controller 'menu in the  window after.");
    EXPECT_EQ(AddLinkInEditor(view), QStringList{reminder});
    ASSERT_EQ(list->GetItemCount(), 3);
    // The demo holds links 1 and 2, so the new link gets number 3, with the lamp as its
    // destination.
    const int row = RowWith(list, LC_LID, QStringLiteral("3"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(list->GetItemText(row, LC_DES_ID), QStringLiteral("B0M0A1R0"));

    CXListBox* output = g_mainFrame->outputWnd->outputList;
    // Gives an empty string while the output is empty.
    auto lastLine = [output] { return output->GetCount() ? output->GetLineText(output->GetCount() - 1) : QString(); };
    // Replaces the selection with the whole row r through the selection model.
    auto select = [list](int r) {
        list->clearSelection();
        list->selectionModel()->select(list->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    select(row);
    view->OnSendToController();
    ASSERT_TRUE(WaitFor([&] { return !view->OperationRunning(); }, 20000));
    EXPECT_TRUE(lastLine().endsWith("OK.Result = Add.")) << lastLine().toStdString();

    // The row is looked up again by its number 3 before deleting.
    select(RowWith(list, LC_LID, QStringLiteral("3")));
    // Queued before the call, to answer the confirmation box the delete shows.
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    view->OnDeleteFromController();
    ASSERT_TRUE(WaitFor([&] { return !view->OperationRunning(); }, 20000));
    EXPECT_EQ(RowWith(list, LC_LID, QStringLiteral("3")), -1);
    ASSERT_EQ(list->GetItemCount(), 2);

    // After the delete, the next link made takes number 3 again, not 4.
    EXPECT_EQ(AddLinkInEditor(view), QStringList{reminder});
    EXPECT_GE(RowWith(list, LC_LID, QStringLiteral("3")), 0);

    // The QPointer turns null once the frame is deleted after closing, which the 5 s wait checks
    // before ExitInstance.
    QPointer<CMainFrame> frame = g_mainFrame;
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(WaitFor([&] { return frame.isNull(); }, 5000));
    EXPECT_EQ(theApp.ExitInstance(), 0);
}

} // namespace
