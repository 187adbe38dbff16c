// The device list's commands without a link: the row IDs as the commands read them, the enable
// states of the menu by the tree selection, and the double click.
#include "DevicesFixture.h"

#include "devices/DeviceListCommands.h"
#include "devices/DeviceShell.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "platform/Language.h"
#include "link/model/DeviceModel.h"
#include "support/FakeDeviceShell.h"
#include "support/FakeLink.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <QElapsedTimer>

#include <functional>
#include <map>

namespace {

// Spins the UI event loop in 5 ms slices until done() holds or ms milliseconds pass. Once the time
// runs out, done() is asked once more, so a condition met during the last slice still counts as
// success.
bool PumpUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return done();
        platform::ProcessUiEvents(5);
    }
    return true;
}

// Each row ID as ParseRowTarget reads it. B alone gives the bus level with the controller marker,
// B..M.. the master level and B..M..A.. the slave level. An empty ID and the root's text both fall
// back to all buses, all masters and the all level.
TEST(DeviceListCommands, RowIdsAsTheCommandsReadThem)
{
    struct Case {
        const char* id;
        DeviceTarget target;
    };
    const Case cases[] = {
        {"B3", {3, DEVICE_BUS_CONTROLLER, SLAVE_NONE, DEVICE_LEVEL_BUS}},
        {"B0M7", {0, 7, SLAVE_NONE, DEVICE_LEVEL_MASTER}},
        {"B2M1A63", {2, 1, 63, DEVICE_LEVEL_SLAVE}},
        {"B12MxA", {12, 0, 0, DEVICE_LEVEL_SLAVE}},  // no digits give 0
        {"", {TARGET_ALL_BUSES, DEVICE_ALL_MASTERS, SLAVE_NONE, DEVICE_LEVEL_ALL}},
        {"Devices", {TARGET_ALL_BUSES, DEVICE_ALL_MASTERS, SLAVE_NONE, DEVICE_LEVEL_ALL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const DeviceTarget t = devlist::ParseRowTarget(QString::fromLatin1(c.id));
        EXPECT_EQ(int(t.bus), int(c.target.bus));
        EXPECT_EQ(int(t.master), int(c.target.master));
        EXPECT_EQ(int(t.slave), int(c.target.slave));
        EXPECT_EQ(int(t.level), int(c.target.level));
    }
}

// The answer texts built from raw reply bytes. Here 0x0F lists four controller states, and
// JoinGroupText names one group per set bit, so 0x8001 gives G0 and G15 with a trailing space.
TEST(DeviceListCommands, AnswerTexts)
{
    EXPECT_EQ(devlist::ControllerStatusText(0x00), "Status = Idle");
    EXPECT_EQ(devlist::ControllerStatusText(0x0F), "Status = Busy/Debug mode/Scan slave/Lock.");
    EXPECT_EQ(devlist::JoinGroupText(0x8001), "Join group : G0 G15 ");
    // With 6 as the second argument each status bit is spelled out. 0x5F reads YES for lamp
    // failure, lamp on and limit errors and NO for the other four questions.
    EXPECT_EQ(devlist::GearStatusText(0x5F, 6),
              "Ballast OK?=NO./Lamp failure?=YES./Lamp On?=YES./Limit errors?=YES./Fade ready?=NO./Reset?=NO."
              "/Power failure?=NO.");
    // With 0xE0, which the tree test draws as a push-button panel, no bits are spelled out and the
    // text is a plain OK even though 0x03 is passed.
    EXPECT_EQ(devlist::GearStatusText(0x03, 0xE0), "Status = OK.");
    // The failure bits stay; the offline bit goes; other bits never reach the model.
    EXPECT_EQ(devlist::GearStatusAfterAnswer(0x42, 0x80), 0x02);
    EXPECT_EQ(devlist::GearStatusAfterAnswer(0x01, 0x02), 0x03);
    // A leading 'Y' byte, then three bytes per sequence read as space, available and state; here 0
    // prints OFF and 7 prints ON. A length of 3 holds no complete group after the leading byte, so
    // the text is empty.
    const std::uint8_t seq[] = {'Y', 4, 2, 0, 9, 9, 7};
    EXPECT_EQ(devlist::SequenceText(seq, 7), "Sequence 1 Space 4,Available 2,Status = OFF; Sequence 2 Space 9,Available 9,State = ON; ");
    EXPECT_EQ(devlist::SequenceText(seq, 3), "");
}

// The translator is on only while the texts are built and is switched off before any check. The
// last line therefore proves the English clock text returns, and later tests run untranslated.
TEST(DeviceListCommands, ChineseTwinsOfTheLogTexts)
{
    ASSERT_TRUE(platform::SetChineseTranslator(true));
    // PlanRow yields an optional plan; an empty one leaves reset blank, so the check below fails
    // instead of the dereference crashing here.
    const auto plan = devlist::PlanRow(devlist::Command::ResetDevice, {1, 2}, BusTarget(0), 100, QDateTime());
    const std::uint8_t clock[] = {5, 1, 2, 3, 4, 5, 0};
    const QString reset = plan ? plan->logText : QString();
    // The year printed is 2005, although 2026 is passed in.
    const QString time = devlist::ClockText(clock, 2026);
    const QString gear = devlist::GearStatusText(0x5F, 6);
    const QString controller = devlist::ControllerStatusText(0x0F);
    platform::SetChineseTranslator(false);
    EXPECT_EQ(gear, QString::fromUtf8("镇流器正常?=否./灯故障?=是./灯亮?=是./限值错误?=是./渐变完成?=否./复位?=否./电源故障?=否."));
    EXPECT_EQ(controller, QString::fromUtf8("状态 = 忙/调试模式/扫描从机/锁定."));
    EXPECT_EQ(reset, QString::fromUtf8(">复位 ... "));
    EXPECT_EQ(time, QString::fromUtf8("时间=2005/01/02 03:04:05 星期日"));
    EXPECT_EQ(devlist::ClockText(clock, 2026), "Time=2005/01/02 03:04:05 Sunday");
}

// For each tree selection the list's context menu is built and the enabled actions are collected
// by object name, in menu order. The root enables nine commands, a bus seven, and a controller or
// a gear the same three.
TEST_F(DevicesTest, MenuStatesFollowTheSelectionAndTheRowsLevel)
{
    StandardInstallation();
    view->FillDeviceTree();
    MakeList();
    struct Case {
        const char* item;  // "" the root
        std::vector<const char*> enabled;
    };
    const Case cases[] = {
        {"", {"32960", "32796", "32795", "32970", "33144", "32961", "32969", "32956", "32957"}},
        {"Main#B0", {"32960", "32796", "32970", "33143", "32969", "32956", "32957"}},
        {"Lobby#M1", {"32960", "32796", "33148"}},
        {"Lamp#A3", {"32960", "32796", "33148"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // An empty item stands for the root, whose text comes from the view.
        Select(*c.item ? QString::fromLatin1(c.item) : view->rootText);
        // The list is refilled for the new selection before the menu is built, since the enable
        // states follow the level of the rows shown.
        list->RefreshList(true);
        std::unique_ptr<QMenu> menu(list->BuildContextMenu());
        QStringList on;
        // Only actions named command<id> count; mid(7) cuts the seven letters of "command" to
        // leave the ID that is compared.
        for (QAction* a : menu->findChildren<QAction*>(QRegularExpression("^command")))
            if (a->isEnabled())
                on << a->objectName().mid(7);
        QStringList expected;
        for (const char* id : c.enabled)
            expected << QString::fromLatin1(id);
        EXPECT_EQ(on, expected);
    }
}

// A double click on row 1, the B3 bus row, sends one read-status request. When that request times
// out, the row's status cell shows Failure, the bus is marked offline and nothing is resent.
TEST_F(DevicesTest, DoubleClickChecksTheStatusOfTheSelectedRows)
{
    StandardInstallation();
    view->FillDeviceTree();
    MakeList();
    testlink::FakeLink link;
    // The list is rebuilt after the fake link exists so that the new list registers with it; the
    // first list was made before the link.
    list.reset();
    MakeList();  // registered with the fake link
    list->RefreshList(true);
    ASSERT_EQ(Cell(1, 0), "B3");
    list->show();
    const QRect cell = list->listCtrl->visualRect(list->listCtrl->model()->index(1, 0));
    // The single click selects the row first, so the double click acts on a selection that holds
    // it.
    QTest::mouseClick(list->listCtrl->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->listCtrl->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(PumpUntil([&] { return link.Sent().size() == 1; }, 20000));
    const auto sent = link.Sent();
    EXPECT_EQ(sent[0].command, 0x27);
    EXPECT_EQ(sent[0].destination & 0xFFFF, 0x037Eu);
    EXPECT_EQ(sent[0].purpose, PURPOSE_DEVICE_LIST);
    EXPECT_EQ(sent[0].log, "B3>Read status... ");
    // The bus status is cleared before the time-out, so the Failure and offline state checked
    // below can come only from the expiry.
    g_deviceModel.buses[3].status.store(0);
    EXPECT_EQ(link.Expire(), 1);
    ASSERT_TRUE(PumpUntil([&] { return !list->commandWorker.IsActive(); }, 20000));
    EXPECT_EQ(Cell(1, 4), "Failure");
    EXPECT_TRUE(g_deviceModel.buses[3].IsOffline());
    EXPECT_EQ(link.Sent().size(), 1u);
}

// The menu by a right-click acts on every selected row: the anchor row joins the selection
// and takes none of the others away.
TEST_F(DevicesTest, TheMenuCommandReachesEverySelectedRow)
{
    // Bus 0 with an address and four controllers, M1 to M4, gives four list rows once Main#B0 is
    // selected.
    Add({0, 0, 0, 1, QStringLiteral("Main"), QStringLiteral("A0"), QStringLiteral("10.0.0.5")});
    for (int m = 1; m <= 4; ++m)
        Add({0, m, 0, 2, QStringLiteral("Room %1").arg(m), QStringLiteral("B1")});
    view->FillDeviceTree();
    testlink::FakeLink link;
    // Sets the reply the fake link uses for read-version commands.
    link.Answer(CMD_READ_VERSION, {'Y', 7});
    MakeList();
    Select(QStringLiteral("Main#B0"));
    list->RefreshList(true);
    ASSERT_EQ(list->listCtrl->GetItemCount(), 4);
    list->show();
    QWidget* viewport = list->listCtrl->viewport();
    const auto rowCentre = [&](int row) { return list->listCtrl->visualRect(list->listCtrl->model()->index(row, 0)).center(); };
    // A point 40 pixels below the fourth row's bottom lies on no row; it serves the case where the
    // right-click must hit empty space.
    const QPoint belowTheRows(rowCentre(0).x(), list->listCtrl->visualRect(list->listCtrl->model()->index(3, 0)).bottom() + 40);

    struct Case {
        const char* what;
        bool selectAll;
        bool mouse;
        QPoint at;
        std::vector<std::uint32_t> destinations;
    };
    const Case cases[] = {
        {"Ctrl+A, right-click on a row", true, true, rowCentre(2), {0x0001, 0x0002, 0x0003, 0x0004}},
        {"Ctrl+A, the menu key", true, false, rowCentre(2), {0x0001, 0x0002, 0x0003, 0x0004}},
        {"nothing selected, right-click below the rows", false, true, belowTheRows, {0x0001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link.ClearSent();
        // The selection and the current index are both cleared, so each case starts with no row
        // chosen and the keyboard menu finds no current row.
        list->listCtrl->clearSelection();
        list->listCtrl->selectionModel()->clearCurrentIndex();
        if (c.selectAll)
            QTest::keyClick(list->listCtrl, Qt::Key_A, Qt::ControlModifier);
        bool triggered = false;
        // The context menu runs its own event loop, so this zero timer fires inside it. It finds
        // the open popup, closes it and triggers command32796 as a user would. A failed ASSERT
        // returns from the lambda only, which leaves triggered false for the check after.
        QTimer::singleShot(0, [&triggered] {
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_NE(popup, nullptr);
            auto* read = popup->findChild<QAction*>(QStringLiteral("command32796"));
            ASSERT_NE(read, nullptr);
            popup->close();
            read->trigger();
            triggered = true;
        });
        if (c.mouse) {
            QTest::mousePress(viewport, Qt::RightButton, {}, c.at);
            QTest::mouseRelease(viewport, Qt::RightButton, {}, c.at);
            // Press and release alone do not open the menu, so the context-menu event is sent by
            // hand with the local and the global position.
            QContextMenuEvent menu(QContextMenuEvent::Mouse, c.at, viewport->mapToGlobal(c.at));
            QApplication::sendEvent(viewport, &menu);
        } else {
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(5, 5), list->listCtrl->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(list->listCtrl, &menu);
        }
        ASSERT_TRUE(triggered);
        ASSERT_TRUE(PumpUntil([&] { return !list->commandWorker.IsActive(); }, 20000));
        std::vector<std::uint32_t> destinations;
        // Only read-version requests are counted, each destination masked to its low 16 bits as
        // the expected values are written.
        for (const auto& r : link.Sent())
            if (r.command == CMD_READ_VERSION)
                destinations.push_back(r.destination & 0xFFFF);
        EXPECT_EQ(destinations, c.destinations);
        // The selection left after the command must hold exactly as many rows as the command
        // reached.
        EXPECT_EQ(list->listCtrl->GetSelectedRows().size(), int(c.destinations.size()));
    }
}

// Two controller rows are checked in turn. The first times out, then its late answer arrives while
// the second waits. The list must hand that answer back to the link instead of taking it as the
// second row's reply.
TEST_F(DevicesTest, ALateStatusAnswerIsHandedBackAndTheNextRowEndsWithItsOwn)
{
    StandardInstallation();
    view->FillDeviceTree();
    testlink::FakeLink link;
    MakeList();
    QStringList appended;
    testshell::FakeDeviceShell shell;
    shell.logOutput = [&appended](int, int, int, const QString& text) { appended << text; };
    Select(QStringLiteral("Main#B0"));
    list->RefreshList(true);
    const int lobby = list->FindRowById(QStringLiteral("B0M1"));
    const int hall = list->FindRowById(QStringLiteral("B0M2"));
    ASSERT_GE(lobby, 0);
    ASSERT_GE(hall, 0);
    list->listCtrl->clearSelection();
    list->listCtrl->selectRow(lobby);
    list->listCtrl->selectionModel()->select(list->listCtrl->model()->index(hall, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->OnCheckStatus();
    ASSERT_TRUE(PumpUntil([&] { return link.Sent().size() == 1; }, 20000));
    const std::uint32_t first = link.Sent()[0].destination & 0xFFFF;
    // The worker may send to either row first, so the second destination is whichever of 0x0001
    // and 0x0002 was not sent first.
    const std::uint32_t second = first == 0x0001 ? 0x0002 : 0x0001;
    EXPECT_EQ(link.Expire(), 1);  // the first row's time-out
    ASSERT_TRUE(PumpUntil([&] { return link.Sent().size() == 2; }, 20000));
    EXPECT_EQ(link.Sent()[1].destination & 0xFFFF, second);
    // The first controller's answer, late, while the second row waits; then the second's own.
    EXPECT_TRUE(link.Deliver(PURPOSE_DEVICE_LIST, CMD_READ_STATUS, {'Y', 0}, first, 39));
    // The late answer must neither end the wait nor add a log line.
    EXPECT_TRUE(list->commandWorker.IsActive());
    EXPECT_TRUE(appended.isEmpty());
    EXPECT_TRUE(link.Deliver(PURPOSE_DEVICE_LIST, CMD_READ_STATUS, {'Y', 0}, second, 39));
    ASSERT_TRUE(PumpUntil([&] { return !list->commandWorker.IsActive(); }, 20000));
    // Only the late reply is handed back. The second row's own reply ends the worker and logs the
    // idle status once, with no request resent.
    EXPECT_EQ(link.HandedBack(), (std::vector<testlink::HandedBackReply>{{PURPOSE_DEVICE_LIST, CMD_READ_STATUS, first}}));
    EXPECT_EQ(appended, QStringList{QStringLiteral("OK.Status = Idle")});
    EXPECT_EQ(link.Sent().size(), 2u);
}

} // namespace
