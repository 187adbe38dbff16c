// The controller scan and its dialogs: the scan table and the number choice, the stored rows,
// the number lists of the address change, the serial-number write, and the scan dialog with
// its workers against a small scripted bus behind the fake link.
#include "DevicesFixture.h"

#include "common/AppSettings.h"
#include "devices/DeviceShell.h"
#include "devices/DeviceWindowEvents.h"
#include "devices/DeviceWindowsOpen.h"
#include "support/FakeDeviceShell.h"
#include "devices/mastscan/AddingMaster.h"
#include "devices/mastscan/MasterChangeID.h"
#include "devices/mastscan/MasterScanLogic.h"
#include "devices/mastscan/ScanMaster.h"
#include "devices/mastscan/SerialNumbarWrite.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "link/model/DeviceModel.h"
#include "platform/Language.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "support/FakeLink.h"
#include "app/users/Passwords.h"
#include "app/users/SerialNumberPassword.h"
#include "app/users/UserStore.h"
#include "common/db/ProjectDatabase.h"
#include <QDirIterator>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <mutex>

using namespace mastscan;
using testlink::SentRequest;

namespace {

std::array<std::uint8_t, 3> Serial(std::uint32_t s)
{
    // Keeps the low 24 bits, least significant byte first: 0x123456 gives {0x56, 0x34, 0x12}.
    // Higher bits are dropped.
    return {std::uint8_t(s & 0xFF), std::uint8_t((s >> 8) & 0xFF), std::uint8_t((s >> 16) & 0xFF)};
}

// ---------------------------------------------------------------- plain decisions

TEST(MasterScanTable, OneEntryPerSerialAndAtMost32)
{
    MasterScanTable table;
    const auto a = Serial(0x123456);
    // Source 0x0105 gives bus 1 from the high byte and master number 5 from the low byte. Type
    // 0xFF and version 0 stay until the device is read.
    EXPECT_TRUE(table.TakeAnswer(0x0105, a.data()));
    // The table is keyed by serial; the same serial from another address is refused and changes
    // nothing.
    EXPECT_FALSE(table.TakeAnswer(0x0107, a.data()));  // the same serial from elsewhere
    const MasterScanEntry e = table.Entry(0);
    EXPECT_EQ(e.state, ENTRY_ANSWERED);
    EXPECT_EQ(e.masterNumber, 5);
    EXPECT_EQ(e.busNumber, 1);
    EXPECT_EQ(e.deviceType, 0xFF);
    EXPECT_EQ(e.version, 0);
    EXPECT_EQ(table.Entry(1).state, ENTRY_FREE);
    // Serials 1 to 31 fill the other 31 entries, making 32 in all, so the next new serial is
    // refused.
    for (std::uint32_t s = 1; s < 32; ++s)
        EXPECT_TRUE(table.TakeAnswer(0x0100, Serial(s).data()));
    EXPECT_FALSE(table.TakeAnswer(0x0100, Serial(1000).data()));  // the 33rd serial
    // Clear frees every entry again.
    table.Clear();
    EXPECT_EQ(table.Entry(0).state, ENTRY_FREE);
}

TEST(MasterScanDecide, StoredMovedNewAndOverflow)
{
    // A stored row becomes a known controller: the model text "A2" becomes type 0xA2, "7" becomes
    // version 7, and the MAC text "ABCDEF" becomes the serial bytes.
    const std::vector<KnownController> known = {
        KnownFromRow(3, QStringLiteral("A2"), QStringLiteral("7"), QStringLiteral("ABCDEF"), 1),
        KnownFromRow(0, QStringLiteral("B1"), QStringLiteral("12"), QStringLiteral("000102"), 1)};
    EXPECT_EQ(known[0].serial, Serial(0xABCDEF));
    EXPECT_EQ(known[0].deviceType, 0xA2);
    EXPECT_EQ(known[0].version, 7);
    std::array<bool, SCAN_NUMBER_COUNT> taken{};
    // Marks the numbers already in use on the bus, here 0 and 3.
    taken[3] = taken[0] = true;

    MasterScanEntry e;
    e.state = ENTRY_ANSWERED;
    e.serial = Serial(0xABCDEF);
    e.busNumber = 1;
    e.masterNumber = 3;
    struct Case {
        std::uint32_t serial;
        int answeredAt;
        ScanDecision::Kind kind;
        int number;
    } cases[] = {
        {0xABCDEF, 3, ScanDecision::Exists, 3},
        {0xABCDEF, 9, ScanDecision::MoveBack, 3},
        {0x000102, 0x7F, ScanDecision::MoveBack, 0},
        {0x777777, 3, ScanDecision::Assign, 1},  // the lowest number neither stored nor given
    };
    // A known serial answering at its stored number is Exists. Answering anywhere else, 0x7F
    // included, it is moved back to its stored number. An unknown serial is assigned the lowest
    // number that is neither taken nor stored, here 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        e.serial = Serial(c.serial);
        e.masterNumber = std::uint8_t(c.answeredAt);
        const ScanDecision d = Decide(e, known, taken);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.number, c.number);
    }
    // With every number taken, a new serial overflows, and known is -1 because no stored row
    // matched.
    taken.fill(true);
    e.serial = Serial(0x777777);
    EXPECT_EQ(Decide(e, known, taken).kind, ScanDecision::Overflow);
    EXPECT_EQ(Decide(e, known, taken).known, -1);
}

TEST(MasterScanTexts, RowTextsAndIds)
{
    // The MAC text is six upper-case hex digits, most significant first, and SerialFromMac
    // reverses it.
    EXPECT_EQ(MacText(Serial(0x0A0B0C)), "0A0B0C");
    EXPECT_EQ(SerialFromMac(QStringLiteral("0A0B0C")), Serial(0x0A0B0C));
    EXPECT_EQ(VersionText(3), "03");
    EXPECT_EQ(TypeText(0xA2), "A2");
    // The type is two hex digits with a leading space instead of a zero: 0x05 gives " 5". The
    // version is zero-padded to two decimal digits.
    EXPECT_EQ(TypeText(0x05), " 5");
    int bus = -1;
    int number = -1;
    // "B12M31" splits into bus 12 and number 31.
    ParseId(QStringLiteral("B12M31"), bus, number);
    EXPECT_EQ(bus, 12);
    EXPECT_EQ(number, 31);
    EXPECT_EQ(BusOfComboText(QStringLiteral("B7")), 7);
    EXPECT_EQ(CheckName(QString()), NameCheck::Empty);
    EXPECT_EQ(CheckName(QStringLiteral("Hall#1")), NameCheck::IllegalCharacter);
    // Only '#' is refused here; quotes and Chinese text pass.
    EXPECT_EQ(CheckName(QStringLiteral("It's \"Hall\" 大厅")), NameCheck::Ok);
    // This overload takes the fields directly and keeps them in order, with the weekday last.
    EXPECT_EQ(ClockData(2026, 12, 15, 20, 5, 9, 2), (std::vector<std::uint8_t>{26, 12, 15, 20, 5, 9, 2}));
}

TEST(MasterChangeIdChoices, ChangeLeavesOutPresentAndOtherRowsReplaceOffersPresent)
{
    const auto present = [](int n) { return n == 0 || n == 2; };
    // Row 0 on bus 1 in Change mode: numbers 0 and 2 are present and B1M1 is held by another row.
    // That leaves 3 to 31, which is 29 entries, starting at B1M3.
    const QStringList change = ChangeIdChoices(1, 0, present, {QStringLiteral("B1M1"), QStringLiteral("B1M2")});
    ASSERT_EQ(change.size(), 29);
    EXPECT_EQ(change.front(), "B1M3");  // 0, 2 present; 1 just given to another scan row
    EXPECT_FALSE(change.contains("B1M1"));
    // In mode 1 (Replace) only the present numbers 0 and 2 are offered, even though another row
    // holds B1M0.
    EXPECT_EQ(ChangeIdChoices(1, 1, present, {QStringLiteral("B1M0")}), QStringList({"B1M0", "B1M2"}));
    // The serial least significant byte first, then the new number 4, then bus 1.
    EXPECT_EQ(AssignmentData(SerialFromMac(QStringLiteral("123456")), 4, 1),
              (std::vector<std::uint8_t>{0x56, 0x34, 0x12, 4, 1}));
}

TEST(SerialWriteNumbers, ChecksHexBytesAndWrap)
{
    struct Case {
        const char* text;
        std::uint32_t number;
        bool notANumber;
        bool tooLarge;
    } cases[] = {
        {"1193046", 1193046, false, false}, {"16777215", 16777215, false, false},
        {"16777216", 0, false, true},       {"12a", 77, true, false},
        {"-1", 77, true, false},            {"", 77, true, false},
        {"99999999999999999999", 0, false, true},  // more digits than the conversion holds
    };
    // Checked with 77 as the previous number. Text that is not a number keeps 77 and is flagged. A
    // value above 24 bits (16777216 is 0x1000000) gives 0 and is flagged too large.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SerialCheck check = CheckSerialText(QString::fromLatin1(c.text), 77);
        EXPECT_EQ(check.number, c.number);
        EXPECT_EQ(check.notANumber, c.notANumber);
        EXPECT_EQ(check.tooLarge, c.tooLarge);
    }
    EXPECT_EQ(SerialHex(1193046), "123456");
    EXPECT_EQ(SerialBytes(1193046), (std::vector<std::uint8_t>{0x56, 0x34, 0x12}));
    EXPECT_EQ(SerialBytes(0xFFFFFF), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF}));
    // The next serial after 0xFFFFFF wraps to 0.
    EXPECT_EQ(NextSerial(0xFFFFFF), 0u);
    EXPECT_EQ(SerialHex(NextSerial(0xFFFFFF)), "000000");
}

// ---------------------------------------------------------------- a scripted bus

// Controllers of one bus behind the fake link: they answer the scan, the assignment by serial,
// the type and version reads, the clock set and (with the pin grounded) the serial write, as
// the devices do, from their own addresses.
struct FakeController {
    // The members are filled in this order by brace lists: serial, number, type, version, then the
    // three flags. For example, {0x000555, 9, 0xA2, 6, false} never acknowledges its assignment.
    std::uint32_t serial;
    int number;
    std::uint8_t type = 0xA2;
    std::uint8_t version = 5;
    // When false, the controller ignores set-address-by-serial and keeps its number.
    bool acksAssignment = true;
    // When false, type and version reads go unanswered, so a row keeps type 0xFF.
    bool answersReads = true;
    // When true, the controller answers a serial-number write.
    bool configPin = false;
};

class MasterScanTest : public DevicesTest {
protected:
    void SetUp() override
    {
        DevicesTest::SetUp();
        savedTypePath_ = g_deviceTypePath;
        // The type file maps the type codes to the model names the rows show: A2 to "Relay 8", B1
        // to "Dimmer 4", FF to "Unknown".
        g_deviceTypePath = folder_.File(QStringLiteral("DeviceType.ini"));
        QFile ini(g_deviceTypePath);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[DEV-A2]\r\nMODEL=Relay 8\r\n[DEV-FF]\r\nMODEL=Unknown\r\n[DEV-B1]\r\nMODEL=Dimmer 4\r\n");
        ini.close();
        // Short link and scan timings keep the scan loops quick; TearDown puts the tick and pause
        // back to 100 and 5.
        g_comTimeout = 40;
        CScanMaster::tickMs = 1;
        CScanMaster::addAllPauseMs = 0;
        CSerialNumbarWrite::ackWaitMs = 2000;
        platform::SetMessageBoxScripted(true);
        deviceShell_.deviceTree = [this] { return view.get(); };
        // Every request the link sends goes to OnSend, which plays the controllers of bus_.
        link_.onSend = [this](const SendRequest& r) { OnSend(r); };
        // The one bus row is bus 1, so every controller id below starts with B1.
        Add({1, 0, 0, 1, QStringLiteral("Line"), QStringLiteral("A0"), QStringLiteral("127.0.0.3")});
    }
    void TearDown() override
    {
        // The dialog, and with it its workers, goes before the send hook is removed.
        dialog_.reset();
        link_.onSend = nullptr;
        // Replies still posted reach this test's link, not the next test's.
        QTest::qWait(20);
        platform::ProcessUiEvents(20);
        DeviceWindowsOpen().scanMaster = nullptr;
        g_deviceTypePath = savedTypePath_;
        CScanMaster::tickMs = 100;
        CScanMaster::addAllPauseMs = 5;
        DevicesTest::TearDown();
    }

    // A stored controller on bus 1 at the given number, named Known<number>; it is model B1,
    // version 9 unless told otherwise.
    void StoreController(int number, const QString& mac, const QString& model = QStringLiteral("B1"),
                         const QString& version = QStringLiteral("9"))
    {
        Add({1, number, 255, 2, QStringLiteral("Known%1").arg(number), model, mac, version});
    }

    CScanMaster* Open()
    {
        // The tree is filled before the dialog opens, so the dialog sees the stored rows.
        view->FillDeviceTree();
        dialog_ = std::make_unique<CScanMaster>();
        // Registered as the open scan window; TearDown clears the entry.
        DeviceWindowsOpen().scanMaster = dialog_.get();
        return dialog_.get();
    }

    // Scan and wait until the controls come back.
    void ScanToEnd()
    {
        ASSERT_TRUE(dialog_->scanButton->isEnabled());
        // The scan has to start at once; the wait that follows allows up to 20 s for it to end.
        dialog_->OnScan();
        ASSERT_TRUE(dialog_->Scanning());
        ASSERT_TRUE(PumpUntil([this] { return !dialog_->Scanning(); }, 20000));
    }

    static bool PumpUntil(const std::function<bool()>& done, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QTest::qWait(2);
        // done is asked once more, so a condition met exactly at the deadline still counts.
        return done();
    }

    QStringList Row(int row) const
    {
        QStringList cells;
        // Column by column from 0 to COL_SJ, as the tests read them: id, model, MAC, version,
        // status, type, then the row's index.
        for (int c = 0; c <= CScanMaster::COL_SJ; ++c)
            cells << dialog_->list->GetItemText(row, c);
        return cells;
    }

    std::vector<SentRequest> SentOf(int command) const
    {
        std::vector<SentRequest> out;
        for (const SentRequest& s : link_.Sent())
            if (s.command == command)
                out.push_back(s);
        return out;
    }

    void Reply(int purpose, int command, std::vector<std::uint8_t> data, std::uint32_t from)
    {
        // The delivery is posted, not made at once, so a reply arrives after Send returns, as one
        // from a device would. Everything is captured by value because the call runs later.
        platform::Post([this, purpose, command, data, from] { link_.Deliver(purpose, command, data, from); });
    }

    void OnSend(const SendRequest& r)
    {
        const CommandRecord* c = r.command;
        if (!c)
            return;
        // The lock keeps bus_ and the held acknowledgement consistent when requests come from more
        // than one thread.
        std::lock_guard lock(busLock_);
        const int bus = c->bus;
        // The low byte of the destination is the controller number on the request's bus.
        const int device = int(c->destination & 0xFF);
        const std::vector<std::uint8_t> data(c->data, c->data + c->length);
        const auto at = [&](int number) -> FakeController* {
            for (FakeController& f : bus_)
                if (f.number == number)
                    return &f;
            return nullptr;
        };
        switch (c->command) {
        case CMD_MASTER_SCAN:
            // Every controller answers from bus<<8|number, so controllers at the same number all
            // answer; number 9 on bus 1 answers from 0x0109.
            for (const FakeController& f : bus_) {
                const auto s = Serial(f.serial);
                Reply(r.purposeId, CMD_MASTER_SCAN, {s[0], s[1], s[2]}, std::uint32_t(bus << 8 | f.number));
            }
            break;
        case CMD_SET_ADDRESS_BY_SERIAL:
            // Only a five-byte assignment whose first three bytes match the serial, sent to an
            // acknowledging controller, moves that controller to data[3]. It then replies from its
            // new address.
            for (FakeController& f : bus_)
                if (data.size() == 5 && Serial(f.serial) == std::array<std::uint8_t, 3>{data[0], data[1], data[2]} &&
                    f.acksAssignment) {
                    f.number = data[3];
                    Reply(r.purposeId, CMD_SET_ADDRESS_BY_SERIAL, {'Y'}, std::uint32_t(bus << 8 | f.number));
                }
            break;
        case CMD_READ_DEVICE_TYPE:
            // Only the controller at the destination number answers, and only if answersReads is
            // set.
            if (FakeController* f = at(device); f && f->answersReads)
                Reply(r.purposeId, c->command, {'Y', f->type, 0}, c->destination);
            break;
        case CMD_READ_VERSION:
            if (FakeController* f = at(device); f && f->answersReads)
                Reply(r.purposeId, c->command, {'Y', f->version}, c->destination);
            break;
        case CMD_SET_CLOCK:
            // The late controller's acknowledgement comes only while the next clock set waits.
            if (heldClockAck_) {
                Reply(r.purposeId, c->command, {'Y'}, *heldClockAck_);
                heldClockAck_.reset();
            }
            // The late controller's acknowledgement is held back, not sent.
            if (device == lateClockFrom_ && at(device))
                heldClockAck_ = c->destination;
            else if (clockAcks_ && at(device))
                Reply(r.purposeId, c->command, {'Y'}, c->destination);
            break;
        case CMD_WRITE_SERIAL_NUMBER:
            // Each controller with the pin set answers the write from bus<<8|0x7F.
            for (FakeController& f : bus_)
                if (f.configPin && writeAcks_)
                    Reply(r.purposeId, c->command, {'Y'}, std::uint32_t(bus << 8 | 0x7F));
            break;
        default:
            break;
        }
    }

    testlink::FakeLink link_;
    std::mutex busLock_;
    std::vector<FakeController> bus_;
    // When false, clock sets get no acknowledgement apart from a held late one.
    bool clockAcks_ = true;
    int lateClockFrom_ = -1;                    // this controller acknowledges its clock late
    std::optional<std::uint32_t> heldClockAck_;  // its acknowledgement, not yet sent
    // When false, serial-number writes go unanswered.
    bool writeAcks_ = true;
    std::unique_ptr<CScanMaster> dialog_;
    QString savedTypePath_;
    testshell::FakeDeviceShell deviceShell_;
};

TEST_F(MasterScanTest, StoredMovedBackNewAndSilentControllers)
{
    StoreController(0, QStringLiteral("00AA01"));  // answers at its stored number
    StoreController(2, QStringLiteral("00AA02"));  // answers elsewhere
    // 00AA01 answers at its stored 0 and 00AA02 at 7 instead of its stored 2. Two new serials
    // answer at 9, and a third at 9 never acknowledges an assignment.
    bus_ = {{0x00AA01, 0, 0xB1, 9}, {0x00AA02, 7, 0xA2, 5}, {0x000333, 9, 0xA2, 6}, {0x000444, 9, 0xA2, 6},
            {0x000555, 9, 0xA2, 6, false}};
    Open();
    ScanToEnd();

    ASSERT_EQ(dialog_->list->GetItemCount(), 4);
    // All five answers are counted, but the controller that never acknowledges gets no row.
    EXPECT_EQ(dialog_->answerCountText, "5");
    EXPECT_EQ(Row(0), QStringList({"B1M0", "Dimmer 4", "00AA01", "09", "Exist", "B1", "0"}));
    // Moved back: its type and version read from the device.
    EXPECT_EQ(Row(1), QStringList({"B1M2", "Relay 8", "00AA02", "05", "Exist", "A2", "1"}));
    // New ones: the lowest free numbers in answer order, never a stored one.
    EXPECT_EQ(Row(2), QStringList({"B1M1", "Relay 8", "000333", "06", "", "A2", "2"}));
    // The new rows take 1 and 3, since 0 and 2 are stored.
    EXPECT_EQ(Row(3), QStringList({"B1M3", "Relay 8", "000444", "06", "", "A2", "3"}));

    int toMoved = 0;
    int toSilent = 0;
    int toStored = 0;
    for (const SentRequest& s : SentOf(CMD_SET_ADDRESS_BY_SERIAL)) {
        // Every assignment goes to bus 1's 0x017F, not to the number the controller answered at.
        EXPECT_EQ(s.destination, 0x017Fu);
        EXPECT_EQ(s.purpose, PURPOSE_SCAN_MASTER);
        // The serial is put back together least significant byte first.
        const std::uint32_t serial = s.data[0] | s.data[1] << 8 | s.data[2] << 16;
        toMoved += serial == 0x00AA02;
        toSilent += serial == 0x000555;
        toStored += serial == 0x00AA01;
    }
    EXPECT_EQ(toMoved, 1);
    EXPECT_EQ(toSilent, 4);  // four attempts, then no row
    EXPECT_EQ(toStored, 0);
    // Type and version of every row, "Exist" included.
    EXPECT_EQ(SentOf(CMD_READ_DEVICE_TYPE).size(), 4u);
    EXPECT_EQ(SentOf(CMD_READ_VERSION).size(), 4u);
    EXPECT_TRUE(dialog_->addAllCheck->isEnabled());
}

TEST_F(MasterScanTest, OverflowWhenAll32AreTakenAndUnreadTypeShowsFF)
{
    for (int n = 0; n < 32; ++n)
        StoreController(n, QStringLiteral("10%1").arg(n, 4, 10, QLatin1Char('0')));
    // This controller ignores reads, so its type stays 0xFF; the row shows "FF", the model
    // "Unknown" and version "00".
    bus_ = {{0x000777, 40, 0xA2, 5, true, false}};
    Open();
    ScanToEnd();
    ASSERT_EQ(dialog_->list->GetItemCount(), 1);
    EXPECT_EQ(Row(0), QStringList({"B1M40", "Unknown", "000777", "00", "Overflow", "FF", "0"}));
    EXPECT_TRUE(SentOf(CMD_SET_ADDRESS_BY_SERIAL).empty());
    // Three read attempts each for type and version before the row is kept without them.
    EXPECT_EQ(SentOf(CMD_READ_DEVICE_TYPE).size(), 3u);
    EXPECT_EQ(SentOf(CMD_READ_VERSION).size(), 3u);
}

TEST_F(MasterScanTest, AddAllRegistersOnlyNewRowsOnce)
{
    StoreController(0, QStringLiteral("00AA01"));
    // Row 0 already exists; rows 1 and 2 are new, with types A2 and B1, which decides their second
    // table.
    bus_ = {{0x00AA01, 0}, {0x000333, 9, 0xA2, 6}, {0x000444, 9, 0xB1, 6}};
    Open();
    ScanToEnd();
    ASSERT_EQ(dialog_->list->GetItemCount(), 3);
    link_.ClearSent();

    bool disabledWhileRunning = true;
    int refusedBoxes = 0;
    dialog_->addAllCheck->click();
    ASSERT_TRUE(dialog_->AddingAll());
    // While it runs the four buttons do nothing.
    for (QPushButton* b : {dialog_->addButton, dialog_->changeIdButton, dialog_->replaceButton, dialog_->scanButton})
        disabledWhileRunning = disabledWhileRunning && !b->isEnabled();
    dialog_->list->SetSelectionMark(1);
    dialog_->OnAdd();
    dialog_->OnChangeId();
    dialog_->OnReplace();
    dialog_->OnScan();
    // None of the four calls while Add all runs shows a box, and none starts a scan.
    refusedBoxes = int(platform::TakeShownMessageBoxes().size());
    EXPECT_TRUE(disabledWhileRunning);
    EXPECT_EQ(refusedBoxes, 0);
    EXPECT_FALSE(dialog_->Scanning());
    ASSERT_TRUE(PumpUntil([this] { return !dialog_->AddingAll(); }, 20000));

    // One clock set per newly registered row; the row that already existed gets none.
    EXPECT_EQ(SentOf(CMD_SET_CLOCK).size(), 2u);
    EXPECT_EQ(Row(1)[CScanMaster::COL_STATUS], "Exist");
    EXPECT_EQ(Row(2)[CScanMaster::COL_STATUS], "Exist");
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CtrlName||'|'||CtrlModel||'|'||CtrlVersion||'|'||CtrlMAC||'|'||SlaveId||'|'||"
                                    "CtrlTree FROM MachineTab WHERE CtrId='B1M1'")),
              "Controller|A2|06|000333|255|2");
    EXPECT_EQ(Count(QStringLiteral("Tab_A1"), QStringLiteral("B1M1")), 1);  // type 0xA2
    EXPECT_EQ(Count(QStringLiteral("Tab_B1"), QStringLiteral("B1M2")), 1);
    QTreeWidgetItem* item = Find(QStringLiteral("Controller#M1"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parent(), Find(QStringLiteral("Line#B1")));
    EXPECT_EQ(CClassView::ItemDataOf(item), 0x0101FF00u);
    // The tree item sits under the bus item and has its data and image set as shown; the model
    // marks master 1 present and fresh, with type 0xA2.
    EXPECT_EQ(item->data(0, Qt::UserRole + 1).toInt(), 2);  // the controller image
    EXPECT_TRUE(devtree::IsMasterPresent(1, 1));
    EXPECT_EQ(g_deviceModel.buses[1].masters[1].liveCountdown.load(), LIVENESS_FRESH);
    EXPECT_EQ(g_deviceModel.buses[1].masters[1].deviceType, 0xA2);
    EXPECT_FALSE(dialog_->addAllCheck->isChecked());

    // A second Add all registers nothing.
    link_.ClearSent();
    dialog_->addAllCheck->click();
    ASSERT_TRUE(PumpUntil([this] { return !dialog_->AddingAll(); }, 20000));
    // Every row is already Exist, so a second Add all registers and sends nothing, and the buttons
    // come back.
    EXPECT_TRUE(SentOf(CMD_SET_CLOCK).empty());
    EXPECT_TRUE(dialog_->addButton->isEnabled());
}

TEST_F(MasterScanTest, AddAllBoxDisabledDuringTheScan)
{
    bus_ = {{0x000333, 9}};
    Open();
    dialog_->OnScan();
    EXPECT_FALSE(dialog_->addAllCheck->isEnabled());
    // Calling the handler directly during a scan is refused too, not only the click.
    dialog_->OnAddAll();  // refused even when reached
    EXPECT_FALSE(dialog_->AddingAll());
    ASSERT_TRUE(PumpUntil([this] { return !dialog_->Scanning(); }, 20000));
    EXPECT_TRUE(dialog_->addAllCheck->isEnabled());
}

TEST_F(MasterScanTest, LateClockReplyOfThePreviousControllerDoesNotEndTheNextWait)
{
    bus_ = {{0x000333, 9}, {0x000444, 9}};
    Open();
    ScanToEnd();
    // No acknowledgements, so each clock set runs into its time-out.
    clockAcks_ = false;
    link_.ClearSent();
    dialog_->addAllCheck->click();
    ASSERT_TRUE(PumpUntil([this] { return SentOf(CMD_SET_CLOCK).size() == 1; }, 5000));
    // The first controller's acknowledgement arrives only while the second waits.
    ASSERT_TRUE(PumpUntil([this] { return SentOf(CMD_SET_CLOCK).size() == 2; }, 5000));
    // A 'Y' from B1M0 (0x0100) while B1M1's clock set waits does not end that wait; the pending
    // address stays 0x0101.
    link_.Deliver(PURPOSE_SCAN_MASTER, CMD_SET_CLOCK, {'Y'}, 0x0100);
    EXPECT_TRUE(dialog_->AddingAll());
    EXPECT_EQ(g_clockPendingAddress.load(), 0x0101);
    ASSERT_TRUE(PumpUntil([this] { return !dialog_->AddingAll(); }, 20000));
}

TEST_F(MasterScanTest, ALateClockAcknowledgementIsHandedBackAndTheNextControllerHasItsOwn)
{
    bus_ = {{0x000333, 9}, {0x000444, 9}};
    Open();
    ScanToEnd();
    // OnSend holds B1M0's acknowledgement and sends it as B1M1's clock set goes out.
    lateClockFrom_ = 0;  // B1M0: its 'Y' comes while B1M1's clock set waits, before B1M1's own
    QStringList appended;
    deviceShell_.logOutput = [&appended](int, int, int, const QString& text) { appended << text; };
    link_.ClearSent();
    dialog_->addAllCheck->click();
    ASSERT_TRUE(PumpUntil([this] { return !dialog_->AddingAll(); }, 20000));
    ASSERT_EQ(SentOf(CMD_SET_CLOCK).size(), 2u);
    // The stray acknowledgement from 0x0100 is handed back to the link instead of being taken as
    // B1M1's.
    EXPECT_EQ(link_.HandedBack(),
              (std::vector<testlink::HandedBackReply>{{PURPOSE_SCAN_MASTER, CMD_SET_CLOCK, 0x0100}}));
    EXPECT_EQ(appended, QStringList{QStringLiteral("OK.")});  // B1M1's, on its own line
    // Nothing is left pending once Add all ends.
    EXPECT_EQ(g_clockPendingAddress.load(), -1);
}

TEST_F(MasterScanTest, RowButtonsRefuseInEnglishInBothLanguages)
{
    StoreController(0, QStringLiteral("00AA01"));
    // Together with B1M0, this takes all 32 numbers, so the new serial answering at 33 overflows.
    // Each MAC is "20" plus the four-digit number.
    for (int n = 1; n < 32; ++n)
        StoreController(n, QStringLiteral("20%1").arg(n, 4, 10, QLatin1Char('0')));
    bus_ = {{0x00AA01, 0}, {0x000999, 33}};
    Open();
    ScanToEnd();
    ASSERT_EQ(dialog_->list->GetItemCount(), 2);
    for (int chinese : {0, 1}) {
        SCOPED_TRACE(chinese);
        g_chineseUi = chinese;
        ASSERT_TRUE(platform::SetChineseTranslator(chinese != 0));
        EXPECT_EQ(CScanMaster::tr("Scan Master Controller"),
                  chinese ? QString::fromUtf8("扫描主控制器") : QStringLiteral("Scan Master Controller"));
        // The rows of the scan keep their own language's status; the boxes stay English.
        dialog_->list->SetItemText(0, CScanMaster::COL_STATUS, CScanMaster::tr("Exist"));
        dialog_->list->SetItemText(1, CScanMaster::COL_STATUS, CScanMaster::tr("Overflow"));
        struct Case {
            int row;
            const char* box;
        } cases[] = {{-1, "Please select the device."}, {0, "The device already exists."}, {1, "There is a mistake."}};
        for (const Case& c : cases) {
            // Both selection and current index are cleared, so the -1 case has no selected row.
            dialog_->list->clearSelection();
            dialog_->list->setCurrentIndex(QModelIndex());
            if (c.row >= 0)
                dialog_->list->SetSelectionMark(c.row);
            // Add, Change ID and Replace each show exactly one Error box with the same text for
            // the same row.
            for (auto fn : {&CScanMaster::OnAdd, &CScanMaster::OnChangeId, &CScanMaster::OnReplace}) {
                (dialog_.get()->*fn)();
                const auto boxes = platform::TakeShownMessageBoxes();
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].text, c.box);
                EXPECT_EQ(boxes[0].icon, platform::MbIcon::Error);
            }
        }
    }
    // Back to English for the tests that follow.
    g_chineseUi = 0;
    platform::SetChineseTranslator(false);
}

TEST_F(MasterScanTest, NoConfiguredBusGivesTheBoxAndDoesNotRun)
{
    // With MachineTab emptied and the tree refilled there is no bus at all, so the box appears and
    // no scan window is registered.
    ASSERT_TRUE(g_connection.Execute(QStringLiteral("DELETE FROM MachineTab")));
    view->FillDeviceTree();
    RunScanMasterDialog();
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No manager found,Please set the manager first.");
    EXPECT_EQ(DeviceWindowsOpen().scanMaster, nullptr);
}

TEST_F(MasterScanTest, ClosingDuringTheWorkerStopsItAndTouchesNothing)
{
    // Two controllers that never acknowledge keep the worker busy with repeated assignment
    // attempts.
    bus_ = {{0x000333, 9, 0xA2, 5, false}, {0x000444, 9, 0xA2, 5, false}};
    g_comTimeout = 200;
    Open();
    dialog_->OnScan();
    ASSERT_TRUE(PumpUntil([this] { return dialog_->ScanWorkerActive(); }, 20000));
    int refreshes = 0;
    QObject counting;
    QObject::connect(&DeviceEvents(), &DeviceWindowEvents::deviceListRefreshRequested, &counting,
                     [&refreshes] { ++refreshes; });
    QElapsedTimer t;
    t.start();
    // Destroying the dialog has to stop the running worker and return within the bound below.
    dialog_.reset();
    DeviceWindowsOpen().scanMaster = nullptr;
    EXPECT_LT(t.elapsed(), 4 * 200 + 2000);  // within 2 T each, with a generous guard
    // Exactly one device-list refresh request follows the close.
    EXPECT_EQ(refreshes, 1);
    // Lets late posted events run before TearDown.
    QTest::qWait(50);
}

TEST_F(MasterScanTest, HiddenEntryOpensTheSerialWriteOnlyWithTheAccessCode)
{
    Open();
    int asked = 0;
    bool answer = false;
    deviceShell_.confirmAccessCode = [&] {
        ++asked;
        return answer;
    };
    std::vector<QString> events;
    deviceShell_.logEvent = [&events](const QString& line) { events.push_back(line); };
    QWidget* entry = dialog_->serialWriteEntry;
    // The hidden entry sits at the dialog's top-left corner.
    EXPECT_EQ(entry->geometry().topLeft(), QPoint(0, 0));
    QTest::mouseClick(entry, Qt::LeftButton);
    EXPECT_EQ(asked, 0);  // a single click does nothing
    QTest::mouseDClick(entry, Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    // A refused access code opens nothing and logs nothing.
    EXPECT_TRUE(events.empty());

    answer = true;
    bool opened = false;
    // Queued before the double click; it runs inside the write dialog's modal loop, checks that
    // the scan dialog points at it, and closes it.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CSerialNumbarWrite*>(QApplication::activeModalWidget());
        opened = dlg && dialog_->serialWriteDlg == dlg;
        if (dlg)
            dlg->reject();
    });
    QTest::mouseDClick(entry, Qt::LeftButton);
    EXPECT_TRUE(opened);
    EXPECT_EQ(dialog_->busNumber, 1);
    EXPECT_EQ(events, std::vector<QString>({"Write serial number."}));
    // The dialog records the bus of the scan, logs one line and clears its pointer once the write
    // dialog is closed.
    EXPECT_EQ(dialog_->serialWriteDlg, nullptr);
}

TEST_F(MasterScanTest, HiddenEntryRefusesTheUsersPasswordAndTakesTheAccessCodeUnlogged)
{
    ASSERT_TRUE(users::InsertUser(QStringLiteral("admin"), QStringLiteral("vurlo"), 0, 0));
    ASSERT_TRUE(users::Login(QStringLiteral("admin"), QStringLiteral("vurlo")));
    ASSERT_TRUE(db::WriteSecret(folder_.Path(), users::ACCESS_CODE_KEY, std::string("BRCTVELGM7305")));
    Open();
    std::vector<QString> events;
    deviceShell_.logEvent = [&events](const QString& line) { events.push_back(line); };
    // Queued so it runs inside the password dialog's modal loop. It types the text and presses OK;
    // if the dialog is still visible, the text was refused and the dialog is closed by hand.
    const auto type = [](const QString& typed) {
        QTimer::singleShot(0, [typed] {
            auto* password = qobject_cast<CSerialNumberPassword*>(QApplication::activeModalWidget());
            ASSERT_NE(password, nullptr);
            password->passwordEdit->setText(typed);
            password->okButton->click();
            if (password->isVisible())
                password->reject();  // refused: the box was shown, the dialog closed by hand
        });
    };
    // The logged-in user's own password does not open the write dialog and logs nothing.
    type(QStringLiteral("vurlo"));
    dialog_->OnSerialWriteEntry();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(dialog_->serialWriteDlg, nullptr);
    platform::TakeShownMessageBoxes();

    bool opened = false;
    type(QStringLiteral("BRCTVELGM7305"));
    // Polled every 5 ms, because the write dialog only becomes modal after the password dialog has
    // closed, later than a single queued call.
    QTimer closer;  // closes the write dialog once it runs
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* write = qobject_cast<CSerialNumbarWrite*>(QApplication::activeModalWidget())) {
            opened = true;
            write->reject();
            closer.stop();
        }
    });
    closer.start(5);
    dialog_->OnSerialWriteEntry();
    closer.stop();
    EXPECT_TRUE(opened);
    EXPECT_EQ(events, std::vector<QString>({"Write serial number."}));
    // The code is in no line and in no file of the program folder.
    for (const QString& line : events)
        EXPECT_FALSE(line.contains("BRCTVELGM7305"));
    // Searches every file under the test folder, subfolders included, for the access code.
    QDirIterator files(folder_.Path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        EXPECT_FALSE(dbtest::ReadAll(file).contains("BRCTVELGM7305")) << file.toStdString();
    }
}

// ---------------------------------------------------------------- the add dialog

TEST_F(MasterScanTest, AddDialogBothModes)
{
    bus_ = {{0x000333, 9}};
    Open();
    ScanToEnd();
    dialog_->list->SetSelectionMark(0);
    // An id from the scan together with the scan purpose opens Add for that scan row: the default
    // name "Controller", the row's MAC and its type "A2".
    g_addMasterRequest = {QStringLiteral("B1M0"), PURPOSE_SCAN_MASTER};
    {
        CAddingMaster add;
        add.show();
        EXPECT_EQ(add.nameEdit->text(), "Controller");
        EXPECT_EQ(add.macEdit->text(), "000333");
        EXPECT_EQ(add.typeCode, "A2");
        struct Case {
            const char* name;
            const char* box;
        } refusals[] = {{"", "Please input the Name."}, {"Hall#1", "Name contains illegal characters."}};
        for (const Case& c : refusals) {
            add.nameEdit->setText(QString::fromUtf8(c.name));
            add.OnOK();
            const auto boxes = platform::TakeShownMessageBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.box);
            EXPECT_EQ(add.result(), 0);
        }
        add.nameEdit->setText(QStringLiteral("It's \"大厅\""));
        add.locationEdit->setText(QStringLiteral("Floor '2'"));
        // The accepted add stores the text as typed, marks the row Exist, puts "<name>#M0" in the
        // tree and sends one clock set.
        add.OnOK();
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CtrlName||'|'||CtrlLocation FROM MachineTab WHERE CtrId=?"),
                     {QStringLiteral("B1M0")}),
              QStringLiteral("It's \"大厅\"|Floor '2'"));
    EXPECT_EQ(Row(0)[CScanMaster::COL_STATUS], "Exist");
    EXPECT_NE(Find(QStringLiteral("It's \"大厅\"#M0")), nullptr);
    EXPECT_EQ(SentOf(CMD_SET_CLOCK).size(), 1u);

    // Mode 2: the tree's Edit.
    Select(QStringLiteral("It's \"大厅\"#M0"));
    // Mode 2 edits the stored row: the dialog fills in the stored name and location and the model
    // name from the type file.
    g_addMasterRequest = {QStringLiteral("B1M0"), 2};
    {
        CAddingMaster edit;
        edit.show();
        EXPECT_EQ(edit.nameEdit->text(), QStringLiteral("It's \"大厅\""));
        EXPECT_EQ(edit.locationEdit->text(), "Floor '2'");
        EXPECT_EQ(edit.modelEdit->text(), "Relay 8");
        edit.nameEdit->setText(QStringLiteral("门厅 'B'"));
        edit.locationEdit->setText(QString());
        edit.OnOK();
    }
    // An emptied location is stored as empty text, so the joined value ends in '|'.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CtrlName||'|'||CtrlLocation FROM MachineTab WHERE CtrId='B1M0'")),
              QStringLiteral("门厅 'B'|"));
    EXPECT_NE(Find(QStringLiteral("门厅 'B'#M0")), nullptr);
    g_addMasterRequest = {};
}

// ---------------------------------------------------------------- the address change

TEST_F(MasterScanTest, ChangeIdListsSendsAndAfterAChangeAddRegistersTheNewNumber)
{
    StoreController(0, QStringLiteral("00AA01"));
    bus_ = {{0x00AA01, 0}, {0x123456, 9}, {0x000444, 9}};
    Open();
    ScanToEnd();
    ASSERT_EQ(Row(1)[0], "B1M1");
    ASSERT_EQ(Row(2)[0], "B1M2");
    dialog_->list->SetSelectionMark(1);
    dialog_->replaceMode = 0;
    CMasterChangeID change;
    change.show();
    ASSERT_GT(change.numberList->count(), 0);
    // The list leaves out B1M0 (stored) and B1M2 (another row) and starts with the row's own
    // number.
    EXPECT_EQ(change.numberList->itemText(0), "B1M1");  // its own number, not B1M0 (stored) nor B1M2 (other row)
    EXPECT_EQ(change.numberList->findText("B1M2"), -1);
    EXPECT_EQ(change.okButton->text(), "Change");
    change.numberList->setCurrentIndex(change.numberList->findText("B1M5"));
    link_.ClearSent();
    change.OnOK();
    const auto sent = SentOf(CMD_SET_ADDRESS_BY_SERIAL);
    ASSERT_EQ(sent.size(), 1u);
    // Serial 123456 least significant byte first, then the new number 5, then bus 1.
    EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{0x56, 0x34, 0x12, 5, 1}));
    EXPECT_EQ(sent[0].destination, 0x017Fu);
    EXPECT_EQ(sent[0].purpose, PURPOSE_MASTER_CHANGE_ID);
    EXPECT_FALSE(change.okButton->isEnabled());
    // Set after OnOK; the reply is posted, so it is still handled with the dialog known to the
    // scan.
    dialog_->changeIdDlg = &change;
    ASSERT_TRUE(PumpUntil([&] { return change.okButton->isEnabled(); }, 5000));
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Change ID successful.");
    dialog_->changeIdDlg = nullptr;
    // The acknowledgement from the new address renames the scan row to B1M5.
    EXPECT_EQ(Row(1)[0], "B1M5");

    // Add registers the controller under its new number.
    g_addMasterRequest = {Row(1)[0], PURPOSE_SCAN_MASTER};
    {
        CAddingMaster add;
        add.show();
        add.OnOK();
    }
    // Add then stores the serial under the new number and marks master 5 present.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CtrlMAC FROM MachineTab WHERE CtrId='B1M5'")), "123456");
    EXPECT_TRUE(devtree::IsMasterPresent(1, 5));
    g_addMasterRequest = {};
}

TEST_F(MasterScanTest, ChangeIdRefusalsIgnoredRepliesAndTimeout)
{
    StoreController(0, QStringLiteral("00AA01"));
    bus_ = {{0x00AA01, 0}, {0x123456, 9, 0xA2, 5}};
    Open();
    ScanToEnd();
    dialog_->list->SetSelectionMark(1);
    // From here on the controller ignores assignments, so the sends below only end in time-outs.
    bus_[1].acksAssignment = false;

    // Replace offers the present numbers only; a number of Change mode that is present is refused.
    dialog_->replaceMode = 1;
    {
        CMasterChangeID replace;
        replace.show();
        EXPECT_EQ(replace.numberList->count(), 1);
        EXPECT_EQ(replace.numberList->itemText(0), "B1M0");
        EXPECT_EQ(replace.windowTitle(), "Replace");
    }
    dialog_->replaceMode = 0;
    CMasterChangeID change;
    change.show();
    dialog_->changeIdDlg = &change;
    // A present number added to the list by hand is still refused when OK is pressed.
    change.numberList->addItem(QStringLiteral("B1M0"));
    change.numberList->setCurrentIndex(change.numberList->count() - 1);
    change.OnOK();
    auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The Master ID  already exist.");

    change.numberList->setCurrentIndex(change.numberList->findText("B1M4"));
    link_.ClearSent();
    change.OnOK();
    ASSERT_EQ(SentOf(CMD_SET_ADDRESS_BY_SERIAL).size(), 1u);
    // Another address, another command, another length: ignored.
    link_.Deliver(PURPOSE_MASTER_CHANGE_ID, CMD_SET_ADDRESS_BY_SERIAL, {'Y'}, 0x0105);
    link_.Deliver(PURPOSE_MASTER_CHANGE_ID, CMD_READ_VERSION, {'Y'}, 0x0104);
    link_.Deliver(PURPOSE_MASTER_CHANGE_ID, CMD_SET_ADDRESS_BY_SERIAL, {'Y', 0}, 0x0104);
    EXPECT_FALSE(change.okButton->isEnabled());
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
    ASSERT_TRUE(PumpUntil([&] { return change.okButton->isEnabled(); }, 5000));
    boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "TimeOut,Failure!");
    // After the time-out the row keeps its old number.
    EXPECT_EQ(Row(1)[0], "B1M1");
    dialog_->changeIdDlg = nullptr;
}

TEST_F(MasterScanTest, ReplaceTakesOverOnlyTheSerialAndDropsTheReplacedRow)
{
    StoreController(0, QStringLiteral("00AA01"), QStringLiteral("B1"), QStringLiteral("9"));
    ASSERT_TRUE(g_connection.Execute(QStringLiteral("UPDATE MachineTab SET CtrlLocation='Hall' WHERE CtrId='B1M0'")));
    bus_ = {{0x00AA01, 0}, {0x123456, 9, 0xA2, 5}};
    Open();
    ScanToEnd();
    dialog_->list->SetSelectionMark(1);
    dialog_->replaceMode = 1;
    CMasterChangeID replace;
    replace.show();
    dialog_->changeIdDlg = &replace;
    replace.numberList->setCurrentIndex(0);
    link_.ClearSent();
    replace.OnOK();
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
    ASSERT_EQ(SentOf(CMD_SET_ADDRESS_BY_SERIAL).size(), 1u);
    std::vector<platform::MessageBoxRecord> boxes;
    // The boxes are collected across polls, since the success box only appears after the posted
    // acknowledgement.
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (auto& b : platform::TakeShownMessageBoxes())
                boxes.push_back(b);
            return !boxes.empty();
        },
        5000));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Replace successful.");
    dialog_->changeIdDlg = nullptr;
    // Only the MAC changes to the replacing serial; the name, location, model and version of B1M0
    // stay.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CtrlMAC||'|'||CtrlName||'|'||CtrlLocation||'|'||CtrlModel||'|'||"
                                    "CtrlVersion FROM MachineTab WHERE CtrId='B1M0'")),
              "123456|Known0|Hall|B1|9");
    // The replacing controller's own row is dropped, leaving one row, B1M0, marked Exist.
    ASSERT_EQ(dialog_->list->GetItemCount(), 1);
    EXPECT_EQ(Row(0)[0], "B1M0");
    EXPECT_EQ(Row(0)[CScanMaster::COL_STATUS], "Exist");
    EXPECT_FALSE(replace.okButton->isEnabled());
}

// ---------------------------------------------------------------- the serial-number write

// The number field of the serial-number write, typed as a user types it in the dialog the
// hidden entry opens: digits only, a cleared field shows no box, a number above the range
// gives "Data eeor！" and 0, and Write sends only a number the field holds.
TEST_F(MasterScanTest, SerialNumberFieldTakesDigitsAndWriteSendsWhatItHolds)
{
    // The last flag is configPin, so this controller answers the serial write.
    bus_ = {{0x000333, 2, 0xA2, 5, true, true, true}};
    Open();
    deviceShell_.confirmAccessCode = [] { return true; };
    struct Step {
        const char* what;
        const char* keys;  // typed at the end of the field; "\b" clears the whole field first
        bool write;
        const char* text;
        const char* hex;
        const char* box;  // "" none
        std::vector<std::uint8_t> sent;  // the write's bytes; empty: nothing sent
    };
    // The steps run in order on the same field, each building on the field left by the one before.
    // 123 is 0x7B, so the hex field shows "00007B"; clearing the field leaves the hex as it was.
    const Step steps[] = {
        {"letters never reach the field", "12ab3", false, "123", "00007B", "", {}},
        {"cleared to type a new number", "\b", false, "", "00007B", "", {}},
        {"the last number in range", "16777215", true, "16777215", "FFFFFF", "", {0xFF, 0xFF, 0xFF}},
        {"one above the range", "\b16777216", false, "0", "000000", "Data eeor！", {}},
        {"a cleared field is not written", "\b", true, "", "000000", "Enter a positive integer.", {}},
        {"typed again", "1193046", true, "1193046", "123456", "", {0x56, 0x34, 0x12}},
    };
    bool ran = false;
    // Runs inside the write dialog's modal loop, which the double click below starts;
    // confirmAccessCode answers yes.
    QTimer::singleShot(0, [&] {
        auto* write = qobject_cast<CSerialNumbarWrite*>(QApplication::activeModalWidget());
        ASSERT_NE(write, nullptr);
        ran = true;
        platform::TakeShownMessageBoxes();
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            link_.ClearSent();
            QString keys = QString::fromUtf8(s.keys);
            // Select-all followed by Backspace clears the whole field before the remaining keys
            // are typed.
            if (keys.startsWith(QLatin1Char('\b'))) {
                write->numberEdit->selectAll();
                QTest::keyClick(write->numberEdit, Qt::Key_Backspace);
                keys.remove(0, 1);
            }
            // Moves the cursor to the end, so the keys are appended.
            write->numberEdit->end(false);
            QTest::keyClicks(write->numberEdit, keys);
            EXPECT_EQ(write->numberEdit->text(), QString::fromLatin1(s.text));
            EXPECT_EQ(write->hexEdit->text(), QString::fromLatin1(s.hex));
            if (s.write)
                QTest::mouseClick(write->writeButton, Qt::LeftButton);
            QStringList boxes;
            for (const auto& b : platform::TakeShownMessageBoxes())
                boxes << b.text;
            EXPECT_EQ(boxes, *s.box ? QStringList{QString::fromUtf8(s.box)} : QStringList{});
            const auto sent = SentOf(CMD_WRITE_SERIAL_NUMBER);
            if (s.sent.empty()) {
                EXPECT_TRUE(sent.empty());
            } else {
                ASSERT_EQ(sent.size(), 1u);
                EXPECT_EQ(sent[0].data, s.sent);
            }
        }
        write->reject();
    });
    QTest::mouseDClick(dialog_->serialWriteEntry, Qt::LeftButton);
    EXPECT_TRUE(ran);
}

TEST_F(MasterScanTest, SerialWriteBytesAutoIncrementAndFailure)
{
    bus_ = {{0x000333, 2, 0xA2, 5, true, true, true}};
    Open();
    // Set directly, because this dialog is not opened through the hidden entry.
    dialog_->busNumber = 1;
    CSerialNumbarWrite write;
    write.show();
    dialog_->serialWriteDlg = &write;
    EXPECT_EQ(write.hexEdit->text(), "000000");
    write.numberEdit->setText(QStringLiteral("1193046"));
    EXPECT_EQ(write.hexEdit->text(), "123456");
    write.OnOK();
    auto sent = SentOf(CMD_WRITE_SERIAL_NUMBER);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{0x56, 0x34, 0x12}));
    EXPECT_EQ(sent[0].destination, 0x017Fu);
    // The acknowledgement from 0x017F ends the log with "OK."; without auto-increment the number
    // stays where it was.
    ASSERT_TRUE(PumpUntil([&] { return write.logText.endsWith("OK.\r\n"); }, 5000));
    EXPECT_EQ(write.serialNumber, 1193046u);

    write.numberEdit->setText(QStringLiteral("16777216"));
    auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Data eeor！"));
    EXPECT_EQ(write.serialNumber, 0u);
    // A letter is filtered out, so no new box appears and the number stays 0.
    QTest::keyClicks(write.numberEdit, QStringLiteral("x"));  // no letter reaches the field
    EXPECT_EQ(write.numberEdit->text(), "0");
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
    EXPECT_EQ(write.serialNumber, 0u);

    write.numberEdit->setText(QStringLiteral("16777215"));
    write.autoIncrement->setChecked(true);
    link_.ClearSent();
    write.OnOK();
    EXPECT_EQ(SentOf(CMD_WRITE_SERIAL_NUMBER)[0].data, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF}));
    // With auto-increment, the acknowledged 0xFFFFFF wraps to 0 and the hex field follows.
    ASSERT_TRUE(PumpUntil([&] { return write.serialNumber == 0; }, 5000));
    EXPECT_EQ(write.hexEdit->text(), "000000");

    // No acknowledgement: "Failure." and the number kept.
    writeAcks_ = false;
    // A 30 ms wait with no acknowledgement ends in "Failure." and keeps the number 5.
    CSerialNumbarWrite::ackWaitMs = 30;
    write.numberEdit->setText(QStringLiteral("5"));
    write.OnOK();
    ASSERT_TRUE(PumpUntil([&] { return write.logText.endsWith("Failure.\r\n"); }, 5000));
    EXPECT_EQ(write.serialNumber, 5u);
    EXPECT_TRUE(write.logText.startsWith("Note.This function must be under the guidance"));
    dialog_->serialWriteDlg = nullptr;
}

} // namespace

// Opened from its command, the scan list shows every column side by side, its status column
// too, without scrolling.
TEST_F(MasterScanTest, TheScanListShowsEveryColumnWithoutScrolling)
{
    view->FillDeviceTree();
    bool seen = false;
    // Runs on the scan dialog that RunScanMasterDialog opens, checks the layout, then closes it.
    platform::QueueDialogAnswer<CScanMaster>([&](CScanMaster& d) {
        seen = true;
        QHeaderView* header = d.list->horizontalHeader();
        // The right edge of the status column, measured in the viewport, has to fit inside the
        // viewport's width.
        const int statusRight = header->sectionViewportPosition(CScanMaster::COL_STATUS) +
                                header->sectionSize(CScanMaster::COL_STATUS);
        EXPECT_LE(statusRight, d.list->viewport()->width());
        static_cast<QDialog&>(d).reject();
    });
    RunScanMasterDialog();
    EXPECT_TRUE(seen);
}
