// The sequence view as a new user meets it: the demo installation played by the simulator, the
// administrator logged in; two sequence tables added, controller B0M2 given both in the slot
// dialog, slot 1 started in a loop and the slots queried, the controller cleared and removed,
// the list printed from its preview into a PDF file.
#include "app/LightingApp.h"
#include "app/commands/TestSeam.h"
#include "app/mainframe/MainFrame.h"
#include "app/output/OutputWnd.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "common/frame/CommandIds.h"
#include "common/output/XListBox.h"
#include "common/print/PreParent.h"
#include "common/print/PreView.h"
#include "link/DeviceLink.h"
#include "link/model/DeviceModel.h"
#include "platform/MessageBox.h"
#include "timecontrol/SquCtrlSet.h"
#include "timecontrol/SquCtrlView.h"
#include "timecontrol/TimeControlView.h"

#include "DemoFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace e2e;

// Picks an entry of the view's context menu as a user would: only when it is enabled.
void BuildMenuAndRun(CSquCtrlView* view, int id)
{
    // The caller owns the menu and deletes it at the end; trigger runs the command synchronously,
    // so any dialog it opens is handled before the menu goes.
    QMenu* menu = view->BuildContextMenu();
    QAction* action = menu->findChild<QAction*>(QStringLiteral("command%1").arg(id));
    // EXPECT rather than ASSERT, so that the function still reaches the delete when the action is
    // missing.
    EXPECT_NE(action, nullptr) << id;
    // A disabled entry is skipped silently; the test's later checks on the list and the Output
    // lines catch it.
    if (action && action->isEnabled())
        action->trigger();
    delete menu;
}

class SequenceDemoTest : public DemoFixture {
protected:
    // The hook captures this test's PDF path, so it is cleared before a later test could print
    // through it.
    void BeforeDemoCleanUp() override
    {
        CPreView::SetPrintDialogHook(nullptr);
    }

    // Null before start-up and after the main frame is deleted.
    static CTimeControlView* Pane() { return g_mainFrame ? g_mainFrame->timeControlView : nullptr; }

    static void Select(const QString& text)
    {
        const auto items = Pane()->tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        Pane()->tree->setCurrentItem(items.first());  // the application switches the view
        QCoreApplication::processEvents();
    }
    static QString LastLine()
    {
        CXListBox* output = g_mainFrame->outputWnd->outputList;
        // An empty Output gives an empty string, so the endsWith and contains checks fail instead
        // of reading line -1.
        return output->GetCount() ? output->GetLineText(output->GetCount() - 1) : QString();
    }
    static QString AllLines()
    {
        CXListBox* output = g_mainFrame->outputWnd->outputList;
        QStringList lines;
        for (int i = 0; i < output->GetCount(); ++i)
            lines << output->GetLineText(i);
        return lines.join(QLatin1Char('\n'));
    }
    static void SelectRow0(CSquCtrlView* view)
    {
        // The old selection is cleared and row 0 selected as a whole row, so the command acts on
        // that row alone.
        view->list->clearSelection();
        view->list->selectionModel()->select(view->list->model()->index(0, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

};

TEST_F(SequenceDemoTest, SlotsOfAControllerAssignedRunQueriedClearedAndPrinted)
{
    StartDemo();
    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    ASSERT_EQ(theApp.userRights, 0);
    ASSERT_NE(Pane(), nullptr);

    Select(QStringLiteral("SequenceControl"));
    Pane()->OnAddSequence();
    Pane()->OnAddSequence();
    ASSERT_EQ(Pane()->sequenceRoot->childCount(), 3);  // the demo's S1 and the two added
    // The names of the first two tables in tree order, checked later against slot columns 5 and 7.
    const QString s1 = Pane()->sequenceRoot->child(0)->text(0);
    const QString s2 = Pane()->sequenceRoot->child(1)->text(0);
    // Selecting the root again makes the sequence view the active one (kind 4) after the adds.
    Select(QStringLiteral("SequenceControl"));
    EXPECT_EQ(theApp.activeViewKind, 4);
    CSquCtrlView* view = theApp.sequenceView;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->list->GetItemCount(), 0);

    // "Add...": the model PQ-DA2, controller B0M2, both tables into its slots, OK.
    QString treeText;
    // Fires inside the modal loop of the Add dialog; the ASSERT in it only returns from the
    // lambda, and the checks after BuildMenuAndRun then fail.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CSquCtrlSet*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->model->currentText(), QStringLiteral("PQ-DA2"));
        QStringList masters;
        for (int b = 0; b < dialog->rootItem->childCount(); ++b)
            for (int m = 0; m < dialog->rootItem->child(b)->childCount(); ++m)
                masters << dialog->rootItem->child(b)->child(m)->text(0);
        treeText = masters.join(QLatin1Char(','));
        // Every item whose text ends with "#M2" is made current in turn, so the last match is the
        // one that stays selected.
        for (QTreeWidgetItem* item : dialog->tree->findItems(QStringLiteral("#M2"), Qt::MatchEndsWith | Qt::MatchRecursive))
            dialog->tree->setCurrentItem(item);
        // Row 0 is added twice; the checks below expect the first and second tables in order, so
        // each add must take its table off the list.
        for (int i = 0; i < 2; ++i) {
            dialog->tableList->setCurrentRow(0);
            dialog->addButton->click();
        }
        dialog->okButton->click();
        // If OK was refused, the dialog is still open; rejecting it ends the modal loop so the
        // test does not hang.
        if (dialog->isVisible())
            dialog->reject();
    });
    BuildMenuAndRun(view, ID_SEQUENCE_ADD);
    // One comma means exactly two masters were offered in the dialog's tree.
    EXPECT_EQ(treeText.count(QLatin1Char(',')), 1) << treeText.toStdString();  // B0M2 and B0M3
    ASSERT_EQ(view->list->GetItemCount(), 1);
    EXPECT_EQ(view->list->GetItemText(0, SQ_ID), QStringLiteral("B0M2"));
    EXPECT_EQ(view->list->GetItemText(0, 5), s1);
    EXPECT_EQ(view->list->GetItemText(0, 7), s2);

    // Slot 1 in a loop, then the query, once the controller shows online.
    EXPECT_TRUE(WaitFor([] { return Link().PortOpen() && !g_deviceModel.buses[0].masters[2].IsOffline(); }, 30000));
    SelectRow0(view);
    BuildMenuAndRun(view, ID_SEQUENCE_LOOP1);
    // The command runs on the view's worker, and its Output line only appears once the worker has
    // stopped.
    ASSERT_TRUE(WaitFor([view] { return !view->WorkerRunning(); }, 20000));
    EXPECT_TRUE(LastLine().endsWith(QStringLiteral("> B0M2>ON sequence1(Loop)...OK."))) << AllLines().toStdString();
    SelectRow0(view);
    BuildMenuAndRun(view, ID_SEQUENCE_QUERY);
    ASSERT_TRUE(WaitFor([view] { return !view->WorkerRunning(); }, 20000));
    EXPECT_TRUE(LastLine().contains(QStringLiteral("> B0M2>Query sequence table status...OK.Sequence 1Space 40,"
                                                     "Available 40,State = ON; Sequence 2")))
        << LastLine().toStdString();
    // The reply line must hold exactly four state entries.
    EXPECT_EQ(LastLine().count(QStringLiteral("State = ")), 4);

    // Print the list's preview into a PDF file.
    const QString pdf = dir_.path() + QStringLiteral("/sequences.pdf");
    // The hook stands in for the print dialog and points the printer at a PDF file in the test's
    // temporary folder.
    CPreView::SetPrintDialogHook([pdf](QPrinter& printer, int, CPreView::PrintChoice&) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    int pages = 0;
    // Runs in the preview's event loop opened by ID_PRINT, and records the page count before it
    // prints and exits.
    QTimer::singleShot(0, [&pages] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<CPreParent*>(w); preview && preview->isVisible()) {
                pages = preview->PageCount();
                preview->OnPrint();
                preview->OnExit();
            }
    });
    g_mainFrame->OnCommand(ID_PRINT);
    // pages stays 0 if no visible preview was found.
    EXPECT_EQ(pages, 1);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Every PDF file starts with the "%PDF-" marker.
    EXPECT_TRUE(file.read(5) == "%PDF-");

    // Delete with clearing: the row goes on the controller's answer.
    SelectRow0(view);
    // Two Yes answers are queued, used in order by the questions the delete asks.
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    BuildMenuAndRun(view, ID_SEQUENCE_DELETE);
    ASSERT_TRUE(WaitFor([view] { return !view->WorkerRunning(); }, 20000));
    EXPECT_TRUE(LastLine().endsWith(QStringLiteral("> B0M2>Clear all sequence ...OK. The maximum=20.")))
        << LastLine().toStdString();
    EXPECT_EQ(view->list->GetItemCount(), 0);
    // The row must also be gone from the database, not only from the list.
    db::Recordset rs;
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT count(*) AS n FROM SequenceCtrlTab")));
    EXPECT_EQ(rs.GetInt("n"), 0);
}

} // namespace
