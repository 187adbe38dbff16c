/*
 * Runs the device tree inside a real main frame. Selecting a bus item updates the pane's selection
 * and path and refills a separately made list view through the frame. That list view must also be
 * registered as the device-list print source, whose routine draws a preview page onto an image.
 * The test then shows the resource pane and checks that destroying the list view clears the
 * application's pointer to it.
 */
#include "DevicesFixture.h"

#include "app/MainFrameFixture.h"
#include "common/frame/CommandIds.h"
#include "devices/DeviceModelAccess.h"
#include "project/PropertiesWnd.h"

#include "common/print/PrintInfo.h"
#include "common/print/PrintRegistry.h"

#include <QImage>
#include <QMenu>
#include <QPainter>

void PrintDeviceListPage(PrintDc& dc, PrintInfo info);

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

    // The list is the device list's print source; its routine draws the preview page.
    std::optional<PrintSource> source = FindPrintSource(PRINT_VIEW_DEVICE_LIST);
    ASSERT_TRUE(source.has_value());
    EXPECT_EQ(source->listWindow, listView.listCtrl);
    QImage image(1170, 790, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PrintDc dc(&image, &painter);
        PrintInfo info;
        info.rowCount = 2;
        info.listWindow = source->listWindow;
        info.pageCount = 1;
        info.currentPage = 1;
        source->routine(dc, info);
    }
    // Every third pixel is sampled; more than 100 dark samples show the routine drew on the white
    // image.
    int dark = 0;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 100);

    pane->OnResource();
    EXPECT_TRUE(frame->propertiesWnd->IsPaneVisible());
    listView.OnDestroy();
    EXPECT_EQ(theApp.deviceListView, nullptr);
}

} // namespace
