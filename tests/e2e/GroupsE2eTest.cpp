// DALI groups as a new user meets them on the demo installation: two lamps of controller 0-0
// moved into group 2 on the "Group" page of "Setting Resource...", the group's output on a
// node, "Show Group" listing the two lamps in "Group Devices", Check reading them, and
// "Control..." opening one lamp's control panel.
#include "app/LightingApp.h"
#include "app/commands/TestSeam.h"
#include "app/mainframe/MainFrame.h"
#include "app/output/OutputWnd.h"
#include "common/controls/PropertySheet.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "common/output/XListBox.h"
#include "dali/AddGroupDlg.h"
#include "dali/DaliGroupShow.h"
#include "devices/ClassView.h"
#include "link/Link.h"
#include "link/model/DeviceModel.h"
#include "platform/MessageBox.h"
#include "project/AddResouce.h"
#include "project/FromViewList.h"
#include "project/PorjectView.h"
#include "project/ProjectWindowsOpen.h"
#include "project/PropertiesWnd.h"
#include "support/FakeProjectShell.h"
#include "tools/devsim/Installation.h"

#include "PaneWalk.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace e2e;

// Fixture for the groups walk; it owns the add-resource dialog so the dialog can be destroyed in
// the cleanup hook.
class GroupsWalk : public PaneWalkFixture {
protected:
    void BeforeDemoCleanUp() override
    {
        // Destroys any CAddResouce still held, for example when an ASSERT left the test before its
        // own reset of the dialog.
        dialog_.reset();
    }

    // The test sends the reports itself, when it wants them.
    void StartDemo() { DemoFixture::StartDemo([](devsim::Scenario& s) { s.reports.clear(); }); }

    // Returns the texts of one column for every row, in row order, and an empty list when the
    // control has no rows. Tests compare whole columns with it, and indexOf on its result finds a
    // row or gives -1.
    static QStringList Column(const CXListctrl& list, int column)
    {
        QStringList texts;
        for (int row = 0; row < list.GetItemCount(); ++row)
            texts << list.GetItemText(row, column);
        return texts;
    }
    // Returns the groups value of the simulated gear with this short address on controller 0,0,0.
    // It stays 0 when no gear matches, and the last match wins if several do. The test reads bit 2
    // (1 << 2 = 0x0004) as group 2.
    std::uint16_t Groups(int gear)
    {
        std::uint16_t g = 0;
        // The lambda captures g by reference, so the value written inside the installation
        // callback is the one returned.
        simulator_->WithInstallation([&](devsim::Installation& inst) {
            for (const devsim::GearState& s : inst.FindController(0, 0, 0)->gear)
                if (s.shortAddress == gear)
                    g = s.groups;
        });
        return g;
    }
    // One gear moved with ">" as the user does: its row selected, the button clicked.
    static void MoveIn(CAddGroupDlg& page, const QString& id)
    {
        // Finds the gear's row by its id in the non-member list; indexOf gives -1 when it is
        // absent, and the assertion reports the id.
        const int row = Column(*page.nonMemberList, CAddGroupDlg::COL_ID).indexOf(id);
        ASSERT_GE(row, 0) << id.toStdString();
        // Sets both the view's selected row and the selection mark, as a click does, before
        // pressing ">".
        page.nonMemberList->selectRow(row);
        page.nonMemberList->SetSelectionMark(row);
        page.addButton->click();
        // The expected text names group 2, so this helper only fits a page for that group; it
        // waits up to 10 s for the OK line of this gear.
        ASSERT_TRUE(WaitFor([&] { return OutputHas(id + QStringLiteral(">Add to group 2 ... OK.")); }, 10000))
            << id.toStdString();
        // Waits until the page has finished the move, so the next MoveIn cannot click while a move
        // is still under way. A failed ASSERT here only returns from MoveIn, and the caller's list
        // checks then report.
        ASSERT_TRUE(WaitFor([&] { return !page.WaitingForMove(); }, 10000));
    }

    std::unique_ptr<CAddResouce> dialog_;
};

// The reports are cleared at start, the administrator logs in through the test variable, and the
// link socket must open within 10 s before the walk begins.
TEST_F(GroupsWalk, TwoLampsIntoGroupTwoShownCheckedAndControlled)
{
    StartDemo();
    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    ASSERT_NE(Pane(), nullptr);
    ASSERT_TRUE(WaitFor([] { return LinkSocket().IsOpen(); }, 10000));

    // "Setting Resource..." on DALI_GROUP2 of controller 0-0: its "Group" page.
    Select(QStringLiteral("Controller 0-0#M0"));
    ASSERT_GE(Anchor(5, QStringLiteral("DALI_GROUP2")), 0);
    bool ran = false;
    testshell::FakeProjectShell shell;
    // Stands in for running the property sheet. It returns 0 without touching anything when no
    // CAddGroupDlg page exists, and 1 after accepting. ran tells the test that the Group page was
    // actually driven.
    shell.runSheet = [&](CPropertySheet& sheet) {
        sheet.show();
        CAddGroupDlg* page = nullptr;
        int tab = -1;
        // If several pages are CAddGroupDlg, the last one is taken.
        for (int i = 0; i < sheet.PageCount(); ++i)
            if (auto* p = qobject_cast<CAddGroupDlg*>(sheet.Page(i))) {
                page = p;
                tab = i;
            }
        if (!page)
            return 0;
        ran = true;
        EXPECT_EQ(sheet.Tabs()->tabText(tab), QStringLiteral("Group"));
        sheet.Tabs()->setCurrentIndex(tab);
        // Lets the tab switch be processed before the page is checked for initialisation.
        QCoreApplication::processEvents();
        EXPECT_TRUE(page->Initialised());
        EXPECT_EQ(page->groupName, QStringLiteral("DALI_GROUP2"));
        // Before any move the group has no members, and all four gear of controller 0-0 are
        // offered.
        EXPECT_EQ(Column(*page->memberList, CAddGroupDlg::COL_ID), QStringList());
        EXPECT_EQ(Column(*page->nonMemberList, CAddGroupDlg::COL_ID),
                  QStringList({"B0M0A0", "B0M0A1", "B0M0A2", "B0M0A3"}));
        MoveIn(*page, QStringLiteral("B0M0A0"));
        MoveIn(*page, QStringLiteral("B0M0A1"));
        EXPECT_EQ(Column(*page->memberList, CAddGroupDlg::COL_ID), QStringList({"B0M0A0", "B0M0A1"}));
        EXPECT_EQ(Column(*page->nonMemberList, CAddGroupDlg::COL_ID), QStringList({"B0M0A2", "B0M0A3"}));
        sheet.accept();
        return 1;
    };
    // The sheet runs through the fake shell inside this call, so ran is already final when it
    // returns.
    g_mainFrame->propertiesWnd->OnSettingResource();
    ASSERT_TRUE(ran);
    EXPECT_TRUE(Pane()->openPages.AllNull());
    // The simulator state shows the moves: bit 2 is set for gear 0 and 1, and clear for gear 2,
    // which stayed out.
    EXPECT_EQ(Groups(0) & 0x0004, 0x0004);
    EXPECT_EQ(Groups(1) & 0x0004, 0x0004);
    EXPECT_EQ(Groups(2) & 0x0004, 0);

    // The group's output on a node of the project view.
    ASSERT_TRUE(g_connection.Execute(
        QStringLiteral("INSERT INTO ProjectNodeTab (NodeId,NodeName,NodeMainId) VALUES ('21','Group 2','0')")));
    theApp.OnProjectViewOpen();
    CPorjectView* view = ProjectWindowsOpen().projectView;
    ASSERT_NE(view, nullptr);
    view->SetNode(21);
    CFromViewList& outputs = *view->outputList;
    // The request names node 21 and is assigned before the dialog is constructed. The output list
    // check below shows the resource landing on that node.
    g_addResourceRequest = {QStringLiteral("21"), 338};
    dialog_ = std::make_unique<CAddResouce>();
    dialog_->show();
    ASSERT_TRUE(dialog_->isVisible());
    // The dialog's tree is filled after it is shown, so the test waits up to 5 s for its root
    // item.
    ASSERT_TRUE(WaitFor([&] { return dialog_->rootItem != nullptr; }, 5000));
    {
        const auto items = dialog_->tree->findItems(QStringLiteral("Controller 0-0#M0"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1);
        dialog_->tree->setCurrentItem(items.first());
        const int row = Column(*dialog_->list, 0).indexOf(QStringLiteral("B0M0R5"));
        ASSERT_GE(row, 0);
        dialog_->list->SetSelectionMark(row);
        dialog_->list->selectRow(row);
        // Select the resource, then add it, in the same order as the user's clicks.
        dialog_->OnResourceClick();
        dialog_->OnAddResource();
    }
    // The dialog is destroyed before the node's output list is read.
    dialog_.reset();
    ASSERT_EQ(Column(*outputs.list, COL_RES_ID), QStringList({"B0M0R5"}));

    // "Show Group" on it: the two lamps in "Group Devices" with their names and levels.
    outputs.list->selectRow(0);
    outputs.list->SetSelectionMark(0);
    outputs.RunCommand(33178);
    CDaliGroupShow* pane = g_mainFrame->daliGroupShow;
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isVisible());
    // Ids and names are there at once. The device type column is waited for, because it arrives
    // only after the lamps answer.
    ASSERT_EQ(Column(*pane->list, 0), QStringList({"B0M0A0R0", "B0M0A1R0"}));
    EXPECT_EQ(Column(*pane->list, 7), QStringList({"Light 0-0-0", "Light 0-0-1"}));
    EXPECT_TRUE(WaitFor([&] { return Column(*pane->list, 1) == QStringList({"LAMP", "LAMP"}); }, 10000))
        << Column(*pane->list, 1).join(',').toStdString();

    // Both selected and checked: the levels the lamps report land in the rows.
    pane->RunCommand(33156);
    EXPECT_EQ(pane->list->GetSelectedRows().size(), 2);
    // Both rows are selected first, so the check that follows reads both lamps. Each lamp must
    // report 254 within 20 s.
    pane->RunCommand(33124);
    EXPECT_TRUE(WaitFor([] {
        return OutputHas(QStringLiteral("B0M0A0R0>Read recource volue... OK.Resource Status=OK; Resource values = 254.")) &&
               OutputHas(QStringLiteral("B0M0A1R0>Read recource volue... OK.Resource Status=OK; Resource values = 254."));
    }, 20000));
    // The reported levels must reach column 18 of both rows.
    EXPECT_TRUE(WaitFor([&] { return Column(*pane->list, 18) == QStringList({"254", "254"}); }, 10000))
        << Column(*pane->list, 18).join(',').toStdString();

    // "Control..." on the first lamp opens its control panel.
    pane->list->SetSelectionMark(0);
    ASSERT_TRUE(pane->IsCommandEnabled(33152));
    pane->RunCommand(33152);
    // The model is indexed by bus, master, slave and resource in the order of the id B0M0A0R0.
    EXPECT_NE(g_deviceModel.buses[0].masters[0].slaves[0].resources[0].controlWindow, nullptr);
}

} // namespace
