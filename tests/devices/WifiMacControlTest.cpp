// The Wi-Fi address dialog: the add checks, the filter switch and the send worker's frames
// per bus, with the answers scripted per frame.
#include "app/DbTestSupport.h"
#include "common/AppSettings.h"
#include "common/controls/XListctrl.h"
#include "common/db/QueryHelpers.h"
#include "devices/DeviceWindowsOpen.h"
#include "support/FakeDeviceShell.h"
#include "devices/wifi/WifiMacControl.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "link/model/DeviceModel.h"
#include "platform/Dispatcher.h"
#include "platform/ModalDialogs.h"
#include "support/FakeLink.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <set>

using testlink::FakeLink;
using testlink::SentRequest;

namespace {

// The command timeout for every test. The send worker gives each frame half of it, so
// sent[0].timeoutMs is checked against T / 2, which is 30.
constexpr int T = 60;

class WifiMacTest : public dbtest::DbTest {
protected:
    // Message boxes are scripted so that refusals are collected as text rather than shown. Every
    // bus flag is cleared, so a bus takes part only when a test calls Bus.
    void SetUp() override
    {
        dbtest::DbTest::SetUp();
        platform::SetMessageBoxScripted(true);
        g_comTimeout = T;
        for (auto& bus : g_deviceModel.buses)
            bus.flags.store(0);
        // Keeps each line the device shell logs, so a test can count how many lines a send
        // produced.
        deviceShell_.logOutput = [this](int, int, int, const QString& line) { appended.push_back(line); };
        // The fake link's send hook. It passes the frame's bus and data bytes to the test's answer
        // script. Only when that script returns true does it post an accepting reply, so an empty
        // script or a false result leaves the bus silent for that frame.
        link_.onSend = [this](const SendRequest& r) {
            const CommandRecord* c = r.command;
            const std::vector<std::uint8_t> data(c->data, c->data + c->length);
            const int bus = c->bus;
            if (!answer || !answer(bus, data))
                return;
            // Posting the reply makes it arrive after the send call has returned. Its source puts
            // the bus in the high byte and 0x7E in the low byte, so bus 3 gives 0x037E, the same
            // value FilterAddress(3) gives in the logic test.
            platform::Post([this, bus] {
                link_.Deliver(PURPOSE_WIFI_MAC_FILTER, CMD_WIFI_MAC_FILTER, {'Y', 0, 0, 0}, (bus << 8) | 0x7E, 1);
            });
        };
    }
    // The bus flags live in the global model and outlive the fixture, so they are cleared again
    // here. Otherwise a later test would start with buses already present.
    void TearDown() override
    {
        for (auto& bus : g_deviceModel.buses)
            bus.flags.store(0);
        dbtest::DbTest::TearDown();
    }
    // Marks a bus present or not in the global model, and configured or not on the fake link. The
    // filter-off test shows that frames go out only when both hold.
    void Bus(int bus, bool present, bool configured)
    {
        g_deviceModel.buses[bus].flags.store(present ? FLAG_PRESENT : 0);
        link_.SetEntryConfigured(bus, configured);
    }
    // Polls the event loop every 5 ms until done holds or ms milliseconds pass. It does not fail
    // on timeout; callers assert afterwards.
    static void WaitUntil(const std::function<bool()>& done, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QTest::qWait(5);
    }
    // Writes a row straight into WifiMacTab, bypassing the add dialog and its checks. Exactly one
    // row must be written.
    void AddRow(const char* mac, bool on)
    {
        ASSERT_EQ(projectdb::ExecuteSql(QStringLiteral("INSERT INTO WifiMacTab (Enabel,WifiMac,Remark) VALUES (?,?,'')"),
                                        {db::Value(on ? 1 : 0), db::Value(mac)}),
                  1);
    }
    // The frames sent, per bus.
    std::vector<std::vector<std::uint8_t>> Frames(int bus)
    {
        // Picks this bus's frames out of the link's full send log and keeps them in send order.
        std::vector<std::vector<std::uint8_t>> out;
        for (const SentRequest& s : link_.Sent())
            if (s.bus == bus)
                out.push_back(s.data);
        return out;
    }
    // Starts the worker, then waits for it to stop sending. The assert fails the test if the
    // ten-second wait runs out first.
    void Send(CWifiMacControl& d)
    {
        d.OnSend();
        WaitUntil([&] { return !d.Sending(); });
        ASSERT_FALSE(d.Sending());
    }

    FakeLink link_;
    // The per-frame answer script: given a bus and a frame, true makes that bus accept it. When
    // null, no bus answers anything.
    std::function<bool(int bus, const std::vector<std::uint8_t>& data)> answer;
    std::vector<QString> appended;
    testshell::FakeDeviceShell deviceShell_;
};

const std::vector<std::uint8_t> OFF = {0xFE, 0, 0, 0, 0, 0, 0};
const std::vector<std::uint8_t> ON = {0xFF, 0, 0, 0, 0, 0, 0};
const std::vector<std::uint8_t> CLEAR = {0, 0, 0, 0, 0, 0, 0};
const std::vector<std::uint8_t> ADDR = {1, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};

} // namespace

// The dialog is registered as open so that a successful add through CAddWifiMac shows up in its
// list.
TEST_F(WifiMacTest, AddChecksAndTwoSpellingsOfOneAddress)
{
    CWifiMacControl dialog;
    dialog.show();
    DeviceWindowsOpen().wifiMacDialog = &dialog;
    CAddWifiMac add(&dialog);
    // Sets the text, presses Add and returns the last message box text. An empty result means the
    // add was accepted without a message.
    auto tryAdd = [&](const QString& mac) {
        add.macEdit->setText(mac);
        add.OnAdd();
        const auto boxes = dbtest::TakeBoxTexts();
        return boxes.empty() ? QString() : boxes.back();
    };
    // Sixteen characters, eighteen characters and a non-hexadecimal digit all get the same
    // refusal.
    EXPECT_EQ(tryAdd(QStringLiteral("12-34-56-78-9A-B")), QStringLiteral("MAC input errors"));
    EXPECT_EQ(tryAdd(QStringLiteral("12-34-56-78-9A-BCD")), QStringLiteral("MAC input errors"));
    EXPECT_EQ(tryAdd(QStringLiteral("12-34-56-78-9A-BX")), QStringLiteral("MAC input errors"));
    EXPECT_EQ(tryAdd(QStringLiteral("12-34-56-78-9A-BC")), QString());
    // The same text a second time is refused as a duplicate.
    EXPECT_EQ(tryAdd(QStringLiteral("12-34-56-78-9A-BC")), QStringLiteral("The MAC already exists!"));
    // The colon spelling of the same address is not caught as a duplicate and becomes a second
    // row.
    EXPECT_EQ(tryAdd(QStringLiteral("12:34:56:78:9A:BC")), QString());
    ASSERT_EQ(dialog.list->GetItemCount(), 2);
    // A new row starts enabled, both in its cell text and in its check box.
    EXPECT_EQ(dialog.list->GetItemText(1, CWifiMacControl::COL_ENABLE), QStringLiteral("1"));
    EXPECT_EQ(dialog.list->GetCheckbox(1, CWifiMacControl::COL_ENABLE), 1);
    // Adds 30 more addresses, 02 to 1F, which brings the list to 32 rows.
    for (int i = 2; i < 32; ++i)
        EXPECT_EQ(tryAdd(QStringLiteral("00-00-00-00-00-%1").arg(i, 2, 16, QLatin1Char('0'))), QString());
    // A 33rd address is refused by the row limit even though its text is valid.
    EXPECT_EQ(tryAdd(QStringLiteral("00-00-00-00-01-00")), QStringLiteral("Set the number has reached the maximum limit."));
    EXPECT_EQ(Count(QStringLiteral("WifiMacTab")), 32);
    EXPECT_EQ(add.addButton->text(), QStringLiteral("添加"));
    EXPECT_EQ(add.cancelButton->text(), QStringLiteral("取消"));

    // Both spellings go out as the same six bytes.
    Bus(0, true, true);
    // Every bus answers every frame.
    answer = [](int, const std::vector<std::uint8_t>&) { return true; };
    Send(dialog);
    const auto frames = Frames(0);
    // The filter frame and the clear frame, then one address frame per row: 2 + 32 = 34.
    ASSERT_EQ(frames.size(), 2u + 32u);
    // Rows 0 and 1, the dash and colon spellings, both go out as ADDR.
    EXPECT_EQ(frames[2], ADDR);
    EXPECT_EQ(frames[3], ADDR);
    // Unregisters the dialog before it is destroyed at the end of this scope.
    DeviceWindowsOpen().wifiMacDialog = nullptr;
}

TEST_F(WifiMacTest, FilterOffStillSendsTheEnabledRowsToPresentConfiguredBuses)
{
    AddRow("12-34-56-78-9A-BC", true);
    // The second row starts disabled.
    AddRow("AA-BB-CC-DD-EE-FF", false);
    Bus(0, true, true);
    Bus(1, true, false);   // not configured
    Bus(2, false, true);   // not present
    Bus(3, true, true);
    answer = [](int, const std::vector<std::uint8_t>&) { return true; };
    CWifiMacControl dialog;
    dialog.show();
    // The stored filter setting is 0, so the box starts unchecked and the list is disabled.
    EXPECT_FALSE(dialog.filterCheck->isChecked());
    EXPECT_FALSE(dialog.list->isEnabled());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT WIfiMacFilteEn FROM SoftwazeTab WHERE SoftwazeUse='Ovelta'")), QStringLiteral("0"));
    // Enables the second row in the list only. The database count of enabled rows becomes 2 once a
    // bus has been reached.
    dialog.list->SetCheckbox(1, CWifiMacControl::COL_ENABLE, 1);  // a change, stored once a bus is reached
    Send(dialog);
    // Only buses 0 and 3 are both present and configured. Each gets the filter-off frame, the
    // clear frame and then both rows, including AA-BB-CC-DD-EE-FF, which was just enabled.
    for (int bus : {0, 3}) {
        const auto frames = Frames(bus);
        ASSERT_EQ(frames.size(), 4u) << bus;
        EXPECT_EQ(frames[0], OFF);
        EXPECT_EQ(frames[1], CLEAR);
        EXPECT_EQ(frames[2], ADDR);
        EXPECT_EQ(frames[3], (std::vector<std::uint8_t>{1, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}));
    }
    EXPECT_TRUE(Frames(1).empty());
    EXPECT_TRUE(Frames(2).empty());
    const auto sent = link_.Sent();
    // The destination for bus 0 is bus 0 in the high byte followed by 0x7E.
    EXPECT_EQ(sent[0].destination, 0x007Eu);
    EXPECT_EQ(sent[0].timeoutMs, T / 2);
    EXPECT_EQ(sent[0].purpose, PURPOSE_WIFI_MAC_FILTER);
    EXPECT_EQ(sent[0].requestKind, CMD_WIFI_MAC_FILTER);
    EXPECT_EQ(sent[0].log, "B0 >Set mac filter...");
    EXPECT_EQ(sent[1].log, "B0 >Clear mac ...");
    EXPECT_EQ(sent[2].log, "B0 >Set mac: 12-34-56-78-9A-BC ...");
    // One line is logged for each answered frame: four frames on each of two buses make 8.
    EXPECT_EQ(appended.size(), 8u);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM WifiMacTab WHERE Enabel=1")), QStringLiteral("2"));
    // The Send button is enabled again once the worker ends.
    EXPECT_TRUE(dialog.sendButton->isEnabled());

    // Switched on: stored at once, the first frame says so.
    dialog.filterCheck->click();
    // Clicking the box stores 1 at once, before any send.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT WIfiMacFilteEn FROM SoftwazeTab WHERE SoftwazeUse='Ovelta'")), QStringLiteral("1"));
    link_.ClearSent();
    Send(dialog);
    EXPECT_EQ(Frames(0).at(0), ON);
    // A newly opened dialog reads the stored setting and starts checked, and the global filter
    // flag is 1 as well.
    CWifiMacControl again;
    again.show();
    EXPECT_TRUE(again.filterCheck->isChecked());
    EXPECT_EQ(g_wifiMacFilterOn.load(), 1);
}

TEST_F(WifiMacTest, SilentBusesAndChangesKeptWhenNoBusIsReached)
{
    AddRow("12-34-56-78-9A-BC", true);
    Bus(0, true, true);
    Bus(1, true, true);
    CWifiMacControl dialog;
    dialog.show();
    // Unchecks the only row. The change is held back until some bus is reached.
    dialog.list->SetCheckbox(0, CWifiMacControl::COL_ENABLE, 0);
    // Bus 0 silent after the filter frame, bus 1 after the clear frame.
    answer = [](int bus, const std::vector<std::uint8_t>& d) { return bus == 1 && d[0] != 0x00; };
    // Bus 0 answers nothing and stops after OFF. Bus 1 refuses the clear frame (first byte 0) and
    // stops after it. Answering only the filter frame does not store the change, so Enabel stays
    // 1.
    Send(dialog);
    EXPECT_EQ(Frames(0), (std::vector<std::vector<std::uint8_t>>{OFF}));
    EXPECT_EQ(Frames(1), (std::vector<std::vector<std::uint8_t>>{OFF, CLEAR}));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Enabel FROM WifiMacTab")), QStringLiteral("1"));
    // The COL_STA cell still shows the stored value 1.
    EXPECT_EQ(dialog.list->GetItemText(0, CWifiMacControl::COL_STA), QStringLiteral("1"));

    // A reply from another device does not count: the bus stays unreached.
    link_.ClearSent();
    appended.clear();
    answer = nullptr;
    // Each frame now gets an accepting reply whose source has the right bus but 0x01 in the low
    // byte. It fails the address check, so each bus stops after its first frame.
    link_.onSend = [this](const SendRequest& r) {
        const int bus = r.command->bus;
        platform::Post([this, bus] {
            link_.Deliver(PURPOSE_WIFI_MAC_FILTER, CMD_WIFI_MAC_FILTER, {'Y', 0, 0, 0}, (bus << 8) | 0x01, 1);
        });
    };
    Send(dialog);
    EXPECT_EQ(Frames(0).size(), 1u);
    EXPECT_EQ(Frames(1).size(), 1u);
    // No reply is accepted here, so no line is logged.
    EXPECT_TRUE(appended.empty());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Enabel FROM WifiMacTab")), QStringLiteral("1"));

    // Reached: the change is stored and no address follows for the unchecked row.
    link_.ClearSent();
    // Removes the hook and scripts a per-command answer for the filter command instead.
    link_.onSend = nullptr;
    link_.Answer(CMD_WIFI_MAC_FILTER, {'Y', 0, 0, 0});
    Send(dialog);
    // Bus 0 gets OFF and CLEAR but no address frame, because the only row is now disabled.
    EXPECT_EQ(Frames(0), (std::vector<std::vector<std::uint8_t>>{OFF, CLEAR}));
    // Now that a bus was reached, the row is stored as 0 and COL_STA shows 0.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Enabel FROM WifiMacTab")), QStringLiteral("0"));
    EXPECT_EQ(dialog.list->GetItemText(0, CWifiMacControl::COL_STA), QStringLiteral("0"));
}

// Opened from its command, in either language, the list's "Enable" heading shows its text and
// its check box, a whole address stands in the address column and every column is in view.
TEST_F(WifiMacTest, EnableHeadingShowsItsTextAndCheckBoxAndAddressesAreWhole)
{
    AddRow("12-34-56-78-9A-BC", true);
    for (int chinese : {0, 1}) {
        SCOPED_TRACE(chinese);
        // A global language switch, reset to 0 after the loop.
        g_chineseUi = chinese;
        bool seen = false;
        // Runs when RunWifiMacDialog opens the dialog. It inspects the dialog, then rejects it so
        // the modal run returns.
        platform::QueueDialogAnswer<CWifiMacControl>([&](CWifiMacControl& d) {
            seen = true;
            QHeaderView* header = d.list->horizontalHeader();
            const int left = header->sectionViewportPosition(CWifiMacControl::COL_ENABLE);
            const int width = header->sectionSize(CWifiMacControl::COL_ENABLE);
            const QImage image = header->viewport()->grab().toImage();
            // The heading's background is sampled 3 pixels from the right edge of the Enable
            // section, at mid-height.
            const QColor ground = image.pixelColor(left + width - 3, header->height() / 2);
            int white = 0, marked = 0, written = 0;
            // The box side is 13 pixels, or 4 less than the header height when the header is
            // shorter.
            const int side = std::min(13, header->height() - 4);
            for (int y = 0; y < image.height(); ++y)
                for (int x = left; x < left + width; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // The first 4 + side columns of the section count as the box. In the box,
                    // white pixels are its face and dark pixels (lightness under 80) the tick.
                    // Outside it, pixels differing from the background by more than 40 in
                    // lightness count as text.
                    const bool inBox = x < left + 4 + side;
                    if (inBox && c == QColor(Qt::white))
                        ++white;
                    else if (inBox && c.lightness() < 80)
                        ++marked;  // the tick: the one row is checked
                    else if (!inBox && std::abs(c.lightness() - ground.lightness()) > 40)
                        ++written;
                }
            EXPECT_GT(white, side * 2);
            EXPECT_GT(marked, 4);
            EXPECT_GT(written, 10) << "the heading's text";

            const QString mac = d.list->GetItemText(0, CWifiMacControl::COL_MAC);
            // The address must fit its column without being cut off.
            EXPECT_LE(d.list->fontMetrics().horizontalAdvance(mac), d.list->columnWidth(CWifiMacControl::COL_MAC));
            const int remarkRight = header->sectionViewportPosition(CWifiMacControl::COL_REMARK) +
                                    header->sectionSize(CWifiMacControl::COL_REMARK);
            // The right edge of the last column lies inside the viewport, so no column needs
            // scrolling to be seen.
            EXPECT_LE(remarkRight, d.list->viewport()->width());
            d.reject();
        });
        RunWifiMacDialog(nullptr);
        EXPECT_TRUE(seen);
    }
    g_chineseUi = 0;
}
