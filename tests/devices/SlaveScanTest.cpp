// The gear scan, the gear add and the gear address change against a scripted link: request
// frames, how replies are read, the list rows, Add all and the registration, the test install.
// Timers are driven by the tests (their periods are set out of reach).
#include "devices/DevicesFixture.h"

#include "common/AppSettings.h"
#include "devices/DeviceShell.h"
#include "devices/DeviceWindowEvents.h"
#include "devices/DeviceWindowsOpen.h"
#include "support/FakeDeviceShell.h"
#include "devices/DeviceTreeLogic.h"
#include "devices/slavescan/AddSlave.h"
#include "devices/slavescan/ScanSlave.h"
#include "devices/slavescan/SlaveChangeID.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "link/core/DaliBlocks.h"
#include "link/model/DeviceModel.h"
#include "support/FakeLinkShell.h"
#include "platform/MessageBox.h"
#include "platform/Language.h"
#include "support/FakeLink.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <chrono>
#include <thread>

using namespace slavescan;
using Bytes = std::vector<std::uint8_t>;

namespace {

// kB0M1 is the destination the tests expect for controller B0M1 and the default source of scripted
// replies. Replies from 0x0002 stand for another controller and must be ignored.
constexpr std::uint32_t kB0M1 = 0x0001;
constexpr int kFar = 3600 * 1000;  // a timer period no test waits for

// Record is one 4-byte scan record of address, device type and version, followed by a zero byte.
// The list shows the type as two hex digits, so 0x33 becomes "33". It shows the version as two
// decimal digits, so 12 becomes "12" and 1 becomes "01".
Bytes Record(std::uint8_t address, std::uint8_t type, std::uint8_t version)
{
    return {address, type, version, 0};
}

// Block is a scan-results reply of 'Y', a record count and the records. The count defaults to the
// number of records, but claimed lets a block state more records than it carries. The count is
// narrowed to a byte.
Bytes Block(std::vector<Bytes> records, int claimed = -1)
{
    Bytes b = {'Y', static_cast<std::uint8_t>(claimed < 0 ? records.size() : claimed)};
    for (const Bytes& r : records)
        b.insert(b.end(), r.begin(), r.end());
    return b;
}

// A gear query reply: groups 0x0102, random address 0xA1B2C3.
const Bytes kQueryReply = {'Y', 8, 0x01, 0x02, 0, 0, 0xC3, 0xB2, 0, 0xA1};

} // namespace

// SetUp writes a DeviceType.ini that names the types 06, 08, E0 and E8; a type it lacks shows as
// "Unknown". It sets every scan, add and change timer period to kFar so that no timer fires unless
// a test calls OnTimer itself. It registers the project devices and selects Lobby#M1 in the tree.
class SlaveScanTest : public DevicesTest {
protected:
    void SetUp() override
    {
        DevicesTest::SetUp();
        g_deviceTypePath = folder_.File("DeviceType.ini");
        QFile f(g_deviceTypePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[DEV-06]\nMODEL=DALI-LED\n[DEV-08]\nMODEL=DALI-COLOUR\n[DEV-E0]\nMODEL=Keys\n[DEV-E8]\nMODEL=Sensor\n");
        f.close();
        // The catalogues are cleared after the file is written, so the model names above are the
        // ones the rows and the add dialog show.
        settings::ScopedSettingsReset::ClearCatalogues();
        // Long enough for a scripted answer on a busy machine; tests of silence shorten it.
        g_comTimeout = 1000;
        deviceShell.deviceTree = [this] { return view.get(); };
        linkShell_->logEvent = [this](int, int, int, const QString& line, int) { logs.push_back(line); };
        // counting_ is the connection's context object, so the connection ends with the fixture
        // and later tests' signals do not touch this refresh count.
        QObject::connect(&DeviceEvents(), &DeviceWindowEvents::deviceListRefreshRequested, &counting_,
                         [this] { ++refreshes; });
        // Each period is set to kFar rather than stopped, so TimerActive still reports which
        // timers a step armed while none of them fires by itself.
        CScanSlave::pollMs = CScanSlave::blockDelayMs = CScanSlave::endDelayMs = kFar;
        CScanSlave::watchdogMs = CScanSlave::clockMs = CScanSlave::testStepUnitMs = kFar;
        CAddSlave::closeDelayMs = kFar;
        CSlaveChangeID::closeDelayMs = kFar;
        // Main and Lobby are controllers B0M1 and B0M2. "Old" is gear 0 of B0M1, which is why a
        // scanned row for B0M1A0 shows "Exist" and why Add and Change ID refuse that gear.
        Add({0, 0, 0, 1, QStringLiteral("Main"), QStringLiteral("A0"), QStringLiteral("10.0.0.5")});
        Add({0, 1, 0, 2, QStringLiteral("Lobby"), QStringLiteral("A1")});
        Add({0, 2, 0, 2, QStringLiteral("Hall"), QStringLiteral("A1")});
        Add({0, 1, 0, 3, QStringLiteral("Old"), QStringLiteral("06")});
        view->FillDeviceTree();
        // The tree selection decides which controller the scan dialog preselects, here B0M1.
        Select(QStringLiteral("Lobby#M1"));
    }
    void TearDown() override
    {
        // The pointer stored by Open is cleared here. The dialog itself belongs to the test's
        // unique_ptr and may already be gone.
        DeviceWindowsOpen().scanSlave = nullptr;
        g_comTimeout = 1500;
        DevicesTest::TearDown();
    }

    // Open stores the dialog in DeviceWindowsOpen before showing it, so code that looks for the
    // open scan window finds this one. The caller owns the dialog.
    std::unique_ptr<CScanSlave> Open()
    {
        auto scan = std::make_unique<CScanSlave>();
        DeviceWindowsOpen().scanSlave = scan.get();
        scan->show();
        return scan;
    }

    // Each turn processes UI events for up to 1 ms and then sleeps 1 ms, giving ms/2 turns. The
    // bound is therefore at least ms milliseconds, not exactly ms. done() is checked once more at
    // the end, so a condition met on the last turn still counts.
    bool Pump(const std::function<bool()>& done, int ms = 10000)
    {
        for (int i = 0; i < ms / 2; ++i) {
            platform::ProcessUiEvents(1);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // SentOf keeps the link's send order, so index i is the i-th request of that command.
    std::vector<testlink::SentRequest> SentOf(int command)
    {
        std::vector<testlink::SentRequest> out;
        for (const auto& s : link.Sent())
            if (s.command == command)
                out.push_back(s);
        return out;
    }

    // Reply delivers through the fake link under a purpose, so the reply reaches whatever
    // registered that purpose rather than one dialog directly.
    void Reply(int purpose, int command, const Bytes& data, std::uint32_t source = kB0M1)
    {
        link.Deliver(purpose, command, data, source);
    }

    // A completed run listing the records of one block (the other three empty).
    void ListGear(CScanSlave& scan, std::vector<Bytes> records, const Bytes& queryReply = kQueryReply)
    {
        link.Answer(CMD_READ_GEAR_REGISTERS, queryReply);
        scan.OnLastResults();
        for (int i = 0; i < 4; ++i) {
            scan.OnTimer(CScanSlave::TIMER_BLOCK);
            Reply(PURPOSE_SCAN_SLAVE, CMD_READ_GEAR_SCAN_RESULTS, Block(i == 0 ? records : std::vector<Bytes>{}));
        }
        // The gear queries run after the last block, and the end timer is armed only when they
        // finish. Pump therefore waits for it rather than checking at once.
        ASSERT_TRUE(Pump([&] { return scan.TimerActive(CScanSlave::TIMER_END); }));
        scan.OnTimer(CScanSlave::TIMER_END);
        link.ClearSent();
    }

    // The second declaration keeps the base's Cell(row, column) for the device list view visible
    // beside this overload for the scan list.
    QString Cell(const CScanSlave& scan, int row, int column) const { return scan.list->GetItemText(row, column); }
    using DevicesTest::Cell;

    testlink::FakeLink link;
    std::vector<QString> logs;
    int refreshes = 0;
    testshell::FakeDeviceShell deviceShell;

private:
    QObject counting_;  // the refresh count's connection, ended with the test
    testshell::FakeLinkShell linkShell_;
};

// Only the project's controllers B0M1 and B0M2 are listed, and the tree's B0M1 is current. There
// are 64 addresses, Extended mode is checked, and the list has 8 columns with the last one hidden.
TEST_F(SlaveScanTest, OpeningListsPresentControllersAndSelectsTheTreesOne)
{
    auto scan = Open();
    ASSERT_TRUE(scan->isVisible());
    ASSERT_EQ(scan->controllerBox->count(), 2);
    EXPECT_EQ(scan->controllerBox->itemText(0), "B0M1");
    EXPECT_EQ(scan->controllerBox->itemText(1), "B0M2");
    EXPECT_EQ(scan->controllerBox->currentText(), "B0M1");
    EXPECT_EQ(scan->intervalBox->currentText(), "2.0S");
    EXPECT_EQ(scan->addressBox->count(), 64);
    EXPECT_TRUE(scan->expandRadio->isChecked());
    EXPECT_EQ(scan->list->GetColumnCount(), 8);
    EXPECT_EQ(scan->list->GetColumnHeading(5), "TD");
    EXPECT_TRUE(scan->list->isColumnHidden(7));
}

// The start frame is always 0x50 0x5C 0x00 followed by a mode byte: 0xA5 for Extended, 0xAA for
// Anew, and the chosen address for Location. The request carries no log text. Its log line reaches
// the link shell's logEvent instead, and the watchdog and clock start with it.
TEST_F(SlaveScanTest, StartFrameOfEachModeAndItsLogLine)
{
    struct Case {
        int mode;
        int address;
        std::uint8_t m;
        const char* log;
    } cases[] = {
        {MODE_EXPAND, 0, 0xA5, "B0M1 Scan slave.Extended."},
        {MODE_ANEW, 0, 0xAA, "B0M1 Scan slave.Anew."},
        {MODE_LOCATION, 9, 9, "B0M1 Scan slave.Address 9."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        link.ClearSent();
        logs.clear();
        auto scan = Open();
        // scanMode is set directly, which bypasses the warning and password that the radios
        // demand.
        scan->scanMode = c.mode;
        scan->addressBox->setCurrentIndex(c.address);
        scan->OnScan();
        const auto sent = link.Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].command, CMD_DALI_COMMAND);
        EXPECT_EQ(sent[0].requestKind, 6);
        EXPECT_EQ(sent[0].purpose, PURPOSE_SCAN_SLAVE);
        EXPECT_EQ(sent[0].destination, kB0M1);
        EXPECT_EQ(sent[0].source, 0x3F70u);
        EXPECT_EQ(sent[0].timeoutMs, g_comTimeout.load());
        EXPECT_TRUE(sent[0].log.empty());
        EXPECT_EQ(sent[0].data, (Bytes{0x50, 0x5C, 0x00, c.m}));
        EXPECT_EQ(logs, std::vector<QString>{QString::fromLatin1(c.log)});
        EXPECT_EQ(scan->scanning, 1);
        EXPECT_FALSE(scan->scanButton->isEnabled());
        EXPECT_FALSE(scan->lastResultsCheck->isEnabled());
        EXPECT_TRUE(scan->TimerActive(CScanSlave::TIMER_WATCHDOG));
        EXPECT_TRUE(scan->TimerActive(CScanSlave::TIMER_CLOCK));
    }
}

// Each of the Anew and Location radios shows a warning and then asks for the own password, which
// makes two boxes per pass. When the password is refused, the mode stays Extended and the Extended
// radio stays checked.
TEST_F(SlaveScanTest, ModesAnewAndLocationNeedTheWarningAndTheOwnPassword)
{
    for (bool confirmed : {false, true}) {
        deviceShell.askOwnPassword = [confirmed] { return confirmed; };
        auto scan = Open();
        scan->anewRadio->click();
        EXPECT_EQ(scan->scanMode, confirmed ? MODE_ANEW : MODE_EXPAND);
        scan->locationRadio->click();
        EXPECT_EQ(scan->scanMode, confirmed ? MODE_LOCATION : MODE_EXPAND);
        EXPECT_EQ(scan->expandRadio->isChecked(), !confirmed);
        const auto boxes = platform::TakeShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_TRUE(boxes[0].text.startsWith("Note:This way will delete all the address"));
    }
}

// Only an exact five-byte echo of the start frame from B0M1 stops the watchdog and starts polling.
// A last byte of 0xFF, one byte too few or too many, or another controller leaves the watchdog
// running. When it fires, the error box appears, the end timer is armed and no status poll is ever
// sent.
TEST_F(SlaveScanTest, OnlyAFiveByteStartAnswerStartsThePolling)
{
    struct Case {
        const char* name;
        Bytes reply;
        std::uint32_t source;
        bool polls;
    } cases[] = {
        {"answer", {'Y', 0x50, 0x5C, 0, 0xA5}, kB0M1, true},
        {"0xFF", {'Y', 0x50, 0x5C, 0, 0xFF}, kB0M1, false},
        {"short", {'Y', 0x50, 0x5C, 0}, kB0M1, false},
        {"long", {'Y', 0x50, 0x5C, 0, 0xA5, 0}, kB0M1, false},
        {"other controller", {'Y', 0x50, 0x5C, 0, 0xA5}, 0x0002, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scan = Open();
        scan->OnScan();
        Reply(PURPOSE_SCAN_SLAVE, CMD_DALI_COMMAND, c.reply, c.source);
        EXPECT_EQ(scan->TimerActive(CScanSlave::TIMER_POLL), c.polls);
        EXPECT_EQ(scan->TimerActive(CScanSlave::TIMER_WATCHDOG), !c.polls);
        if (c.polls)
            continue;
        link.ClearSent();
        scan->OnTimer(CScanSlave::TIMER_WATCHDOG);
        const auto boxes = platform::TakeShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Command not response.");
        EXPECT_EQ(boxes[0].icon, platform::MbIcon::Error);
        EXPECT_TRUE(scan->TimerActive(CScanSlave::TIMER_END));
        EXPECT_TRUE(scan->scanButton->isEnabled());
        scan->OnTimer(CScanSlave::TIMER_END);
        EXPECT_EQ(scan->scanning, 0);
        EXPECT_EQ(scan->progress->format(), "Completed");
        EXPECT_TRUE(link.Sent().empty());  // no status poll
    }
}

// Each poll is a READ_STATUS request of kind 39 with no data. A 'Y' reply whose status byte has
// bits 0 and 2 clear ends the search, as with 0x00, 0x02 and 0x08. Polling stops and the block
// reads start. Bit 0 or bit 2 set, a missing status byte, or 'N' keep polling.
TEST_F(SlaveScanTest, StatusBitsZeroAndTwoKeepThePolling)
{
    struct Case {
        Bytes reply;
        bool ended;
    } cases[] = {
        {{'Y', 0x00}, true}, {{'Y', 0x02}, true},  {{'Y', 0x08}, true}, {{'Y', 0x01}, false},
        {{'Y', 0x04}, false}, {{'Y', 0x05}, false}, {{'Y'}, false},      {{'N', 0x00}, false},
    };
    for (const Case& c : cases) {
        // The trace shows 0xEE when the reply has no status byte.
        SCOPED_TRACE(int(c.reply.size() > 1 ? c.reply[1] : 0xEE));
        auto scan = Open();
        scan->OnScan();
        Reply(PURPOSE_SCAN_SLAVE, CMD_DALI_COMMAND, {'Y', 0x50, 0x5C, 0, 0xA5});
        link.ClearSent();
        scan->OnTimer(CScanSlave::TIMER_POLL);
        const auto polls = SentOf(CMD_READ_STATUS);
        ASSERT_EQ(polls.size(), 1u);
        EXPECT_EQ(polls[0].requestKind, 39);
        EXPECT_TRUE(polls[0].data.empty());
        Reply(PURPOSE_SCAN_SLAVE, CMD_READ_STATUS, c.reply);
        EXPECT_EQ(scan->TimerActive(CScanSlave::TIMER_POLL), !c.ended);
        EXPECT_EQ(scan->TimerActive(CScanSlave::TIMER_BLOCK), c.ended);
    }
}

// The four block reads ask for 16 records each at offsets 0, 16, 32 and 48, as {0, 16*i, 16} with
// kind 64. When every block is empty, no gear query is sent, the clock stops and the list stays
// empty.
TEST_F(SlaveScanTest, FourEmptyBlocksCompleteWithAnEmptyList)
{
    auto scan = Open();
    scan->OnScan();
    Reply(PURPOSE_SCAN_SLAVE, CMD_DALI_COMMAND, {'Y', 0x50, 0x5C, 0, 0xA5});
    Reply(PURPOSE_SCAN_SLAVE, CMD_READ_STATUS, {'Y', 0});
    link.ClearSent();
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(scan->TimerActive(CScanSlave::TIMER_BLOCK)) << i;
        scan->OnTimer(CScanSlave::TIMER_BLOCK);
        // Each block read re-arms the watchdog for its own reply.
        EXPECT_TRUE(scan->TimerActive(CScanSlave::TIMER_WATCHDOG));
        Reply(PURPOSE_SCAN_SLAVE, CMD_READ_GEAR_SCAN_RESULTS, Block({}));
    }
    const auto reads = SentOf(CMD_READ_GEAR_SCAN_RESULTS);
    ASSERT_EQ(reads.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(reads[i].data, (Bytes{0, static_cast<std::uint8_t>(16 * i), 16}));
        EXPECT_EQ(reads[i].requestKind, 64);
    }
    ASSERT_TRUE(Pump([&] { return scan->TimerActive(CScanSlave::TIMER_END); }));
    scan->OnTimer(CScanSlave::TIMER_END);
    EXPECT_EQ(scan->list->GetItemCount(), 0);
    EXPECT_EQ(scan->foundEdit->text(), "0");
    EXPECT_TRUE(SentOf(CMD_READ_GEAR_REGISTERS).empty());
    EXPECT_FALSE(scan->TimerActive(CScanSlave::TIMER_CLOCK));
    EXPECT_TRUE(scan->scanButton->isEnabled());
}

// Answers to polls and reads already on their way when the search has ended: neither a late
// "ended" answer nor a block reply nobody asked for restarts or doubles the block reads, and a
// status answer right after a gear-query reply does not take that reply's place.
TEST_F(SlaveScanTest, LateStatusAndBlockAnswersNeitherRestartNorDoubleTheRun)
{
    // Gear queries are silenced so the test answers each one itself and can send a status answer
    // right behind it.
    auto scan = Open();
    link.Silence(CMD_READ_GEAR_REGISTERS);
    scan->OnScan();
    Reply(PURPOSE_SCAN_SLAVE, CMD_DALI_COMMAND, {'Y', 0x50, 0x5C, 0, 0xA5});
    Reply(PURPOSE_SCAN_SLAVE, CMD_READ_STATUS, {'Y', 0});
    link.ClearSent();
    const Bytes first = Block({Record(0, 6, 1), Record(1, 6, 1)});
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(scan->TimerActive(CScanSlave::TIMER_BLOCK)) << i;
        scan->OnTimer(CScanSlave::TIMER_BLOCK);
        // A late "ended" status arrives before each block reply. It must neither start the reads
        // again nor send another block request.
        Reply(PURPOSE_SCAN_SLAVE, CMD_READ_STATUS, {'Y', 0});
        Reply(PURPOSE_SCAN_SLAVE, CMD_READ_GEAR_SCAN_RESULTS, i == 0 ? first : Block({}));
        Reply(PURPOSE_SCAN_SLAVE, CMD_READ_GEAR_SCAN_RESULTS, first);  // asked by nobody
    }
    // One more late status after the last block must not start a fifth read.
    Reply(PURPOSE_SCAN_SLAVE, CMD_READ_STATUS, {'Y', 0});
    EXPECT_FALSE(scan->TimerActive(CScanSlave::TIMER_BLOCK));
    const auto reads = SentOf(CMD_READ_GEAR_SCAN_RESULTS);
    ASSERT_EQ(reads.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(reads[i].data, (Bytes{0, static_cast<std::uint8_t>(16 * i), 16})) << i;
    // The unasked copies of the first block add no records; only the two records from the asked
    // reply count.
    EXPECT_EQ(CScanSlave::Table().recordCount, 2);
    // Queries go out one at a time. Each one is awaited, answered, and then followed by a status
    // answer that must not be taken as the next query's reply.
    for (std::size_t query = 1; query <= 2; ++query) {
        ASSERT_TRUE(Pump([&] { return SentOf(CMD_READ_GEAR_REGISTERS).size() == query; })) << query;
        Reply(PURPOSE_SCAN_SLAVE, CMD_READ_GEAR_REGISTERS, kQueryReply);
        Reply(PURPOSE_SCAN_SLAVE, CMD_READ_STATUS, {'Y', 0});
    }
    ASSERT_TRUE(Pump([&] { return scan->TimerActive(CScanSlave::TIMER_END); }));
    scan->OnTimer(CScanSlave::TIMER_END);
    EXPECT_EQ(SentOf(CMD_READ_GEAR_REGISTERS).size(), 2u);
    ASSERT_EQ(scan->list->GetItemCount(), 2);
    for (int row = 0; row < 2; ++row) {
        // Both rows take their MAC and group from kQueryReply, which gives "A1B2C3" and "0102".
        EXPECT_EQ(Cell(*scan, row, 0), QStringLiteral("B0M1A%1").arg(row));
        EXPECT_EQ(Cell(*scan, row, 2), "A1B2C3") << row;
        EXPECT_EQ(Cell(*scan, row, 6), "0102") << row;
    }
    EXPECT_EQ(scan->foundEdit->text(), "2");
}

// Rows follow the order in which records arrived across the blocks, not their addresses. The first
// block claims 5 records but carries 1, so only the carried record is kept. That gives 3 records,
// and blockStart has reached 64 after the four blocks of 16.
TEST_F(SlaveScanTest, RecordsInArrivalOrderAndTheRowTexts)
{
    auto scan = Open();
    link.Answer(CMD_READ_GEAR_REGISTERS, kQueryReply);
    scan->OnLastResults();
    // The first block claims more records than it carries: only the carried one is kept.
    const std::vector<Bytes> blocks = {Block({Record(7, 0x08, 2)}, 5), Block({Record(0, 0x06, 1)}),
                                       Block({Record(3, 0x33, 12)}), Block({})};
    for (const Bytes& b : blocks) {
        scan->OnTimer(CScanSlave::TIMER_BLOCK);
        Reply(PURPOSE_SCAN_SLAVE, CMD_READ_GEAR_SCAN_RESULTS, b);
    }
    EXPECT_EQ(CScanSlave::Table().recordCount, 3);
    EXPECT_EQ(CScanSlave::Table().blockStart, 64);
    ASSERT_TRUE(Pump([&] { return scan->TimerActive(CScanSlave::TIMER_END); }));
    scan->OnTimer(CScanSlave::TIMER_END);
    const auto queries = SentOf(CMD_READ_GEAR_REGISTERS);
    ASSERT_EQ(queries.size(), 3u);
    // Each gear query carries the gear's address followed by the fixed bytes 0x48, 0 and 4, with
    // kind 3.
    EXPECT_EQ(queries[0].data, (Bytes{7, 0x48, 0, 4}));
    EXPECT_EQ(queries[0].requestKind, 3);
    ASSERT_EQ(scan->list->GetItemCount(), 3);
    // The columns are ID, model from DeviceType.ini, MAC, version, status, type, group and
    // address. Only A0 shows "Exist" because "Old" holds that address, and type 0x33 has no entry
    // in the file.
    const QStringList row0 = {"B0M1A7", "DALI-COLOUR", "A1B2C3", "02", "", "08", "0102", "7"};
    const QStringList row1 = {"B0M1A0", "DALI-LED", "A1B2C3", "01", "Exist", "06", "0102", "0"};
    const QStringList row2 = {"B0M1A3", "Unknown", "A1B2C3", "12", "", "33", "0102", "3"};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(Cell(*scan, 0, c), row0[c]) << c;
        EXPECT_EQ(Cell(*scan, 1, c), row1[c]) << c;
        EXPECT_EQ(Cell(*scan, 2, c), row2[c]) << c;
    }
    EXPECT_EQ(scan->foundEdit->text(), "3");
    EXPECT_EQ(scan->progress->format(), "Completed");
}

// Four blocks of 17 records give 68, more than 64. The run stops with one "Data Error!" box, the
// table is capped at 64 records and no gear query is sent.
TEST_F(SlaveScanTest, MoreThanSixtyFourRecordsGiveDataErrorAndNoQuery)
{
    auto scan = Open();
    scan->OnLastResults();
    std::vector<Bytes> seventeen;
    for (int i = 0; i < 17; ++i)
        seventeen.push_back(Record(static_cast<std::uint8_t>(i), 6, 1));
    for (int i = 0; i < 4; ++i) {
        scan->OnTimer(CScanSlave::TIMER_BLOCK);
        Reply(PURPOSE_SCAN_SLAVE, CMD_READ_GEAR_SCAN_RESULTS, Block(seventeen));
    }
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Data Error!");
    EXPECT_EQ(CScanSlave::Table().recordCount, 64);
    EXPECT_FALSE(scan->TimerActive(CScanSlave::TIMER_BLOCK));
    EXPECT_FALSE(scan->WorkerActive());
    // Pump with a condition that never holds just waits its bound, which leaves time for a wrongly
    // started query to show up.
    Pump([] { return false; }, 50);
    EXPECT_TRUE(SentOf(CMD_READ_GEAR_REGISTERS).empty());
}

// A gear query that gets no reply, or a reply one byte shorter than kQueryReply, still lists the
// gear. Its MAC and group are then zero-filled as "000000" and "0000".
TEST_F(SlaveScanTest, AnUnansweredShortOrForeignQueryStillListsTheRow)
{
    struct Case {
        const char* name;
        std::optional<Bytes> answer;
    } cases[] = {{"silent", std::nullopt}, {"short", Bytes{'Y', 8, 1, 2, 0, 0, 0xC3, 0xB2, 0}}};
    g_comTimeout = 40;  // these queries get no event: their wait runs out
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scan = Open();
        if (c.answer)
            link.Answer(CMD_READ_GEAR_REGISTERS, *c.answer);
        else
            link.Silence(CMD_READ_GEAR_REGISTERS);
        scan->OnLastResults();
        for (int i = 0; i < 4; ++i) {
            scan->OnTimer(CScanSlave::TIMER_BLOCK);
            Reply(PURPOSE_SCAN_SLAVE, CMD_READ_GEAR_SCAN_RESULTS, Block(i == 0 ? std::vector<Bytes>{Record(4, 6, 1)} : std::vector<Bytes>{}));
        }
        ASSERT_TRUE(Pump([&] { return scan->TimerActive(CScanSlave::TIMER_END); }));
        ASSERT_EQ(scan->list->GetItemCount(), 1);
        EXPECT_EQ(Cell(*scan, 0, COL_MAC), "000000");
        EXPECT_EQ(Cell(*scan, 0, COL_GROUP), "0000");
    }
    // A reply from another controller is not taken either.
    auto scan = Open();
    // A block reply from another controller is not taken, so blockStart stays 0 after the read.
    scan->OnLastResults();
    scan->OnTimer(CScanSlave::TIMER_BLOCK);
    Reply(PURPOSE_SCAN_SLAVE, CMD_READ_GEAR_SCAN_RESULTS, Block({Record(1, 6, 1)}), 0x0002);
    EXPECT_EQ(CScanSlave::Table().blockStart, 0);
}

// Last results skips the search: nothing is sent, neither clock nor poll starts, and scanning
// stays 0. The block timer is armed at once, and its first tick sends a read.
TEST_F(SlaveScanTest, LastResultsStartsNoSearchAndNoClock)
{
    auto scan = Open();
    scan->OnLastResults();
    EXPECT_TRUE(link.Sent().empty());
    EXPECT_TRUE(scan->TimerActive(CScanSlave::TIMER_BLOCK));
    EXPECT_FALSE(scan->TimerActive(CScanSlave::TIMER_CLOCK));
    EXPECT_FALSE(scan->TimerActive(CScanSlave::TIMER_POLL));
    EXPECT_EQ(scan->scanning, 0);
    EXPECT_TRUE(scan->lastResultsCheck->isChecked());
    EXPECT_FALSE(scan->scanButton->isEnabled());
    EXPECT_EQ(scan->progress->format(), "Scanning ...");
    scan->OnTimer(CScanSlave::TIMER_BLOCK);
    const auto sent = link.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, CMD_READ_GEAR_SCAN_RESULTS);
}

// OK during a run empties the list and the count before asking. No sends nothing, keeps scanning
// and leaves the dialog open. Yes sends the stop frame ending in 0xFF, clears scanning and accepts
// the dialog.
TEST_F(SlaveScanTest, OkDuringARunEmptiesTheListAsksAndSendsTheStopOnYes)
{
    auto scan = Open();
    ListGear(*scan, {Record(1, 6, 1)});
    scan->OnScan();
    link.Answer(CMD_READ_GEAR_REGISTERS, kQueryReply);
    // A row is inserted by hand so that the emptying of the list can be seen.
    scan->list->InsertItem(0, QStringLiteral("B0M1A1"));
    link.ClearSent();
    platform::QueueMessageBoxAnswer(platform::MbAnswer::No);
    scan->OnOk();
    EXPECT_EQ(scan->list->GetItemCount(), 0);
    EXPECT_EQ(scan->foundEdit->text(), "0");
    EXPECT_EQ(scan->result(), 0);
    EXPECT_TRUE(link.Sent().empty());
    EXPECT_EQ(scan->scanning, 1);
    auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Are you sure to stop scan?");

    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    scan->OnOk();
    const auto sent = link.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data, (Bytes{0x50, 0x5C, 0x00, 0xFF}));
    EXPECT_EQ(scan->scanning, 0);
    EXPECT_EQ(scan->result(), QDialog::Accepted);
}

// Each clock tick counts one second whatever clockMs is. After 1199 ticks the edit shows 00:19:59
// with no box. The 1200th tick shows 00:20:00, shows "Timeout,Failure", stops polling and arms the
// end timer.
TEST_F(SlaveScanTest, TwentyMinutesOfSearchEndTheRun)
{
    auto scan = Open();
    scan->OnScan();
    Reply(PURPOSE_SCAN_SLAVE, CMD_DALI_COMMAND, {'Y', 0x50, 0x5C, 0, 0xA5});
    for (int s = 0; s < 20 * 60 - 1; ++s)
        scan->OnTimer(CScanSlave::TIMER_CLOCK);
    EXPECT_EQ(scan->elapsedEdit->text(), "00:19:59");
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
    scan->OnTimer(CScanSlave::TIMER_CLOCK);
    EXPECT_EQ(scan->elapsedEdit->text(), "00:20:00");
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Timeout,Failure");
    EXPECT_FALSE(scan->TimerActive(CScanSlave::TIMER_POLL));
    EXPECT_TRUE(scan->TimerActive(CScanSlave::TIMER_END));
}

// Add all skips A0, which is already in the project. It reads information for the other three rows
// at twice g_comTimeout with kind 42, then registers each gear. Every row then reads "Exist", and
// a second Add all sends nothing. Only gear 2 answers, so only it stores sub-model 8 and features
// 0x22.
TEST_F(SlaveScanTest, AddAllRegistersEveryRowNotThereAndASecondOneNothing)
{
    g_comTimeout = 300;  // the silent gear's waits run out (3 T each)
    auto scan = Open();
    ListGear(*scan, {Record(0, 0x06, 1), Record(2, 0x08, 3), Record(4, 0xE0, 1), Record(5, 0xE8, 2)});
    // Gear 2 answers its information (a DT8 sub-model with features 0x22); the others stay silent.
    link.Silence(CMD_READ_GEAR_INFO);
    // Only the information request for address 2 is answered, through a posted reply. The other
    // two run out their wait.
    link.onSend = [this](const SendRequest& r) {
        if (r.command && r.command->command == CMD_READ_GEAR_INFO && r.command->data[0] == 2)
            platform::Post([this] { Reply(PURPOSE_SCAN_SLAVE, CMD_READ_GEAR_INFO, {'Y', 3, 8, 0x22, 0, 0, 0, 0}); });
    };
    scan->OnAddAll();
    EXPECT_TRUE(scan->addAllCheck->isChecked());
    // Both the worker and the add-all state must have ended before the checks. The extra event
    // processing lets posted UI updates arrive.
    ASSERT_TRUE(Pump([&] { return !scan->WorkerActive() && !scan->AddingAll(); }));
    platform::ProcessUiEvents(5);
    // The hook captures this fixture, so it is cleared before later sends.
    link.onSend = nullptr;
    EXPECT_FALSE(scan->addAllCheck->isChecked());
    const auto infos = SentOf(CMD_READ_GEAR_INFO);
    ASSERT_EQ(infos.size(), 3u);  // A0 is in the project already
    EXPECT_EQ(infos[0].data, Bytes{2});
    EXPECT_EQ(infos[0].timeoutMs, 2 * g_comTimeout.load());
    EXPECT_EQ(infos[0].requestKind, 42);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(Cell(*scan, row, COL_STATUS), "Exist");

    struct Case {
        const char* id;
        const char* table;
        const char* name;
        int image;
        std::uint8_t type;
        std::uint8_t features;
    } cases[] = {{"B0M1A2", "Tab_DALI_BALLAST", "DALI-COLOUR#A2", 3, 0x08, 0x22},
                 {"B0M1A4", "Tab_DALI_KEY", "Keys#A4", 5, 0xE0, 0},
                 {"B0M1A5", "Tab_DALI_SENSOR", "Sensor#A5", 4, 0xE8, 0}};
    // Each type goes to its own table: 0x08 to the ballast table, 0xE0 to keys and 0xE8 to
    // sensors. The tree item is named model#A<address> under Lobby#M1 and carries the image index
    // and the presence data of that gear.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Count(QStringLiteral("MachineTab"), QString::fromLatin1(c.id)), 1);
        EXPECT_EQ(Count(QString::fromLatin1(c.table), QString::fromLatin1(c.id)), 1);
        QTreeWidgetItem* item = Find(QString::fromLatin1(c.name));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->parent(), Find(QStringLiteral("Lobby#M1")));
        int address = 0, b = 0, m = 0;
        ParseGearId(QString::fromLatin1(c.id), &b, &m, &address);
        EXPECT_EQ(CClassView::ItemDataOf(item), devtree::ItemData(0, 1, std::uint8_t(address)));
        EXPECT_EQ(item->data(0, Qt::UserRole + 1).toInt(), c.image);
        EXPECT_TRUE(devtree::IsSlavePresent(0, 1, address));
        EXPECT_EQ(devtree::SlaveDeviceType(0, 1, address), c.type);
        EXPECT_EQ(devtree::SlaveDt8Features(0, 1, address), c.features);
        EXPECT_EQ(g_deviceModel.buses[0].masters[1].slaves[address].liveCountdown.load(), LIVENESS_FRESH);
    }
    EXPECT_EQ(devtree::SlaveCount(0, 1), 4);
    // The MachineTab row for A2 holds the query's MAC, the version as "03", the type as "08", the
    // tree value 3, the answered sub-model 8 and the features 0x22 stored as 34.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CtrlName||'/'||CtrlMAC||'/'||CtrlVersion||'/'||CtrlModel||'/'||"
                                    "CtrlTree||'/'||CtrlSubModel1||'/'||CtrlFeatures1 FROM MachineTab WHERE CtrId=?"),
                     {QStringLiteral("B0M1A2")}),
              "DALI-COLOUR/A1B2C3/03/08/3/8/34");
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CtrlSubModel1 FROM MachineTab WHERE CtrId=?"), {QStringLiteral("B0M1A4")}),
              "0");
    // Group 0x0102: groups 1 and 8.
    for (int g = 0; g < 16; ++g)
        EXPECT_EQ(Scalar(QStringLiteral("SELECT SG%1Use FROM Tab_DALI_BALLAST WHERE CtrId=?").arg(g),
                         {QStringLiteral("B0M1A2")}),
                  g == 1 || g == 8 ? "1" : "0")
            << g;

    link.ClearSent();
    scan->OnAddAll();
    ASSERT_TRUE(Pump([&] { return !scan->WorkerActive() && !scan->AddingAll(); }));
    EXPECT_TRUE(SentOf(CMD_READ_GEAR_INFO).empty());
}

TEST_F(SlaveScanTest, WhileAddAllRunsAddChangeIdScanAndLastResultsDoNothing)
{
    // A long time-out keeps the silenced information request waiting while the checks run.
    g_comTimeout = 2000;
    auto scan = Open();
    ListGear(*scan, {Record(3, 0x06, 1)});
    link.Silence(CMD_READ_GEAR_INFO);
    scan->list->selectRow(0);
    scan->OnAddAll();
    ASSERT_TRUE(Pump([&] { return SentOf(CMD_READ_GEAR_INFO).size() == 1; }));
    // While Add all runs, the Add, Change ID, Scan and Last results controls are disabled. Calling
    // their slots directly does nothing either: no box appears, no request is added and the list
    // stays as it is.
    for (QWidget* w : std::initializer_list<QWidget*>{scan->addButton, scan->changeIdButton, scan->scanButton,
                                                     scan->lastResultsCheck})
        EXPECT_FALSE(w->isEnabled());
    scan->OnAdd();
    scan->OnChangeId();
    scan->OnScan();
    scan->OnLastResults();
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
    EXPECT_EQ(link.Sent().size(), 1u);
    EXPECT_EQ(scan->list->GetItemCount(), 1);
    // The answer ends Add all, so the controls are enabled again and the gear is registered.
    Reply(PURPOSE_SCAN_SLAVE, CMD_READ_GEAR_INFO, {'Y', 0, 6, 0, 0, 0, 0, 0});
    ASSERT_TRUE(Pump([&] { return !scan->AddingAll(); }));
    EXPECT_TRUE(scan->addButton->isEnabled());
    EXPECT_TRUE(scan->scanButton->isEnabled());
    EXPECT_EQ(Count(QStringLiteral("MachineTab"), QStringLiteral("B0M1A3")), 1);
}

// Checking Off/Max first sends Dt8RgbwBlock(80), a 23-byte register write, then starts the test
// timer and locks the interval box. With a row selected, the ticks alternate between the all-off
// frame {80, 0, 0, 0} and the selected gear at maximum {address, 0, 0, 5}. Unchecking frees the
// interval box, but the timer runs until the next off frame and then stops.
TEST_F(SlaveScanTest, TestInstallFramesAndSteps)
{
    auto scan = Open();
    ListGear(*scan, {Record(3, 0x06, 1)});
    // testToggle is static, so it is reset here to give the alternation a known start.
    CScanSlave::testToggle = 0;
    scan->offMaxCheck->click();
    auto sent = link.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, CMD_WRITE_GEAR_REGISTERS);
    EXPECT_EQ(sent[0].requestKind, 6);
    EXPECT_EQ(sent[0].data, Dt8RgbwBlock(80));
    EXPECT_EQ(sent[0].data.size(), 23u);
    EXPECT_TRUE(scan->TimerActive(CScanSlave::TIMER_TEST));
    EXPECT_FALSE(scan->intervalBox->isEnabled());

    // No selected row: nothing, the timer goes on.
    link.ClearSent();
    scan->OnTimer(CScanSlave::TIMER_TEST);
    EXPECT_TRUE(link.Sent().empty());
    EXPECT_TRUE(scan->TimerActive(CScanSlave::TIMER_TEST));

    scan->list->selectRow(0);
    scan->OnTimer(CScanSlave::TIMER_TEST);  // all off
    scan->OnTimer(CScanSlave::TIMER_TEST);  // the selected gear at maximum
    scan->OnTimer(CScanSlave::TIMER_TEST);  // all off
    scan->offMaxCheck->click();             // unchecked: the interval box only
    EXPECT_TRUE(scan->intervalBox->isEnabled());
    scan->OnTimer(CScanSlave::TIMER_TEST);  // one more maximum
    EXPECT_TRUE(scan->TimerActive(CScanSlave::TIMER_TEST));
    scan->OnTimer(CScanSlave::TIMER_TEST);  // off, and the end
    EXPECT_FALSE(scan->TimerActive(CScanSlave::TIMER_TEST));
    std::vector<Bytes> data;
    for (const auto& s : link.Sent()) {
        EXPECT_EQ(s.command, CMD_DALI_COMMAND);
        data.push_back(s.data);
    }
    EXPECT_EQ(data, (std::vector<Bytes>{{80, 0, 0, 0}, {3, 0, 0, 5}, {80, 0, 0, 0}, {3, 0, 0, 5}, {80, 0, 0, 0}}));

    // Min + Max: the other gear at minimum; checking it unchecks the other box.
    scan->offMaxCheck->click();
    link.ClearSent();
    scan->minMaxCheck->click();
    EXPECT_FALSE(scan->offMaxCheck->isChecked());
    scan->OnTimer(CScanSlave::TIMER_TEST);
    scan->OnTimer(CScanSlave::TIMER_TEST);
    sent = link.Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].data, Dt8RgbwBlock(80));
    EXPECT_EQ(sent[1].data, (Bytes{3, 0, 0, 5}));
    EXPECT_EQ(sent[2].data, (Bytes{80, 0, 0, 6}));
}

// Add and Change ID each refuse twice, first with no selected row and then for A0, which the
// project already holds.
TEST_F(SlaveScanTest, AddAndChangeIdRefuseNoSelectionAndAnExistingGear)
{
    auto scan = Open();
    ListGear(*scan, {Record(0, 0x06, 1)});
    scan->OnAdd();
    scan->OnChangeId();
    scan->list->selectRow(0);
    scan->OnAdd();
    scan->OnChangeId();
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].text, "Please select the device.");
    EXPECT_EQ(boxes[1].text, "Please select the device.");
    EXPECT_EQ(boxes[2].text, "The device already exists.");
    EXPECT_EQ(boxes[3].text, "The device already exists.");
}

// Destroying the dialog requests one device list refresh.
TEST_F(SlaveScanTest, ClosingRefillsTheDeviceList)
{
    auto scan = Open();
    scan.reset();
    EXPECT_EQ(refreshes, 1);
}

// ---- CAddSlave

TEST_F(SlaveScanTest, NameRule)
{
    // Only an empty name and a name containing '#' are refused. A name of spaces only, or with a
    // space inside it, is accepted with an empty problem text.
    struct Case {
        const char* name;
        const char* problem;
    } cases[] = {{"", "Please enter a name"}, {"Lamp#2", "Name contains illegal characters."}, {"   ", ""},
                 {"Lamp 2", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(NameProblem(QString::fromLatin1(c.name)), QString::fromLatin1(c.problem)) << c.name;
}

// The add dialog is filled from the row's model, MAC and version. OK disables itself, sends one
// information request under PURPOSE_ADD_SLAVE, and marks the row "Exist" before any answer comes.
// An answer from another controller is ignored. The own answer stores sub-model 8 and features
// 0x40, which is 64. With no answer at 40 ms, both stay 0. In both cases the gear is registered
// and the close timer starts.
TEST_F(SlaveScanTest, AddOfAScannedGearMarksTheRowReadsItsInformationAndRegistersIt)
{
    for (bool answered : {false, true}) {
        SCOPED_TRACE(answered);
        g_comTimeout = answered ? 2000 : 40;
        auto scan = Open();
        ListGear(*scan, {Record(answered ? 6 : 7, 0x08, 4)});
        scan->list->selectRow(0);
        link.Silence(CMD_READ_GEAR_INFO);
        // g_addSlaveRequest names the gear and purpose for the dialog, so it is set before the
        // dialog is constructed.
        g_addSlaveRequest = {Cell(*scan, 0, COL_ID), PURPOSE_SCAN_SLAVE};
        CAddSlave dialog(scan.get());
        // The scan dialog is pointed at this stack dialog and cleared at the end of each pass,
        // before the dialog goes out of scope.
        scan->addSlaveDlg = &dialog;
        EXPECT_EQ(dialog.nameEdit->text(), "DALI-COLOUR");
        EXPECT_EQ(dialog.macEdit->text(), "A1B2C3");
        EXPECT_EQ(dialog.editionEdit->text(), "04");
        dialog.nameEdit->setText(QStringLiteral("Desk"));
        dialog.locationEdit->setText(QStringLiteral("Room 4"));
        dialog.okButton->click();
        EXPECT_FALSE(dialog.okButton->isEnabled());
        ASSERT_TRUE(Pump([&] { return SentOf(CMD_READ_GEAR_INFO).size() == 1; }));
        const auto info = SentOf(CMD_READ_GEAR_INFO)[0];
        EXPECT_EQ(info.purpose, PURPOSE_ADD_SLAVE);
        EXPECT_EQ(info.timeoutMs, g_comTimeout.load());
        if (answered) {
            Pump([&] { return Cell(*scan, 0, COL_STATUS) == "Exist"; }, 1000);
            EXPECT_EQ(Cell(*scan, 0, COL_STATUS), "Exist");
            dialog.okButton->click();  // disabled: nothing
            Reply(PURPOSE_ADD_SLAVE, CMD_READ_GEAR_INFO, {'Y', 2, 8, 0x40, 0, 0, 0, 0}, 0x0002);  // other controller
            Reply(PURPOSE_ADD_SLAVE, CMD_READ_GEAR_INFO, {'Y', 2, 8, 0x40, 0, 0, 0, 0});
        }
        ASSERT_TRUE(Pump([&] { return dialog.CloseTimerActive(); }));
        platform::ProcessUiEvents(5);
        EXPECT_EQ(SentOf(CMD_READ_GEAR_INFO).size(), 1u);
        const QString id = answered ? "B0M1A6" : "B0M1A7";
        EXPECT_EQ(Scalar(QStringLiteral("SELECT CtrlName||'/'||CtrlLocation||'/'||CtrlSubModel1||'/'||CtrlFeatures1 "
                                        "FROM MachineTab WHERE CtrId=?"),
                         {id}),
                  answered ? "Desk/Room 4/8/64" : "Desk/Room 4/0/0");
        EXPECT_NE(Find(QStringLiteral("Desk#A%1").arg(answered ? 6 : 7)), nullptr);
        EXPECT_EQ(devtree::SlaveDt8Features(0, 1, answered ? 6 : 7), answered ? 0x40 : 0);
        // The close timer's handler accepts the dialog.
        dialog.OnCloseTimer();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        scan->addSlaveDlg = nullptr;
        link.ClearSent();
    }
}

// The add of a scanned gear waits for the gear's information only when the link took the
// request: a refused send registers the gear at once with the information left 0. T is long
// enough that a wait shows as a gear that is not registered within the test's bound.
TEST_F(SlaveScanTest, TheAddWaitsForTheInformationOnlyWhenTheLinkTookTheRequest)
{
    g_comTimeout = 60000;
    struct Case {
        const char* what;
        int sendResult;
        std::uint8_t address;
        const char* stored;
    };
    const Case cases[] = {
        {"taken and answered", 1, 6, "Desk/8/64"},
        {"not taken", 0, 7, "Desk/0/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto scan = Open();
        ListGear(*scan, {Record(c.address, 0x08, 4)});
        scan->list->selectRow(0);
        link.Answer(CMD_READ_GEAR_INFO, {'Y', 2, 8, 0x40, 0, 0, 0, 0});
        link.ClearSent();
        // sendResult 0 makes the fake link report the send as not taken. The request is still
        // recorded, so one information request is counted in both cases.
        link.sendResult = c.sendResult;
        bool registered = false;
        // Clicking Add opens the add dialog modally and blocks until it closes. This single shot
        // runs inside that modal loop. It fills in the name, presses OK, and waits up to 30 s for
        // registration to start the close timer, then rejects to end the loop.
        QTimer::singleShot(0, [&] {
            auto* add = qobject_cast<CAddSlave*>(QApplication::activeModalWidget());
            ASSERT_NE(add, nullptr);
            add->nameEdit->setText(QStringLiteral("Desk"));
            add->okButton->click();
            registered = Pump([add] { return add->CloseTimerActive(); }, 30000);
            add->reject();
        });
        scan->addButton->click();
        // The link is set back to taking sends before the checks, so later sends behave normally.
        link.sendResult = 1;
        EXPECT_TRUE(registered);
        EXPECT_EQ(SentOf(CMD_READ_GEAR_INFO).size(), 1u);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT CtrlName||'/'||CtrlSubModel1||'/'||CtrlFeatures1 FROM MachineTab "
                                        "WHERE CtrId=?"),
                         {QStringLiteral("B0M1A%1").arg(c.address)}),
                  c.stored);
    }
}

// Editing a stored gear fills the dialog from the database. OK renames the tree item, updates the
// database row and changes the name and location cells of the open device list row. The link is
// not used.
TEST_F(SlaveScanTest, EditOfAStoredGearRenamesTreeDatabaseAndListRow)
{
    Add({0, 1, 9, 3, QStringLiteral("Spot"), QStringLiteral("06"), QStringLiteral("0A0B0C"), QStringLiteral("5"),
         QStringLiteral("Hall")});
    view->FillDeviceTree();
    Select(QStringLiteral("Lobby#M1"));
    CDriverListView* l = MakeList();
    DeviceWindowsOpen().deviceListView = l;
    // The list is filled and its workers are awaited, so the row for B0M1A9 exists before the
    // edit.
    l->RefreshList(true);
    WaitWorkers();
    const int row = l->FindRowById(QStringLiteral("B0M1A9"));
    ASSERT_GE(row, 0);
    Select(QStringLiteral("Spot#A9"));
    g_addSlaveRequest = {QStringLiteral("B0M1A9"), 2};
    {
        CAddSlave dialog;
        EXPECT_EQ(dialog.nameEdit->text(), "Spot");
        EXPECT_EQ(dialog.modelEdit->text(), "DALI-LED");
        EXPECT_EQ(dialog.macEdit->text(), "0A0B0C");
        EXPECT_EQ(dialog.locationEdit->text(), "Hall");
        dialog.nameEdit->setText(QStringLiteral("Spot 2"));
        dialog.locationEdit->setText(QStringLiteral("Foyer"));
        dialog.okButton->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_NE(Find(QStringLiteral("Spot 2#A9")), nullptr);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CtrlName||'/'||CtrlLocation FROM MachineTab WHERE CtrId=?"),
                     {QStringLiteral("B0M1A9")}),
              "Spot 2/Foyer");
    EXPECT_EQ(Cell(row, 1), "Spot 2");
    EXPECT_EQ(Cell(row, 7), "Foyer");
    EXPECT_TRUE(link.Sent().empty());

    // A gear the list does not show: the list stays as it is.
    Select(QStringLiteral("Old#A0"));
    // B0M1A0 has no row in the list, so only the tree and the database change.
    g_addSlaveRequest = {QStringLiteral("B0M1A0"), 2};
    {
        CAddSlave dialog;
        dialog.nameEdit->setText(QStringLiteral("New"));
        dialog.okButton->click();
    }
    // The test empties the list itself before removing it from DeviceWindowsOpen.
    l->listCtrl->DeleteAllItems();
    EXPECT_NE(Find(QStringLiteral("New#A0")), nullptr);
    DeviceWindowsOpen().deviceListView = nullptr;
}

// ---- CSlaveChangeID

class SlaveChangeIdTest : public SlaveScanTest {
protected:
    // The gears are at 5 and 7, with a query reply whose random-address bytes are 0x2C, 0x1B and
    // 0x0A. The change request later carries them as 0x0A, 0x1B, 0x2C, the reverse of their order
    // in the reply. Row 0, gear 5, is selected.
    void SetUp() override
    {
        SlaveScanTest::SetUp();
        scan = Open();
        ListGear(*scan, {Record(5, 0x06, 1), Record(7, 0x06, 1)}, {'Y', 8, 0, 1, 0, 0, 0x2C, 0x1B, 0, 0x0A});
        scan->list->selectRow(0);
    }
    std::unique_ptr<CScanSlave> scan;
};

// The list offers B0M1A0 to B0M1A63. The request is {old address, three random-address bytes, new
// address} with kind 65. It starts timer 1 and locks the controls. A bare 'Y' from B0M1 is the
// only reply taken: it shows the success box, renames the row to the new address, stops timer 1
// and arms timer 3, whose tick closes the dialog rejected.
TEST_F(SlaveChangeIdTest, ListAndRequest)
{
    CSlaveChangeID dialog(scan.get());
    scan->changeIdDlg = &dialog;
    ASSERT_EQ(dialog.addressList->count(), 64);
    EXPECT_EQ(dialog.addressList->itemText(0), "B0M1A0");
    EXPECT_EQ(dialog.addressList->itemText(63), "B0M1A63");
    EXPECT_EQ(dialog.controllerEdit->text(), "B0M1");
    EXPECT_EQ(dialog.promptEdit->text(), "Choose a new Slave ID,you want to change.");
    dialog.addressList->setCurrentIndex(12);
    dialog.OnChange();
    const auto sent = SentOf(CMD_CHANGE_GEAR_ADDRESS);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data, (Bytes{5, 0x0A, 0x1B, 0x2C, 12}));
    EXPECT_EQ(sent[0].requestKind, 65);
    EXPECT_EQ(sent[0].purpose, PURPOSE_SLAVE_CHANGE_ID);
    EXPECT_EQ(sent[0].destination, kB0M1);
    EXPECT_TRUE(dialog.TimerActive(1));
    EXPECT_FALSE(dialog.changeButton->isEnabled());
    EXPECT_FALSE(dialog.addressList->isEnabled());

    // Another controller, or two data bytes: ignored.
    Reply(PURPOSE_SLAVE_CHANGE_ID, CMD_CHANGE_GEAR_ADDRESS, {'Y'}, 0x0002);
    Reply(PURPOSE_SLAVE_CHANGE_ID, CMD_CHANGE_GEAR_ADDRESS, {'Y', 0});
    EXPECT_TRUE(dialog.TimerActive(1));
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());

    Reply(PURPOSE_SLAVE_CHANGE_ID, CMD_CHANGE_GEAR_ADDRESS, {'Y'});
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Successfully changed ! ");
    EXPECT_EQ(Cell(*scan, 0, COL_ID), "B0M1A12");
    EXPECT_FALSE(dialog.TimerActive(1));
    EXPECT_TRUE(dialog.TimerActive(3));
    dialog.OnTimer(3);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    scan->changeIdDlg = nullptr;
}

TEST_F(SlaveChangeIdTest, CaptionsAndPromptFollowTheLanguage)
{
    const int saved = g_chineseUi;
    struct Case {
        int chinese;
        const char* scanTitle;
        const char* prompt;
    };
    const Case cases[] = {
        {0, "Scan Slave Gear", "Choose a new Slave ID,you want to change."},
        {1, "扫描从设备", "请选择要修改成的新从设备号。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chinese);
        g_chineseUi = c.chinese;
        ASSERT_TRUE(platform::SetChineseTranslator(c.chinese != 0));
        // A second scan dialog is built only to read its title and is destroyed before the change
        // dialog is built.
        auto other = std::make_unique<CScanSlave>();
        EXPECT_EQ(other->windowTitle(), QString::fromUtf8(c.scanTitle));
        other.reset();
        CSlaveChangeID dialog(scan.get());
        EXPECT_EQ(dialog.promptEdit->text(), QString::fromUtf8(c.prompt));
    }
    g_chineseUi = saved;
    platform::SetChineseTranslator(saved != 0);
}

TEST_F(SlaveChangeIdTest, RefusalsQuestionsTimeoutAndTypedText)
{
    // The order below matters. Each refusal must leave the sent list empty so that the later
    // request is the only one.
    CSlaveChangeID dialog(scan.get());
    scan->changeIdDlg = &dialog;
    // A device of the project at the address: refused, nothing sent.
    dialog.addressList->setCurrentIndex(0);
    dialog.OnChange();
    auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The Master ID  already exist.");
    // Another row's address, and the gear's own: the question; No sends nothing.
    for (int address : {7, 5}) {
        dialog.addressList->setCurrentIndex(address);
        platform::QueueMessageBoxAnswer(platform::MbAnswer::No);
        dialog.OnChange();
        boxes = platform::TakeShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << address;
        EXPECT_TRUE(boxes[0].text.startsWith("Detected the address device already exists"));
    }
    // Typed text selects no address.
    dialog.addressList->setEditText(QStringLiteral("B0M1A30"));
    // Text typed into the list selects no address, so the change sends nothing.
    dialog.OnChange();
    EXPECT_TRUE(link.Sent().empty());

    // Yes to the gear's own address: sent with equal addresses; no reply: the time-out.
    dialog.addressList->setCurrentIndex(5);
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    // Answering Yes for the gear's own address sends the request with old and new address both 5.
    dialog.OnChange();
    platform::TakeShownMessageBoxes();
    ASSERT_EQ(link.Sent().size(), 1u);
    EXPECT_EQ(link.Sent()[0].data, (Bytes{5, 0x0A, 0x1B, 0x2C, 5}));
    // Timer 1 firing without a reply shows the time-out box. The change button is enabled again,
    // but the address list stays locked and the row keeps B0M1A5.
    dialog.OnTimer(1);
    boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "TimeOut,Failure!");
    EXPECT_TRUE(dialog.changeButton->isEnabled());
    EXPECT_FALSE(dialog.addressList->isEnabled());
    EXPECT_EQ(Cell(*scan, 0, COL_ID), "B0M1A5");
    // A refusal: the failure box, the row unchanged.
    dialog.OnChange();
    Reply(PURPOSE_SLAVE_CHANGE_ID, CMD_CHANGE_GEAR_ADDRESS, {'N'});
    boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Changed Failure!");
    EXPECT_EQ(Cell(*scan, 0, COL_ID), "B0M1A5");
    scan->changeIdDlg = nullptr;
}

// A 300-character name makes the database step fail. RegisterScannedGear returns false, a box
// appears, and everything is rolled back: the earlier "Before" row stays, no ballast row is
// written and the gear is not marked present. The same gear with a valid name then registers, and
// its group "0001" sets SG0Use.
TEST_F(SlaveScanTest, ARegistrationWhoseDatabasePartFailsGetsNoItemAndTheNextOneGoesOn)
{
    Add({0, 1, 4, 3, QStringLiteral("Before"), QStringLiteral("06")});
    GearRegistration gear;
    gear.ctrId = QStringLiteral("B0M1A4");
    gear.bus = 0;
    gear.master = 1;
    gear.address = 4;
    gear.name = QString(300, QLatin1Char('n'));  // longer than the column takes
    gear.deviceTypeText = QStringLiteral("06");
    gear.groupText = QStringLiteral("0001");
    EXPECT_FALSE(RegisterScannedGear(gear));
    platform::ProcessUiEvents(5);
    EXPECT_FALSE(platform::TakeShownMessageBoxes().empty());  // the provider's box
    // Rolled back: the earlier row is still there, no type table row, no item, not present.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CtrlName FROM MachineTab WHERE CtrId=?"), {gear.ctrId}), "Before");
    EXPECT_EQ(Count(QStringLiteral("Tab_DALI_BALLAST"), gear.ctrId), 0);
    EXPECT_FALSE(devtree::IsSlavePresent(0, 1, 4));

    gear.name = QStringLiteral("After");
    EXPECT_TRUE(RegisterScannedGear(gear));
    platform::ProcessUiEvents(5);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CtrlName FROM MachineTab WHERE CtrId=?"), {gear.ctrId}), "After");
    EXPECT_NE(Find(QStringLiteral("After#A4")), nullptr);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT SG0Use FROM Tab_DALI_BALLAST WHERE CtrId=?"), {gear.ctrId}), "1");
}

// While the gear queries run, the list's updates are off. Add all turns them back on at once and
// stops the queries, so at most two of the three queries are sent.
TEST_F(SlaveScanTest, AddAllDuringTheGearQueriesStopsThemAndThawsTheList)
{
    g_comTimeout = 300;
    auto scan = Open();
    link.Silence(CMD_READ_GEAR_REGISTERS);
    link.Silence(CMD_READ_GEAR_INFO);
    scan->OnLastResults();
    for (int i = 0; i < 4; ++i) {
        scan->OnTimer(CScanSlave::TIMER_BLOCK);
        Reply(PURPOSE_SCAN_SLAVE, CMD_READ_GEAR_SCAN_RESULTS,
              Block(i == 0 ? std::vector<Bytes>{Record(1, 6, 1), Record(2, 6, 1), Record(3, 6, 1)} : std::vector<Bytes>{}));
    }
    ASSERT_TRUE(Pump([&] { return SentOf(CMD_READ_GEAR_REGISTERS).size() == 1; }));
    EXPECT_FALSE(scan->list->updatesEnabled());
    scan->OnAddAll();
    EXPECT_TRUE(scan->list->updatesEnabled());
    ASSERT_TRUE(Pump([&] { return !scan->AddingAll(); }));
    EXPECT_LE(SentOf(CMD_READ_GEAR_REGISTERS).size(), 2u);  // the queries stopped
}
