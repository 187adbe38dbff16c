// The port dialog: the adapter list copy, the settings it saves, the port checks and the
// fields while the port is open.
#include "app/SettingsFixture.h"
#include "support/FakeMainFrameShell.h"
#include "common/controls/MyComboBox.h"
#include "devices/port/PortSettings.h"
#include "devices/port/SetUdpPort.h"
#include "platform/ProfileFile.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Adapter builds a NetAdapter with exactly one address, one mask and one gateway. Only the name
// "lo" gets a description that differs from the name, and the first test reads it back as
// DESCTIPTION0 = "lo (loopback)".
platform::NetAdapter Adapter(const std::string& name, std::vector<std::uint8_t> mac, std::uint32_t ip,
                             std::uint32_t mask, std::uint32_t gateway)
{
    platform::NetAdapter a;
    a.name = name;
    a.description = name == "lo" ? "lo (loopback)" : name;
    a.mac = std::move(mac);
    a.addresses = {ip};
    a.masks = {mask};
    a.gateway = gateway;
    return a;
}

const platform::NetAdapter LO = Adapter("lo", {0, 0, 0, 0, 0, 0}, 0x7F000001, 0xFF000000, 0);
const platform::NetAdapter ETH0 =
    Adapter("eth0", {0x0A, 0xBC, 0xDE, 0xF0, 0x12, 0x34}, 0xC0A80006, 0xFFFFFF00, 0xC0A80001);
const platform::NetAdapter WLAN0 = Adapter("wlan0", {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}, 0x0A000005, 0xFF000000, 0);

// Each test starts from the settings folder that SettingsFolderTest prepares. A test changes the
// adapter list and the port state only by assigning adapters_ and portOpen_, because the hooks
// installed in SetUp read these members on every call.
class PortDialogTest : public SettingsFolderTest {
protected:
    void SetUp() override
    {
        SettingsFolderTest::SetUp();
        adapters_ = {LO, ETH0, WLAN0};
        // The lambda returns the current adapters_ on each call instead of a copy taken now. A
        // test that reassigns adapters_ before building a dialog therefore gets the new list, as
        // the first test does with {LO, ETH0}.
        CSetUdpPort::SetAdapterSource([this] { return std::optional(adapters_); });
        frameShell_.isPortOpen = [this] { return portOpen_; };
        // closePort both counts the call and clears portOpen_. A second OnClosePort therefore
        // finds the port closed, and FieldsFollowThePortStateAndClosePortClosesIt relies on this
        // to see closes_ stay at 1.
        frameShell_.closePort = [this] {
            ++closes_;
            portOpen_ = false;
        };
    }
    void TearDown() override
    {
        // The source is swapped for an empty one before the base TearDown runs, so CSetUdpPort
        // keeps no lambda holding this fixture's pointer once the fixture is gone.
        CSetUdpPort::SetAdapterSource({});
        SettingsFolderTest::TearDown();
    }
    QString Get(const char* section, const char* key)
    {
        return QString::fromStdString(platform::ReadProfileString(section, key, "<none>", g_softsetPath.toStdString()));
    }
    // Set writes into the same file the dialog reads. Values seeded here before a dialog is built
    // are what that dialog starts from.
    void Set(const char* section, const char* key, const char* value)
    {
        platform::WriteProfileString(section, key, value, g_softsetPath.toStdString());
    }
    std::vector<platform::NetAdapter> adapters_;
    testshell::FakeMainFrameShell frameShell_;
    bool portOpen_ = false;
    int closes_ = 0;
};

} // namespace

// Showing a dialog writes the adapter copy to [IPCONFIG_ALL]. WANCARNUM holds the count, and every
// other key carries the adapter index as a suffix. MACs are written as lower-case dash-separated
// hex and addresses in dotted form, with a zero gateway written as 0.0.0.0. A shorter list
// rewrites WANCARNUM but leaves the higher-index keys of the longer list in the file.
TEST_F(PortDialogTest, AdapterCopyIsWrittenAndStaleKeysOfALongerListStay)
{
    {
        CSetUdpPort dialog;
        dialog.show();
    }
    EXPECT_EQ(Get("IPCONFIG_ALL", "WANCARNUM"), "3");
    EXPECT_EQ(Get("IPCONFIG_ALL", "ADAPTERNAME1"), "eth0");
    EXPECT_EQ(Get("IPCONFIG_ALL", "DESCTIPTION0"), "lo (loopback)");
    EXPECT_EQ(Get("IPCONFIG_ALL", "MAC1"), "0a-bc-de-f0-12-34");
    EXPECT_EQ(Get("IPCONFIG_ALL", "MAC0"), "00-00-00-00-00-00");
    EXPECT_EQ(Get("IPCONFIG_ALL", "IPADDRLIST1"), "192.168.0.6");
    EXPECT_EQ(Get("IPCONFIG_ALL", "MASKLIST1"), "255.255.255.0");
    EXPECT_EQ(Get("IPCONFIG_ALL", "GATEWAYLIST1"), "192.168.0.1");
    EXPECT_EQ(Get("IPCONFIG_ALL", "GATEWAYLIST0"), "0.0.0.0");

    // Reassigning the member is enough: the source lambda reads adapters_ again when the next
    // dialog asks for the list.
    adapters_ = {LO, ETH0};
    CSetUdpPort dialog;
    dialog.show();
    EXPECT_EQ(Get("IPCONFIG_ALL", "WANCARNUM"), "2");
    EXPECT_EQ(Get("IPCONFIG_ALL", "MAC2"), "aa-bb-cc-dd-ee-ff");  // stale, kept
    // Only the two current adapters reach the combo, even though the WLAN0 keys are still in the
    // file.
    EXPECT_EQ(dialog.adapterCombo->count(), 2);
    // The stale adapter is never shown: index 2 is not below WANCARNUM.
    EXPECT_FALSE(ReadAdapterCopy(2, g_softsetPath).has_value());
    // With WANCARNUM at 2, ReadAdapterCopy accepts only an index with 0 <= index < 2. Index 1
    // reads back, while 2 (the stale key) and -1 do not.
    EXPECT_TRUE(ReadAdapterCopy(1, g_softsetPath).has_value());
    EXPECT_FALSE(ReadAdapterCopy(-1, g_softsetPath).has_value());
}

// NETMAC selects the adapter whose MAC text equals it character for character. The upper-case form
// of ETH0's MAC selects nothing (-1), as does an empty NETMAC. LO's MAC text selects index 0. The
// dialog's adapterIndex and the combo's current index must agree in every case.
TEST_F(PortDialogTest, NetMacPreselectsOnlyOnAnExactMatch)
{
    struct Case {
        const char* netmac;
        int index;
    } cases[] = {{"0a-bc-de-f0-12-34", 1}, {"0A-BC-DE-F0-12-34", -1}, {"", -1}, {"00-00-00-00-00-00", 0}};
    // NETMAC is written before each dialog is built, so each case checks the selection made when a
    // fresh dialog starts.
    for (const Case& c : cases) {
        Set("SOFTWARE", "NETMAC", c.netmac);
        CSetUdpPort dialog;
        dialog.show();
        EXPECT_EQ(dialog.adapterIndex, c.index) << c.netmac;
        EXPECT_EQ(dialog.adapterCombo->currentIndex(), c.index) << c.netmac;
    }
}

// Choosing an adapter only fills the four edits from that adapter, and nothing reaches the file
// until OnOpenPort. OnOpenPort then stores the ports as typed, the gateway and mask as decimal
// 32-bit numbers, the IP in dotted form and the MAC as shown. It also shows one notice box.
TEST_F(PortDialogTest, ChoosingAnAdapterShowsItsValuesAndOpenPortWritesThemExactly)
{
    // NETIP is seeded with an address no adapter has, so an early write by the combo change would
    // show up as a changed NETIP.
    Set("SOFTWARE", "NETIP", "1.2.3.4");
    CSetUdpPort dialog;
    dialog.show();
    dialog.adapterCombo->setCurrentIndex(1);
    EXPECT_EQ(dialog.ipEdit->text(), "192.168.0.6");
    EXPECT_EQ(dialog.maskEdit->text(), "255.255.255.0");
    EXPECT_EQ(dialog.gatewayEdit->text(), "192.168.0.1");
    EXPECT_EQ(dialog.macEdit->text(), "0a-bc-de-f0-12-34");
    EXPECT_EQ(Get("SOFTWARE", "NETIP"), "1.2.3.4");  // nothing saved yet

    dialog.srcPortEdit->setText("6000");
    dialog.desPortEdit->setText("6001");
    // ASSERT stops the test here if the save is refused, since every following expectation reads
    // values only a save writes.
    ASSERT_TRUE(dialog.OnOpenPort());
    EXPECT_EQ(Get("SOFTWARE", "SRCPORT"), "6000");
    EXPECT_EQ(Get("SOFTWARE", "DESPORT"), "6001");
    EXPECT_EQ(Get("SOFTWARE", "NETGATEWAY"), "3232235521");
    EXPECT_EQ(Get("SOFTWARE", "NETMASK"), "4294967040");
    EXPECT_EQ(Get("SOFTWARE", "NETIP"), "192.168.0.6");
    EXPECT_EQ(Get("SOFTWARE", "NETMAC"), "0a-bc-de-f0-12-34");
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Network port parameters have been changed, in the settings Manager window to send to device.");

    // The saved values read back as the dialog shows them.
    CSetUdpPort again;
    // A second dialog reading the same file selects ETH0 again through the saved NETMAC. It shows
    // the gateway and source port that OnOpenPort stored.
    again.show();
    EXPECT_EQ(again.adapterIndex, 1);
    EXPECT_EQ(again.gatewayEdit->text(), "192.168.0.1");
    EXPECT_EQ(again.srcPortEdit->text(), "6000");
}

// Both edits accept 0 through 65535, so each bound is tried on each edit. 65536 on either edit is
// refused with the range box, and an empty source edit is refused with the integer box. A refused
// save writes nothing, so SRCPORT keeps the seeded "1".
TEST_F(PortDialogTest, PortRangeAndEditsWithoutANumber)
{
    struct Case {
        const char* src;
        const char* des;
        bool saved;
        const char* box;
    } cases[] = {
        {"65535", "0", true, nullptr},
        {"0", "65535", true, nullptr},
        {"65536", "51168", false, "Error , the port range 0~65535"},
        {"51168", "65536", false, "Error , the port range 0~65535"},
        {"", "51168", false, "Enter a positive integer."},
    };
    for (const Case& c : cases) {
        // SRCPORT is reset to "1" before each case, so a refused case is told apart by reading "1"
        // back.
        Set("SOFTWARE", "SRCPORT", "1");
        CSetUdpPort dialog;
        dialog.show();
        // Boxes shown while building the dialog are dropped, so the later take holds only what
        // OnOpenPort showed.
        platform::TakeShownMessageBoxes();
        dialog.srcPortEdit->setText(c.src);
        dialog.desPortEdit->setText(c.des);
        EXPECT_EQ(dialog.OnOpenPort(), c.saved) << c.src << " " << c.des;
        // An accepted save stores the source port text exactly as typed, so "65535" and "0" read
        // back unchanged.
        EXPECT_EQ(Get("SOFTWARE", "SRCPORT"), c.saved ? QString(c.src) : QString("1")) << c.src;
        const auto boxes = platform::TakeShownMessageBoxes();
        // Accepted cases carry no box text and their notice box is not checked. The take at the
        // start of the next case clears it.
        if (c.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.box);
        }
    }
}

// With the port closed, only the open button of the pair is enabled, and the IP and MAC edits stay
// disabled. When the fake port reports open, the dialog changes its fields after a timer tick
// rather than at once, so each state change is followed by a wait.
TEST_F(PortDialogTest, FieldsFollowThePortStateAndClosePortClosesIt)
{
    CSetUdpPort dialog;
    dialog.show();
    EXPECT_TRUE(dialog.openButton->isEnabled());
    EXPECT_FALSE(dialog.closeButton->isEnabled());
    EXPECT_FALSE(dialog.ipEdit->isEnabled());
    EXPECT_FALSE(dialog.macEdit->isEnabled());

    // The dialog is not told of the change; it learns of it by asking isPortOpen, which now
    // returns true.
    portOpen_ = true;
    QTest::qWait(600);  // one tick of timer 13
    EXPECT_FALSE(dialog.openButton->isEnabled());
    EXPECT_FALSE(dialog.adapterCombo->isEnabled());
    EXPECT_FALSE(dialog.srcPortEdit->isEnabled());
    EXPECT_TRUE(dialog.closeButton->isEnabled());

    dialog.OnClosePort();
    EXPECT_EQ(closes_, 1);
    // closePort cleared portOpen_, so after the next tick the open button and the port edits are
    // enabled again.
    QTest::qWait(600);
    EXPECT_TRUE(dialog.openButton->isEnabled());
    EXPECT_TRUE(dialog.desPortEdit->isEnabled());
    dialog.OnClosePort();  // closed: nothing
    EXPECT_EQ(closes_, 1);
}

// An empty optional from the source means the list could not be read. The dialog then lists no
// adapters and leaves the stored copy alone, so WANCARNUM keeps its seeded 7. This differs from a
// readable empty vector, which is a list of zero adapters.
TEST_F(PortDialogTest, UnreadableAdapterListLeavesTheCopyAsItWas)
{
    Set("IPCONFIG_ALL", "WANCARNUM", "7");
    // This replaces the fixture's source for this test only; TearDown clears it afterwards.
    CSetUdpPort::SetAdapterSource([] { return std::optional<std::vector<platform::NetAdapter>>(); });
    CSetUdpPort dialog;
    dialog.show();
    EXPECT_EQ(dialog.adapterCombo->count(), 0);
    EXPECT_EQ(Get("IPCONFIG_ALL", "WANCARNUM"), "7");
}

#include "app/MainFrameFixture.h"

// This test uses a real CMainFrame from FrameEnv instead of the fixture. OnClosePort must close
// the port and leave frame timers 3 and 5 stopped, and OnOpenPort must start timer 3 again. Timer
// 5 is armed first so that its stop can be observed.
TEST(PortDialogFrame, OpenPortRearmsTimer3AndClosePortStopsTimers3And5)
{
    FrameEnv env;
    CMainFrame* frame = env.MakeFrame();
    ASSERT_NE(frame, nullptr);
    // With no fixture here, the frame shell is wired to locals captured by reference. Both locals
    // outlive the dialog block that uses them.
    bool open = true;
    int closes = 0;
    env.frameShell.isPortOpen = [&open] { return open; };
    env.frameShell.closePort = [&] {
        ++closes;
        open = false;
    };
    // A readable but empty list gives the dialog nothing to show or match, so the test depends
    // only on the port calls.
    CSetUdpPort::SetAdapterSource([] { return std::optional(std::vector<platform::NetAdapter>{}); });
    {
        CSetUdpPort dialog;
        dialog.show();
        frame->SetTimer(5, 5000);
        dialog.OnClosePort();
        EXPECT_EQ(closes, 1);
        EXPECT_FALSE(frame->IsTimerActive(3));
        EXPECT_FALSE(frame->IsTimerActive(5));
        ASSERT_TRUE(dialog.OnOpenPort());
        EXPECT_TRUE(frame->IsTimerActive(3));
        // Timer 3, started by OnOpenPort, is stopped by hand so that it does not run on after the
        // dialog block ends.
        frame->KillTimer(3);
    }
    // Without a fixture TearDown, the test clears the adapter source itself and drains the notice
    // box that OnOpenPort showed.
    CSetUdpPort::SetAdapterSource({});
    platform::TakeShownMessageBoxes();
}
