// The demo installation's links as a new user tries them, in this process on the demo program
// folder: the node "Demo links" shows its two links with their names; a link sent twice is
// added and then edited on its controller; Delete from Controller takes it from the controller
// and the project; the database-only Delete takes the other without a request.
#include "app/commands/ProgramParts.h"
#include "common/controls/XListctrl.h"
#include "app/output/OutputWnd.h"
#include "common/output/XListBox.h"
#include "link/Link.h"
#include "link/core/Commands.h"
#include "project/LinkRows.h"
#include "project/LinkView.h"
#include "project/PorjectView.h"
#include "project/ProjectWindowsOpen.h"
#include "tools/devsim/Simulator.h"

#include "ProgramFolderFixture.h"

namespace {

using namespace e2e;

// Adds nothing to ProgramFolderFixture.
class DemoLinksTest : public ProgramFolderFixture {};

// Counts the requests the simulator has received whose frame carries this command byte.
int CountRequests(const devsim::Simulator& sim, std::uint8_t command)
{
    int n = 0;
    for (const devsim::ReceivedRequest& r : sim.Requests())
        n += r.frame.command == command ? 1 : 0;
    return n;
}

TEST_F(DemoLinksTest, SendEditDeleteFromTheControllerAndFromTheProject)
{
    ASSERT_NO_FATAL_FAILURE(PrepareRunFolder());
    const QString scenarioPath = kSource + QStringLiteral("/tools/devsim/scenarios/demo.json");
    std::string error;
    // Builds the demo project in the run folder from the same scenario the simulator loads; the
    // tool's message is shown on failure.
    ASSERT_TRUE(RunTool(kBinary + QStringLiteral("/tools/devsim/ovelta-demo-project"),
                        {QStringLiteral("--scenario"), scenarioPath, folder_}, &error))
        << error;
    auto scenario = devsim::LoadScenarioFile(scenarioPath.toStdString(), &error);
    ASSERT_TRUE(scenario) << error;
    scenario->port = 0;  // the system chooses a free one
    devsim::Simulator sim(*scenario);
    ASSERT_TRUE(sim.Start(0, &error)) << error;
    // Writes the port the simulator really bound, so the application connects to it.
    WritePorts(sim.Port());

    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    ASSERT_NE(g_mainFrame, nullptr);
    ASSERT_TRUE(WaitFor([] { return LinkSocket().IsOpen(); }, 10000));

    // The node id comes from the database; the recordset is scoped to this block.
    int node = 0;
    {
        db::Recordset rs;
        ASSERT_TRUE(rs.Open(QStringLiteral("SELECT NodeId FROM ProjectNodeTab WHERE NodeName='Demo links'")));
        ASSERT_FALSE(rs.IsEOF());
        node = static_cast<int>(rs.GetInt("NodeId"));
    }
    // the tree's selection, then the "Resource Management" tab
    ProgramParts().SetProjectNode(node);
    CPorjectView* projectView = ProjectWindowsOpen().projectView;
    ASSERT_NE(projectView, nullptr);
    projectView->setCurrentWidget(projectView->linkView);
    CLinkView* view = projectView->linkView;
    CXListctrl* list = view->list;
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, LC_LID), "1");
    EXPECT_EQ(list->GetItemText(1, LC_LID), "2");
    // the names once the devices are online (the names worker runs again on each load)
    const bool named = WaitFor(
        [&] {
            bool all = true;
            for (int row = 0; row < 2; ++row)
                all = all && list->GetItemText(row, LC_SRC_NAME) == "KEY2" && list->GetItemText(row, LC_DES_NAME) == "LAMP";
            if (all)
                return true;
            if (!view->NamesRunning() && !view->namesTimer.isActive())
                view->SetNode(node);
            return false;
        },
        30000);
    EXPECT_TRUE(named);

    CXListBox* output = g_mainFrame->outputWnd->outputList;
    auto lastLine = [output] { return output->GetCount() ? output->GetLineText(output->GetCount() - 1) : QString(); };
    auto select = [list](int row) {
        list->clearSelection();
        list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    select(0);
    // The first send adds the link on the controller, and a second send of the same row edits it;
    // row 0 stays selected.
    view->OnSendToController();
    ASSERT_TRUE(WaitFor([&] { return !view->OperationRunning(); }, 20000));
    EXPECT_TRUE(lastLine().endsWith("OK.Result = Add.")) << lastLine().toStdString();
    view->OnSendToController();
    ASSERT_TRUE(WaitFor([&] { return !view->OperationRunning(); }, 20000));
    EXPECT_TRUE(lastLine().endsWith("OK.Result = Edit.")) << lastLine().toStdString();
    EXPECT_EQ(list->GetSelectedRows(), (QVector<int>{0}));

    // Yes is queued for the confirmation. The link is then removed from the controller and the
    // list, and link 2 is left.
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    view->OnDeleteFromController();
    ASSERT_TRUE(WaitFor([&] { return !view->OperationRunning(); }, 20000));
    EXPECT_TRUE(lastLine().endsWith("OK.")) << lastLine().toStdString();
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemText(0, LC_LID), "2");

    // Snapshot of the controller requests so far, to show that the database-only delete sends
    // none.
    const int writes = CountRequests(sim, CMD_WRITE_LINK);
    const int deletes = CountRequests(sim, CMD_DELETE_LINK);
    select(0);
    // Clears older box records, so exactly the one warning box of this delete is counted.
    platform::TakeShownMessageBoxes();
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    view->OnDeleteLinks();
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "This way you can not delete information from the controller,are you sure to delete?");
    EXPECT_EQ(list->GetItemCount(), 0);
    {
        db::Recordset rs;
        // No link of the node is left in LinkTab.
        ASSERT_TRUE(rs.Open(QStringLiteral("SELECT count(*) FROM LinkTab WHERE NodeId=?"), {node}));
        EXPECT_EQ(rs.GetInt(0), 0);
    }
    // Gives queued events a chance to run before the request counts are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(CountRequests(sim, CMD_WRITE_LINK), writes);
    EXPECT_EQ(CountRequests(sim, CMD_DELETE_LINK), deletes);

    QPointer<CMainFrame> frame = g_mainFrame;
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(WaitFor([&] { return frame.isNull(); }, 5000));
    EXPECT_EQ(theApp.ExitInstance(), 0);
    // The simulator is stopped only after the application has exited.
    sim.Stop();
}

} // namespace
