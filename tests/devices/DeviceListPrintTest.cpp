/*
 * Checks the device-list print helpers: the title built from the tree path, the group column
 * heading by level, the split of rows into pages of 34, and the page drawing, which returns where
 * its footer ends. The last test fills a real list from the fixture's installation and reads one
 * row back through ReadRow, which cuts cell texts for printing and shows the group column as group
 * names.
 */
#include "DevicesFixture.h"

#include "devices/DeviceListPrint.h"

#include <QImage>
#include <QPainter>

namespace {

TEST(DeviceListPrint, TitleFromTheTreePath)
{
    // Tree texts run from the selected item up to the root. The title reverses them and leaves the
    // gear level out, so a gear path gives its controller's title.
    const QStringList gear{"Lamp#A3", "Hall#M2", "Main#B0", "Devices"};
    const QStringList master{"Hall#M2", "Main#B0", "Devices"};
    EXPECT_EQ(devprint::Title(gear), "Devices\\Main#B0\\Hall#M2\\");
    EXPECT_EQ(devprint::Title(master), "Devices\\Main#B0\\Hall#M2\\");
    EXPECT_EQ(devprint::Title({"Main#B0", "Devices"}), "Devices\\Main#B0\\");
    EXPECT_EQ(devprint::Title({"Devices"}), "Devices\\");
}

TEST(DeviceListPrint, HeadingsAndPages)
{
    EXPECT_EQ(devprint::GroupColumnHeading(3), "Join Group");
    EXPECT_EQ(devprint::GroupColumnHeading(2), "Join Group");
    EXPECT_EQ(devprint::GroupColumnHeading(1), "Slave Total");
    EXPECT_EQ(devprint::GroupColumnHeading(0), "Controller Total");

    // Pages hold 34 rows: page 3 of 200 starts at (3-1)*34 = 68 and ends at 68+33 = 101, and a
    // page past the last row is empty.
    EXPECT_EQ(devprint::RowsOfPage(1, 34).size(), 34);
    EXPECT_EQ(devprint::RowsOfPage(2, 34).size(), 0);
    ASSERT_EQ(devprint::RowsOfPage(2, 35).size(), 1);
    EXPECT_EQ(devprint::RowsOfPage(2, 35).front(), 34);
    const QVector<int> third = devprint::RowsOfPage(3, 200);
    ASSERT_EQ(third.size(), 34);
    EXPECT_EQ(third.front(), 68);
    EXPECT_EQ(third.back(), 101);
}

TEST(DeviceListPrint, FooterStandsBelowTheLastRow)
{
    QImage image(1200, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    devprint::PageLayout layout;
    layout.unitsPerMmX = 4;
    layout.unitsPerMmY = 4;
    layout.preview = true;
    QVector<devprint::PrintedRow> rows(34);
    // DrawPage returns the lowest coordinate it drew to; at 4 units per mm a full page ends near
    // 4*(20+170+5) = 780.
    const int full = devprint::DrawPage(painter, layout, "T", "Join Group", rows, "2026-01-02", "1/1");
    rows.resize(1);
    const int one = devprint::DrawPage(painter, layout, "T", "Join Group", rows, "2026-01-02", "1/2");
    // Header 15..20 mm, rows of 5 mm, then the 5 mm footer box.
    EXPECT_NEAR(full, 4 * (20 + 34 * 5 + 5), 2);
    EXPECT_NEAR(one, 4 * (20 + 5 + 5), 2);
}

TEST_F(DevicesTest, PrintedCellsAreCutAndGroupsReadAgain)
{
    StandardInstallation();
    ASSERT_TRUE(g_connection.Execute(QStringLiteral("UPDATE MachineTab SET CtrlLocation=? WHERE CtrId='B0M1A3'"),
                                     {QString(120, QLatin1Char('x'))}));
    view->FillDeviceTree();
    MakeList();
    Select("Lobby#M1");
    list->RefreshList(false);
    list->listCtrl->SetItemText(0, 0, "B0M1A3");
    const devprint::PrintedRow row = devprint::ReadRow(list->listCtrl, 0, 2);
    EXPECT_EQ(row[0], "B0M1A3");
    EXPECT_EQ(row[4], "G0\\G3\\G15");  // before the group column worker ran
    // The 120-character location is cut to 99 characters for the printed cell.
    EXPECT_EQ(row[6].size(), 99);
    list->listCtrl->SetItemText(0, 0, "B10M11A12X");
    EXPECT_EQ(devprint::ReadRow(list->listCtrl, 0, 1)[0], "B10M11A12");
}

} // namespace
