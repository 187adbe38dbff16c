#include "DevicesFixture.h"

#include "app/MainFrameFixture.h"
#include "app/mainframe/CommandIds.h"
#include "devices/DeviceModelAccess.h"
#include "project/PropertiesWnd.h"

#include <QMenu>

namespace {

// In the main window: a selection change in the tree reaches the selection and the list
// through command 32790; Resource shows the resource pane.
TEST_F(DevicesTest, TreeSelectionInTheMainWindowRefillsTheList)
{
    StandardInstallation();
    FrameEnv env;
    CMainFrame* frame = env.MakeFrame();
    ASSERT_NE(frame, nullptr);
    CClassView* pane = frame->classView;
    ASSERT_NE(pane, nullptr);
    pane->FillDeviceTree();

    CDriverListView listView;
    listView.OnInitialUpdate();
    listView.RefreshList(false);
    EXPECT_EQ(listView.listCtrl->GetItemCount(), 2);

    const auto items = pane->tree->findItems("Main#B0", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(items.size(), 1);
    pane->tree->setCurrentItem(items.first());
    EXPECT_EQ(pane->selection, BusTarget(0));
    EXPECT_EQ(pane->selectedPath, "B0");
    EXPECT_EQ(listView.shownPath, "B0");
    EXPECT_EQ(listView.listCtrl->GetItemText(0, 0), "B0M1");

    pane->OnResource();
    EXPECT_TRUE(frame->propertiesWnd->IsPaneVisible());
    listView.OnDestroy();
    EXPECT_EQ(theApp.deviceListView, nullptr);
}

} // namespace
