// The main window against the simulated set-up port on loopback: start-up, scans,
// routing, the settings dialog, the batch file and the window-lookup endpoint.
#include "CompanionFixture.h"
#include "platform/Dispatcher.h"
#include "platform/UdpSocket.h"
#include "support/ThreadNames.h"

#include "companion/BrivaneText.h"
#include "companion/IpAddressEdit.h"
#include "companion/NetParamDlg.h"
#include "companion/ScanDlg.h"
#include "platform/FontScale.h"
#include "platform/ModalDialogs.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <thread>

using namespace brivane;
using namespace companiontest;

namespace {

// Fixture for the main scan window, built on CompanionTest, which supplies the simulated gateways
// (sim_), the settings writer, WaitFor/Serve and the capture of shown message texts.
class ScanDlgTest : public CompanionTest {
protected:
    // Shows the window so that the isVisible checks and the close and raise calls in later tests
    // have a visible window to act on.
    std::unique_ptr<CScanDlg> Open()
    {
        auto d = std::make_unique<CScanDlg>();
        d->show();
        return d;
    }
    static QLabel* Label(CScanDlg& d, const char* name) { return d.findChild<QLabel*>(name); }
    static QTableWidget* List(CScanDlg& d) { return d.findChild<QTableWidget*>("deviceList"); }
    static void SetScanTarget(CScanDlg& d, std::uint32_t address)
    {
        d.findChild<CIpAddressEdit*>("scanIp")->SetAddress(address);
    }
    static void ClickScan(CScanDlg& d) { d.findChild<QPushButton*>("scanButton")->click(); }
    // Waits until at least `rows` rows exist; tests that need an exact count call Serve afterwards
    // and then compare, so that rows arriving late are also caught.
    bool WaitForRows(CScanDlg& d, int rows, int ms = 10000)
    {
        return WaitFor([&] { return d.RowCount() >= rows; }, ms);
    }
    // The settings dialog of `row`, opened by the Setting button as the user opens it;
    // `inside` runs while it is open, and a dialog still open after it is cancelled.
    static void InSettings(CScanDlg& d, int row, const std::function<void(CNetParamDlg&)>& inside)
    {
        // Selects the row first, because the Setting button refuses to open anything without a
        // current row.
        List(d)->setCurrentCell(row, 0);
        bool opened = false;
        // The answer is queued before the click because the dialog is modal: the click does not
        // return until the dialog ends, so the answer must already be registered to run inside its
        // loop.
        platform::QueueDialogAnswer<CNetParamDlg>([&](CNetParamDlg& dlg) {
            opened = true;
            inside(dlg);
            if (dlg.isVisible())
                dlg.reject();
        });
        d.findChild<QPushButton*>("settingButton")->click();
        // Fails the test if no settings dialog opened, for example when the row was not selected.
        EXPECT_TRUE(opened);
        // Removes any answer left unused, so that it cannot fire on a dialog opened by a later
        // test.
        platform::ClearDialogAnswers();
    }
};

// The first two reply bytes sent by the simulator, for a reply crafted by hand.
std::vector<std::uint8_t> ReplyFor(const devsim::SetupGateway& g)
{
    // Builds a 48-byte zero buffer with the gateway's MAC in bytes 0 to 5 and its device type in
    // byte 23; every other field reads as zero.
    std::vector<std::uint8_t> r(48, 0);
    std::memcpy(r.data(), g.mac.data(), 6);
    r[23] = g.deviceType;
    return r;
}

} // namespace

TEST_F(ScanDlgTest, StartUpOpensTheSocketOnNetIp)
{
    auto d = Open();
    EXPECT_TRUE(d->SocketOpen());
    EXPECT_EQ(d->windowTitle(), "Brivane");
    EXPECT_TRUE(Label(*d, "greenLamp")->isVisible());
    EXPECT_FALSE(Label(*d, "greyLamp")->isVisible());
    EXPECT_EQ(Label(*d, "portText")->text(), QStringLiteral("Port:%1").arg(d->Link()->LocalPort()));
    // The window's own socket is bound to some other port, so it never competes with the set-up
    // port used by the gateways.
    EXPECT_NE(d->Link()->LocalPort(), DEVICE_SETUP_PORT);
    EXPECT_EQ(d->findChild<CIpAddressEdit*>("scanIp")->Text(), "127.255.255.255") << "the broadcast target";
    EXPECT_FALSE(d->findChild<QCheckBox*>("broadcastReply")->isChecked());
    EXPECT_EQ(d->findChild<QCheckBox*>("broadcastReply")->text(), QStringLiteral("广播返回"));
    auto* list = List(*d);
    EXPECT_EQ(list->columnCount(), 11);
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "Net Name");
    EXPECT_EQ(list->horizontalHeaderItem(10)->text(), "Model");
    EXPECT_TRUE(list->isColumnHidden(8));
    // The design width of 95 is scaled to the list's actual font, so the expected width follows
    // the font the test machine uses.
    EXPECT_EQ(list->columnWidth(0), platform::ScaledWidth(95, list->font()));
    // What fits the design font fits here: a whole MAC, the longest addresses and the titles.
    const QFontMetrics fm(list->font());
    // Each entry pairs a column with the widest text it must show; the extra 6 pixels leave room
    // for the cell's margins.
    const struct {
        int column;
        QString text;
    } fits[] = {{1, "001A738E7001"}, {2, "255.255.255.255"}, {4, "255.255.255.255"}, {3, "Tervamo Port"},
                {9, "Version"}};
    for (const auto& f : fits)
        EXPECT_GE(list->columnWidth(f.column), fm.horizontalAdvance(f.text) + 6) << f.text.toStdString();
    // A normal start-up shows no message box.
    EXPECT_TRUE(ShownTexts().empty());
}

// The bytes waiting in the receive queues of this machine's UDP sockets on a local port.
long QueuedBytes(std::uint16_t port)
{
    // Reads the IPv4 UDP socket table; if the file cannot be opened, the loop never runs and the
    // result is 0.
    std::ifstream table("/proc/net/udp");
    std::string line;
    std::getline(table, line);  // the headings
    long queued = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        // A row reads like "0: 0100007F:05DC 00000000:0000 07 00000000:00000000 ...", so the
        // fields are the slot, the local address, the remote address, the state and the tx:rx
        // queue pair.
        fields >> slot >> local >> remote >> state >> queues;
        const auto colon = local.find(':');
        // The local port is the hex text after the colon, for example "05DC" gives 1500; rows for
        // other ports and rows without a colon are skipped.
        if (colon == std::string::npos || std::stoul(local.substr(colon + 1), nullptr, 16) != port)
            continue;
        // Only the receive half of "tx:rx" is added, parsed as hex, so the sum counts bytes not
        // yet read from those sockets.
        queued += std::stol(queues.substr(queues.find(':') + 1), nullptr, 16);
    }
    return queued;
}

// The window destroyed while its receiver waits to hand a datagram over: the receiver's call
// is served and it ends inside the destruction, and nothing else runs there.
TEST_F(ScanDlgTest, DestructionEndsTheReceiverServingOnlyTheDispatcher)
{
    // Waits until no receiver thread from an earlier test remains, so the final thread check
    // counts only this window's receiver.
    ASSERT_TRUE(testsupport::WaitForThreadsNamed("brivane-receive", 0));
    auto d = Open();
    ASSERT_TRUE(d->SocketOpen());
    platform::UdpSocket peer;
    ASSERT_EQ(peer.Open(0x7F000001u, 0, {}), platform::UdpOpenStatus::Ok);
    const std::vector<std::uint8_t> datagram(48, 0);
    ASSERT_TRUE(peer.SendTo(0x7F000001u, d->Link()->LocalPort(), datagram.data(), datagram.size()));
    // Taken off the socket: the receiver now waits for this thread, which serves nothing yet.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls the kernel queue for up to 20 seconds; an empty queue means the receiver has taken the
    // datagram and is now blocked handing it over.
    while (QueuedBytes(d->Link()->LocalPort()) > 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(QueuedBytes(d->Link()->LocalPort()), 0);
    QObject other;
    bool otherRan = false;
    // Queues an unrelated event on the UI thread; if the destruction pumped the general event
    // loop, this event would run during d.reset().
    QMetaObject::invokeMethod(&other, [&otherRan] { otherRan = true; }, Qt::QueuedConnection);
    d.reset();
    EXPECT_FALSE(otherRan) << "the destruction served other events";
    EXPECT_TRUE(testsupport::WaitForThreadsNamed("brivane-receive", 0)) << "the receiver outlived the window";
    // Once the destruction is over, a normal pass of the event loop runs the queued call, which
    // shows that it was only deferred and never lost.
    platform::ProcessUiEvents(5);
    EXPECT_TRUE(otherRan);
}

TEST_F(ScanDlgTest, NetIpOfNoAdapterGivesTheGreyLampAndPort1500)
{
    WriteSetting("NETIP", "198.51.100.7"); // on no adapter: the bind fails, nothing is sent
    auto d = Open();
    // When the bind fails, the lamp switches to grey and the port label falls back to 1500 instead
    // of a real local port.
    EXPECT_FALSE(d->SocketOpen());
    EXPECT_FALSE(Label(*d, "greenLamp")->isVisible());
    EXPECT_TRUE(Label(*d, "greyLamp")->isVisible());
    EXPECT_EQ(Label(*d, "portText")->text(), "Port:1500");
    EXPECT_EQ(ShownTexts(), std::vector<QString>{
                                "Network port parameter error or disconnect, please check and re-open the software."});
    // A send fails with its message; the tag is kept all the same.
    const std::uint8_t byte = 0;
    // The send is aimed at the simulator but fails because the window has no socket; the attempt
    // still sets g_lastRequestTag, which is checked below.
    EXPECT_FALSE(d->SendDatagram(TAG_SETTINGS, &byte, 1, "127.0.0.1", sim_->Port()));
    EXPECT_EQ(ShownTexts(), std::vector<QString>{"Send data failed ! -1"});
    EXPECT_EQ(g_lastRequestTag.load(), TAG_SETTINGS);
}

TEST_F(ScanDlgTest, ScanListsEveryGatewayWithItsParameters)
{
    WriteCatalogue("DEV-A1", "MODEL", std::string("\xB5\xC6\xBF\xD8", 4)); // "灯控" in GBK
    auto g0 = MakeGateway("Hall", 0xB1);
    auto g1 = MakeGateway("ABCDEFGHIJKLMNOP", 0xA1); // 16 characters, no NUL
    auto g2 = MakeGateway("Cellar", 0x5C);            // a type the catalogue does not know
    // A PC address of its own for the first gateway, so the PC columns can be told apart from the
    // gateway's columns in the row.
    g0.pcIp = 0xC0A80006;                             // 192.168.0.6
    ASSERT_GE(sim_->AddGateway(g0), 0);
    ASSERT_GE(sim_->AddGateway(g1), 0);
    ASSERT_GE(sim_->AddGateway(g2), 0);
    auto d = Open();
    ClickScan(*d);
    ASSERT_TRUE(WaitForRows(*d, 3));
    // Keeps serving for a while after three rows appear, so any extra or duplicate row would show
    // up in the counts below.
    Serve(100);
    EXPECT_EQ(d->RowCount(), 3);
    EXPECT_EQ(d->StatusText(), "Find:3");
    EXPECT_EQ(Label(*d, "statusText")->text(), "Find:3");

    // Replies arrive in no fixed order, so rows are keyed by their MAC column (column 1) instead
    // of by position.
    std::map<QString, CScanDlg::RowTexts> rows;
    for (int r = 0; r < d->RowCount(); ++r)
        rows[d->Row(r)[1]] = d->Row(r);
    const auto row0 = rows.at(QString::fromStdString(FormatMacColumn(g0.mac)));
    EXPECT_EQ(row0[0], "Hall");
    EXPECT_EQ(row0[2], QString::fromStdString(Dotted(g0.ip)));
    EXPECT_EQ(row0[3], "51168");
    EXPECT_EQ(row0[4], "192.168.0.6");
    EXPECT_EQ(row0[5], "51168");
    EXPECT_EQ(row0[6], QString::fromStdString(Dotted(g0.defaultGateway)));
    EXPECT_EQ(row0[7], "255.255.255.0");
    // Column 8, hidden in the list, holds the device type as two hex digits; column 10 holds the
    // model looked up in the catalogue from that type.
    EXPECT_EQ(row0[8], "B1");
    EXPECT_EQ(row0[9], "7");
    EXPECT_EQ(row0[10], "PQ-DA2");
    const auto row1 = rows.at(QString::fromStdString(FormatMacColumn(g1.mac)));
    EXPECT_EQ(row1[0], "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(row1[8], "A1");
    EXPECT_EQ(row1[10], QStringLiteral("灯控"));
    // A type that is missing from the catalogue is shown with an "unknown-" prefix before the
    // catalogue's MODEL heading.
    EXPECT_EQ(rows.at(QString::fromStdString(FormatMacColumn(g2.mac)))[10], "unknown-MODEL");

    // The probe each gateway took: unicast-reply mode and the PC's MAC.
    const auto frames = sim_->Frames(0);
    ASSERT_EQ(frames.size(), 1u);
    // The probe is 38 bytes long, with the reply-mode byte at 19 and the PC's MAC in bytes 20 to
    // 25.
    ASSERT_EQ(frames[0].size(), 38u);
    EXPECT_EQ(frames[0][19], 0xA1);
    EXPECT_EQ(std::vector<std::uint8_t>(frames[0].begin() + 20, frames[0].begin() + 26),
              std::vector<std::uint8_t>(pcMac_.begin(), pcMac_.end()));

    // A new scan empties the list first.
    SetScanTarget(*d, g2.ip);
    ClickScan(*d);
    // The list is emptied as soon as the button is clicked, before any reply comes back.
    EXPECT_EQ(d->RowCount(), 0);
    ASSERT_TRUE(WaitForRows(*d, 1));
    Serve(100);
    EXPECT_EQ(d->RowCount(), 1) << "a scan aimed at one gateway";
    EXPECT_EQ(d->Row(0)[0], "Cellar");
}

TEST_F(ScanDlgTest, BroadcastReplyModeIsHeardOnTheWildcardSocket)
{
    ASSERT_GE(sim_->AddGateway(MakeGateway("One")), 0);
    ASSERT_GE(sim_->AddGateway(MakeGateway("Two")), 0);
    auto d = Open();
    // In broadcast-reply mode the gateways answer by broadcast, and the window still receives
    // those replies on its socket bound to the wildcard address.
    d->findChild<QCheckBox*>("broadcastReply")->setChecked(true);
    ClickScan(*d);
    ASSERT_TRUE(WaitForRows(*d, 2));
    // Byte 19 becomes the character '0' in this mode, where the unicast mode above used 0xA1.
    EXPECT_EQ(sim_->Frames(0).at(0)[19], '0');
    EXPECT_EQ(d->StatusText(), "Find:2");
}

TEST_F(ScanDlgTest, ProgramFolderOnLoopbackScansAndSetsTheLoopbackNetwork)
{
    // The product's own target for "all gateways"; NETIP is a loopback address.
    Config().broadcastTarget = SetupConfig{}.broadcastTarget;
    ASSERT_EQ(BroadcastTargetFor(Dotted(localIp_)), "127.255.255.255");
    const auto g = MakeGateway("Hall");
    ASSERT_GE(sim_->AddGateway(g), 0);
    auto d = Open();
    ASSERT_EQ(d->findChild<CIpAddressEdit*>("scanIp")->Text(), "127.255.255.255");
    ClickScan(*d);
    ASSERT_TRUE(WaitForRows(*d, 1));
    InSettings(*d, 0, [](CNetParamDlg& dlg) {
        dlg.findChild<QLineEdit*>("name")->setText("Renamed");
        dlg.findChild<QPushButton*>("okButton")->click();
    });
    // The settings packet is sent to the broadcast target as well, so the rename proves that the
    // loopback broadcast reaches the gateways.
    EXPECT_TRUE(WaitFor([&] { return sim_->Gateway(0).name == "Renamed"; }));
}

TEST_F(ScanDlgTest, DuplicateMacIsListedOnceAndShortRepliesAreDropped)
{
    auto g = MakeGateway("Twin");
    auto twin = MakeGateway("Twin copy");
    // Two gateways now share one MAC, and the list must show only one row for that MAC.
    twin.mac = g.mac;
    ASSERT_GE(sim_->AddGateway(g), 0);
    ASSERT_GE(sim_->AddGateway(twin), 0);
    const int shortOne = sim_->AddGateway(MakeGateway("Short"));
    ASSERT_GE(shortOne, 0);
    sim_->SetFault(shortOne, devsim::SetupCommand::Probe, devsim::SetupFault::WrongLength); // 47 bytes
    auto d = Open();
    ClickScan(*d);
    // Waits until all three gateways have received the probe, then Serve gives their replies time
    // to arrive.
    ASSERT_TRUE(WaitFor([&] { return sim_->Probes(0) && sim_->Probes(1) && sim_->Probes(2); }));
    Serve(300);
    EXPECT_EQ(d->RowCount(), 1);
    EXPECT_EQ(d->StatusText(), "Find:1") << "rows are counted, not replies";
}

TEST_F(ScanDlgTest, OwnAddressAndOtherPortsAreNeverListed)
{
    auto d = Open();
    ClickScan(*d);
    const auto g = MakeGateway("X");
    auto reply = ReplyFor(g);
    // The datagrams are fed straight to the routing method; the arguments are the sender's IP, the
    // sender's port, the length and the bytes.
    d->RouteDatagram(d->LocalIpText(), sim_->Port(), 48, reply.data());
    EXPECT_EQ(d->RowCount(), 0) << "own broadcast";
    d->RouteDatagram("127.0.0.9", sim_->Port() + 1, 48, reply.data());
    EXPECT_EQ(d->RowCount(), 0) << "another port";
    d->RouteDatagram("127.0.0.9", sim_->Port(), 47, reply.data());
    EXPECT_EQ(d->RowCount(), 0) << "47 bytes";
    d->RouteDatagram("127.0.0.9", sim_->Port(), 48, reply.data());
    EXPECT_EQ(d->RowCount(), 1);
    // After a settings packet late scan replies are ignored.
    g_lastRequestTag = TAG_SETTINGS;
    auto other = ReplyFor(MakeGateway("Y"));
    d->RouteDatagram("127.0.0.9", sim_->Port(), 48, other.data());
    EXPECT_EQ(d->RowCount(), 1);
}

TEST_F(ScanDlgTest, DatagramsOfMoreThan256BytesAreNotReceived)
{
    auto d = Open();
    ClickScan(*d);
    // A peer on the set-up port of its own loopback address.
    platform::UdpSocket peer;
    platform::UdpSocket::Options o;
    o.reuseAddress = true;
    // Binds a peer to a random loopback address on the simulator's port, with address reuse
    // because the simulator already holds that port; a reply then comes from the set-up port and
    // is not dropped by the port check.
    ASSERT_EQ(peer.Open(RandomLoopback(), sim_->Port(), o), platform::UdpOpenStatus::Ok);
    auto big = ReplyFor(MakeGateway("Big"));
    // The 257-byte datagram is sent first and the 256-byte one second, so the single row that
    // appears must come from the datagram that fits.
    big.resize(257, 0);
    ASSERT_TRUE(peer.SendTo(localIp_, d->Link()->LocalPort(), big.data(), big.size()));
    auto fits = ReplyFor(MakeGateway("Fits"));
    fits.resize(256, 0);
    ASSERT_TRUE(peer.SendTo(localIp_, d->Link()->LocalPort(), fits.data(), fits.size()));
    ASSERT_TRUE(WaitForRows(*d, 1));
    Serve(100);
    EXPECT_EQ(d->RowCount(), 1);
    Mac mac;
    std::memcpy(mac.data(), fits.data(), mac.size());
    // The listed MAC is the one of the datagram that fits, which shows that the larger one was not
    // received.
    EXPECT_EQ(d->Row(0)[1], QString::fromStdString(FormatMacColumn(mac)));
}

TEST_F(ScanDlgTest, EmptyNetMacIsReportedAndTheProbeCarriesFF)
{
    WriteSetting("NETMAC", "");
    ASSERT_GE(sim_->AddGateway(MakeGateway("Hall")), 0);
    auto d = Open();
    // An empty NETMAC only produces the message below; the socket is opened all the same.
    EXPECT_TRUE(d->SocketOpen()) << "the socket is opened all the same";
    EXPECT_EQ(ShownTexts(), std::vector<QString>{"Network port parameter error,please set the port."});
    ClickScan(*d);
    ASSERT_TRUE(WaitForRows(*d, 1));
    const auto probe = sim_->Frames(0).at(0);
    // The unreadable setting gives an all-0xFF MAC in the probe, the same result ParseMacSetting
    // gives for an empty text.
    EXPECT_EQ(std::vector<std::uint8_t>(probe.begin() + 20, probe.begin() + 26), std::vector<std::uint8_t>(6, 0xFF));
}

TEST_F(ScanDlgTest, SettingAndUpdateNeedASelectedRow)
{
    auto d = Open();
    d->findChild<QPushButton*>("settingButton")->click();
    d->findChild<QPushButton*>("updateButton")->click();
    EXPECT_EQ(ShownTexts(), (std::vector<QString>{"Please select the device you want to set.",
                                                  "Please select the device you want to set."}));
    // No settings dialog was created; g_settingDialog stays null when nothing is selected.
    EXPECT_EQ(g_settingDialog, nullptr);
}

TEST_F(ScanDlgTest, DoubleClickOpensTheSettingsOfTheSelectedRow)
{
    const auto g = MakeGateway("Hall");
    ASSERT_GE(sim_->AddGateway(g), 0);
    auto d = Open();
    ClickScan(*d);
    ASSERT_TRUE(WaitForRows(*d, 1));
    List(*d)->setCurrentCell(0, 0);
    QString shownName;
    bool wasSet = false;
    // A zero-delay timer runs inside the modal dialog's event loop started by the double-click; it
    // records the dialog and then cancels it.
    QTimer::singleShot(0, [&] {
        wasSet = g_settingDialog != nullptr;
        if (g_settingDialog) {
            shownName = g_settingDialog->findChild<QLineEdit*>("name")->text();
            g_settingDialog->reject();
        }
    });
    // The point (5, 5) of the viewport lies inside the selected first row, which the double-click
    // then opens.
    QTest::mouseDClick(List(*d)->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(wasSet);
    EXPECT_EQ(shownName, "Hall");
    // After the dialog ends, the global pointer to the dialog is cleared again.
    EXPECT_EQ(g_settingDialog, nullptr);
    EXPECT_EQ(sim_->NetParamPackets(0), 0) << "Cancel sends nothing";
}

TEST_F(ScanDlgTest, NewSettingsReachOnlyTheGatewayWithThatMac)
{
    const auto g0 = MakeGateway("Hall");
    const auto g1 = MakeGateway("Store");
    ASSERT_GE(sim_->AddGateway(g0), 0);
    ASSERT_GE(sim_->AddGateway(g1), 0);
    auto d = Open();
    ClickScan(*d);
    ASSERT_TRUE(WaitForRows(*d, 2));
    // Row order follows the order of the replies, so the row to edit is chosen by its name.
    int row = d->Row(0)[0] == "Hall" ? 0 : 1;

    const std::uint32_t moved = RandomLoopback();
    InSettings(*d, row, [&](CNetParamDlg& dlg) {
        // The MAC field shows the gateway's MAC and cannot be edited, so the packet always targets
        // the gateway of that row.
        EXPECT_EQ(dlg.findChild<QLineEdit*>("mac")->text(), QString::fromStdString(FormatMacColumn(g0.mac)));
        EXPECT_FALSE(dlg.findChild<QLineEdit*>("mac")->isEnabled());
        dlg.findChild<QLineEdit*>("name")->setText("Great Hall");
        dlg.findChild<CIpAddressEdit*>("deviceIp")->SetAddress(moved);
        dlg.findChild<QLineEdit*>("devicePort")->setText("6000");
        dlg.findChild<QPushButton*>("okButton")->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_FALSE(dlg.isVisible());
    });
    EXPECT_EQ(ShownTexts(), std::vector<QString>{
                                "Settings , wait two seconds , then scan again, to confirm whether successfully."});
    EXPECT_EQ(g_lastRequestTag.load(), TAG_SETTINGS);
    ASSERT_TRUE(WaitFor([&] { return sim_->NetParamPackets(0) == 1; }));
    EXPECT_EQ(sim_->NetParamPackets(1), 0);
    EXPECT_EQ(sim_->Gateway(0).ip, moved);
    EXPECT_EQ(sim_->Gateway(0).name, "Great Hall");
    EXPECT_EQ(sim_->Gateway(0).port, 6000);
    EXPECT_EQ(sim_->Gateway(1).name, "Store");

    // The packet, byte by byte where the dialog filled it.
    std::vector<std::uint8_t> packet;
    // The settings packet is the only 45-byte frame in the log, while probes are 38 bytes; if
    // there were several, the last one would be kept.
    for (const auto& f : sim_->Frames(0))
        if (f.size() == 45)
            packet = f;
    ASSERT_EQ(packet.size(), 45u);
    EXPECT_EQ(packet[0], 't');
    EXPECT_EQ(std::vector<std::uint8_t>(packet.begin() + 1, packet.begin() + 7),
              std::vector<std::uint8_t>(g0.mac.begin(), g0.mac.end()));
    EXPECT_EQ(packet[14], moved & 0xFF) << "last octet first";
    // Byte 17 is the last byte of the device IP field (bytes 14 to 17), which holds the address's
    // first octet.
    EXPECT_EQ(packet[17], moved >> 24);
    // The device port is stored little-endian in bytes 18 and 19.
    EXPECT_EQ(packet[18] | (packet[19] << 8), 6000);
    // Byte 8 is the first byte of the PC IP field, which holds the last octet of the PC address
    // shown in the row.
    EXPECT_EQ(packet[8], localIp_ & 0xFF) << "unchanged PC address carried back";

    // A new scan shows both, the first with its new name and address.
    ClickScan(*d);
    ASSERT_TRUE(WaitForRows(*d, 2));
    std::map<QString, CScanDlg::RowTexts> rows;
    for (int r = 0; r < d->RowCount(); ++r)
        rows[d->Row(r)[0]] = d->Row(r);
    ASSERT_EQ(rows.count("Great Hall"), 1u);
    EXPECT_EQ(rows["Great Hall"][2], QString::fromStdString(Dotted(moved)));
    EXPECT_EQ(rows.count("Store"), 1u);
}

TEST_F(ScanDlgTest, SameIpForPcAndGatewayIsRefused)
{
    auto g = MakeGateway("Hall");
    // A gateway whose PC address equals its own address triggers the check that runs when OK is
    // pressed.
    g.pcIp = g.ip;
    ASSERT_GE(sim_->AddGateway(g), 0);
    auto d = Open();
    ClickScan(*d);
    ASSERT_TRUE(WaitForRows(*d, 1));
    InSettings(*d, 0, [](CNetParamDlg& dlg) {
        dlg.findChild<QPushButton*>("okButton")->click();
        EXPECT_EQ(ShownTexts(), std::vector<QString>{"Parameter error , IP is not the same."});
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        // The dialog still being open here lets InSettings cancel it afterwards.
        EXPECT_TRUE(dlg.isVisible()) << "the dialog stays";
    });
    Serve(100);
    EXPECT_EQ(sim_->NetParamPackets(0), 0);
    // No settings packet was sent, so the tag is still the one set by the scan.
    EXPECT_EQ(g_lastRequestTag.load(), TAG_SCAN);
}

TEST_F(ScanDlgTest, PortsThatAreNoNumbersKeepTheirValues)
{
    auto g = MakeGateway("Hall");
    g.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    g.port = 51168;
    g.pcPort = 4000;
    ASSERT_GE(sim_->AddGateway(g), 0);
    auto d = Open();
    ClickScan(*d);
    ASSERT_TRUE(WaitForRows(*d, 1));
    NetParams p;
    InSettings(*d, 0, [&](CNetParamDlg& dlg) {
        // An empty device port is refused with a message and keeps its old value of 51168, while
        // 70000 is a number and is accepted as it stands.
        dlg.findChild<QLineEdit*>("devicePort")->setText("");
        dlg.findChild<QLineEdit*>("pcPort")->setText("70000");
        dlg.findChild<QLineEdit*>("name")->setText("ABCDEFGHIJKLMNOPQRST");
        dlg.findChild<QPushButton*>("okButton")->click();
        p = dlg.Params();
    });
    EXPECT_EQ(ShownTexts().front(), "Please enter an integer.");
    EXPECT_EQ(p.devicePort, 51168);
    EXPECT_EQ(p.pcPort, 70000);
    const auto packet = BuildNetParamPacket(p);
    // Only the low 16 bits of 70000 reach the packet: 70000 - 65536 gives 4464.
    EXPECT_EQ(packet[12] | (packet[13] << 8), 4464);
    // The 20-character name is cut to its first 16 bytes, with no NUL, in bytes 25 to 40.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&packet[25]), 16), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(p.mac, (Mac{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
}

TEST_F(ScanDlgTest, BatchFileRunsInTheProgramFolderBeforeEachScan)
{
    {
        QFile bat(dir_.filePath("cmd.bat"));
        ASSERT_TRUE(bat.open(QIODevice::WriteOnly));
        // The script appends to ran.txt through a relative path and also writes to stdout and
        // stderr.
        bat.write("echo ran >> ran.txt\necho noise\necho noise >&2\n");
    }
    auto d = Open();
    ClickScan(*d);
    // ran.txt appears in the program folder, which shows that the script ran with that folder as
    // its working directory.
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(dir_.filePath("ran.txt")); }));
    // The script's output to stdout and stderr brings up no message.
    EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(ScanDlgTest, MissingBatchFileDoesNotStopTheScan)
{
    ASSERT_GE(sim_->AddGateway(MakeGateway("Hall")), 0);
    ASSERT_TRUE(QDir(dir_.path()).mkdir("cmd.bat")) << "a folder of that name is no batch file";
    auto d = Open();
    // The batch path names a folder, so running it fails, and the scan below still finds the
    // gateway.
    EXPECT_FALSE(RunBatchFile(Paths().batchPath));
    ClickScan(*d);
    EXPECT_TRUE(WaitForRows(*d, 1));
}

TEST_F(ScanDlgTest, ChineseTextsWithLanguage1)
{
    WriteSetting("LANGUAGE", "1");
    auto d = Open();
    EXPECT_EQ(g_languageFlag.load(), 1);
    EXPECT_EQ(List(*d)->horizontalHeaderItem(0)->text(), QStringLiteral("网络名称"));
    EXPECT_EQ(d->findChild<QPushButton*>("scanButton")->text(), QStringLiteral("扫描"));
    EXPECT_EQ(d->findChild<QCheckBox*>("broadcastReply")->text(), QStringLiteral("广播返回"));
}

// Ovelta's side of the window lookup is built elsewhere; its client calls are the
// platform's, so the endpoint is checked with them here.
TEST_F(ScanDlgTest, OveltaFindsRaisesAndClosesTheWindow)
{
    auto d = Open();
    d->showMinimized();
    // Runs the lookup call on its own thread while this thread polls WaitFor for up to 20 seconds,
    // and only then takes the result.
    auto fromOvelta = [](auto call) {
        auto f = std::async(std::launch::async, call);
        WaitFor([&] { return f.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 20000);
        return f.get();
    };
    EXPECT_TRUE(fromOvelta([] { return platform::FindWindowByCaption("Brivane"); }));
    EXPECT_TRUE(fromOvelta([] { return platform::RestoreAndBringToFront("Brivane"); }));
    EXPECT_FALSE(d->isMinimized());
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(fromOvelta([] { return platform::CloseWindow("Brivane"); }));
    EXPECT_FALSE(d->isVisible());
    // Closing from outside ends the dialog as if it had been rejected.
    EXPECT_EQ(d->result(), QDialog::Rejected);
}

TEST_F(ScanDlgTest, ClosingReachesAnOpenSettingsDialogToo)
{
    ASSERT_GE(sim_->AddGateway(MakeGateway("Hall")), 0);
    auto d = Open();
    ClickScan(*d);
    ASSERT_TRUE(WaitForRows(*d, 1));
    List(*d)->setCurrentCell(0, 0);
    bool closed = false;
    // The timer fires inside the modal settings dialog's loop, so the close request arrives while
    // both windows are open.
    QTimer::singleShot(0, [&] {
        auto f = std::async(std::launch::async, [] { return platform::CloseWindow("Brivane"); });
        WaitFor([&] { return f.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 20000);
        closed = f.get();
    });
    d->findChild<QPushButton*>("settingButton")->click(); // modal until the close
    EXPECT_TRUE(closed);
    // The settings dialog is gone and its global pointer has been cleared.
    EXPECT_EQ(g_settingDialog, nullptr);
    EXPECT_FALSE(d->isVisible());
}

TEST_F(ScanDlgTest, ExitAndEnterEndTheDialog)
{
    auto d = Open();
    d->findChild<QPushButton*>("exitButton")->click();
    EXPECT_FALSE(d->isVisible());
    auto e = Open();
    // The Return key ends a second, new window in the same way as the Exit button.
    QTest::keyClick(e.get(), Qt::Key_Return);
    EXPECT_FALSE(e->isVisible());
}
