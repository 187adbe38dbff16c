// The password page, the serial page and the code download over the live link against the
// simulated installation.
#include "support/LiveSimFixture.h"

#include "common/controls/XListctrl.h"
#include "devices/modbus/ModbusLogic.h"
#include "support/FakeDeviceShell.h"
#include "devices/modbus/ModbusPages.h"
#include "devices/wifi/WifiMacControl.h"
#include "devices/wifi/WifiSetting.h"
#include "link/model/DeviceModel.h"
#include "link/DeviceLink.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "tools/devsim/Simulator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <memory>

namespace {

// Gateway on bus 0 with the password 123456, which the password test starts from. Controller 3 is
// the master that the serial and code tests address.
const char* const kScenario = R"({
  "name": "wifi and modbus",
  "paceMs": 12,
  "gateways": [
    {"address": "127.0.0.2", "bus": 0, "deviceType": "0xA0", "password": "123456",
     "controllers": [{"address": 3, "deviceType": "0xA1"}]}
  ]
})";

// Link timeout in ms for these tests, written to g_comTimeout in SetUp. The waits below allow 20
// or 40 times this.
constexpr int T = 400;

class WifiModbusSimTest : public LiveSimTest {
protected:
    void SetUp() override
    {
        LinkFolderTest::SetUp();
        // Stops the set-up if the live simulator could not be started, so no test body runs
        // against it.
        ASSERT_NO_FATAL_FAILURE(StartLiveSim(kScenario));
        g_comTimeout = T;
        // Message boxes are scripted so no dialog blocks the test.
        platform::SetMessageBoxScripted(true);
        // The pages' log lines are forwarded to the link shell, whose output LastLine reads.
        deviceShell_.logOutput = [](int n, int t, int b, const QString& s) {
            LinkShell()->LogOutput(n, t, b, s);
        };
    }
    void TearDown() override
    {
        // Drops the purpose handler before the base tear-down, so the link holds no handler
        // pointing into a test's page.
        registration_.reset();
        LiveSimTest::TearDown();
    }
    // True once nothing is queued and no request awaits its reply. Both are read under g_linkLock,
    // which guards them against the link's thread. The wait gives up after 20 * T.
    bool Idle()
    {
        return PumpUntil([] {
            std::lock_guard<std::mutex> lock(g_linkLock);
            return g_sendQueue.count == 0 && g_pendingRequest.purposeId == 0;
        }, 20 * T);
    }
    QString LastLine()
    {
        const auto out = host_.Output();
        // An empty QString when nothing was logged yet.
        return out.empty() ? QString() : out.back().text;
    }
    LinkRegistration registration_;
    testshell::FakeDeviceShell deviceShell_;
};

} // namespace

TEST_F(WifiModbusSimTest, PasswordChangeAndAWrongOldPassword)
{
    ResourcePageTarget t;
    t.bus = 0;
    t.master = 0x7E;
    t.idText = QStringLiteral("B0R0");
    CWifiSetting page(t);
    // Routes replies for this purpose to the page for as long as registration_ holds them.
    registration_ = Link().RegisterPurpose(PURPOSE_WIFI_PASSWORD, [&page](ReplyRecord* r) { page.OnDeviceReply(r); });
    page.oldEdit->setText(QStringLiteral("123456"));
    page.newEdit->setText(QStringLiteral("654321"));
    page.OnSetPassword();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(LastLine(), QStringLiteral("B0R0>Set remote access password ... OK."));
    page.OnSetPassword();  // 123456 is no longer the password
    ASSERT_TRUE(Idle());
    EXPECT_EQ(LastLine(), QStringLiteral("B0R0>Set remote access password ... Failure.The old password is error."));
    // The new password must appear in no logged line.
    for (const auto& line : host_.Output())
        EXPECT_FALSE(line.text.contains(QStringLiteral("654321"))) << line.text.toStdString();
}

TEST_F(WifiModbusSimTest, SerialSettingsSaveAndReadBack)
{
    ResourcePageTarget t;
    t.bus = 0;
    t.master = 3;
    t.resource = 2;
    auto saving = std::make_unique<CModbusBaudrate>(t);
    saving->show();
    registration_ = Link().RegisterPurpose(PURPOSE_MODBUS_BAUDRATE, [&saving](ReplyRecord* r) { saving->OnDeviceReply(r); });
    // Index 9 of the baud combo and index 2 of parity; the read-back below expects their texts.
    saving->baudCombo->setCurrentIndex(9);
    saving->parityCombo->setCurrentIndex(2);
    saving->OnSave();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(LastLine(), QStringLiteral(">Save baudrate ... OK."));
    // The handler is dropped before the page it points to.
    registration_.reset();
    saving.reset();
    // A new page starts from its defaults, so the values checked below can only have come from the
    // simulator.
    CModbusBaudrate page(t);  // opened again: the defaults
    page.show();
    registration_ = Link().RegisterPurpose(PURPOSE_MODBUS_BAUDRATE, [&page](ReplyRecord* r) { page.OnDeviceReply(r); });
    page.OnRead();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(LastLine(), QStringLiteral(">Read baudrate ... OK."));
    EXPECT_EQ(page.baudCombo->currentText(), QStringLiteral("1152000"));
    EXPECT_EQ(page.parityCombo->currentText(), QStringLiteral("Odd"));
}

// What a controller answers to the serial read before anything was saved, also for a port
// whose scenario names only some settings: an item of each of the page's combos, the page's
// own defaults where the scenario names none.
TEST(DevsimModbusSerial, TheDefaultAnswerIsAnItemOfEveryCombo)
{
    std::string error;
    auto scenario = devsim::ParseScenario(R"({"gateways": [{"address": "127.0.0.2", "controllers": [
        {"address": 3, "modbus": [{"resource": 1, "baudRate": 9, "parity": 2}]}]}]})", &error);
    ASSERT_TRUE(scenario) << error;
    devsim::Installation installation(*scenario);
    const struct {
        std::uint8_t resource;
        std::array<int, 4> indexes;
    } cases[] = {{0, {modbus::BAUD_DEFAULT, 0, 0, 0}}, {1, {9, 0, 2, 0}}};
    const QStringList* combos[] = {&modbus::BaudItems(), &modbus::DataBitItems(), &modbus::ParityItems(),
                                   &modbus::StopBitItems()};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.resource));
        // A read of the serial settings addressed to 0x0003, with the resource number as its only
        // data byte.
        const auto answers = installation.Handle(0, {0x0003, ADDRESS_PC, CMD_READ_MODBUS_SERIAL, {c.resource}}, false);
        ASSERT_EQ(answers.size(), 1u);
        const std::vector<std::uint8_t>& data = answers[0].data;
        // The answer is 'Y', one byte the test does not check, then the four combo indexes at
        // positions 2 to 5.
        ASSERT_EQ(data.size(), 6u);
        EXPECT_EQ(data[0], 'Y');
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(data[2 + i], c.indexes[i]) << i;
            // Each index must be a valid item of its combo, or the page could not show the answer.
            EXPECT_LT(data[2 + i], combos[i]->size()) << "no item of combo " << i;
        }
    }
}

TEST_F(WifiModbusSimTest, FilterDownloadOfABusSilentAfterTheClearFrame)
{
    // Marks bus 0 present so the dialog has a bus to send to; cleared again after the dialog
    // closes.
    g_deviceModel.buses[0].flags.store(FLAG_PRESENT);
    devsim::FaultSpec silentClear;
    silentClear.command = CMD_WIFI_MAC_FILTER;
    silentClear.mode = devsim::FaultMode::Silent;
    // The fault hits only the filter frames whose data starts with 0x00. The test expects these to
    // be the clear frames.
    silentClear.leadingData = {0x00};
    sim_->AddFault(silentClear);
    {
        CWifiMacControl dialog;
        dialog.show();
        dialog.filterCheck->setChecked(true);
        g_wifiMacFilterOn = 1;
        dialog.OnSend();
        // The dialog stays in its block until its sending ends, and is destroyed at the block's
        // end.
        ASSERT_TRUE(PumpUntil([&] { return !dialog.Sending(); }, 20 * T));
    }
    g_deviceModel.buses[0].flags.store(0);
    bool filterOn = false;
    sim_->WithInstallation([&](devsim::Installation& i) { filterOn = i.Gateways()[0].wifiFilterOn; });
    // The set-filter frame still reached the gateway, which now has its filter on.
    EXPECT_TRUE(filterOn);
    const auto out = host_.Output();
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[out.size() - 2].text, QStringLiteral("B0 >Set mac filter...OK."));
    // The clear frame got no answer, so its line never gets "OK.".
    EXPECT_TRUE(out.back().text.startsWith(QStringLiteral("B0 >Clear mac ..."))) << out.back().text.toStdString();
    EXPECT_FALSE(out.back().text.contains(QStringLiteral("OK.")));
}

// The code list of a master port downloaded: the simulator holds what was sent, in list order;
// a code it refuses stops the download there.
TEST_F(WifiModbusSimTest, CodeDownloadAndARefusedCode)
{
    ResourcePageTarget t;
    t.bus = 0;
    t.master = 3;
    t.idText = QStringLiteral("B0M3R0");
    struct Case {
        bool refuseSecond;
        std::vector<std::vector<std::uint8_t>> held;
        const char* status[3];
    };
    // Each held code is its number, its next value, the byte count and the bytes. Row 1 becomes
    // {1, 0, 6, 01 03 00 00 00 0A}, and row 3 becomes {3, 0, 1, FF}.
    const Case cases[] = {
        {false,
         {{1, 0, 0x06, 0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}, {2, 1, 0x03, 0x01, 0x06, 0x00}, {3, 0, 0x01, 0xFF}},
         {"Send OK", "Send OK", "Send OK"}},
        // The fault shapes only the answer: code 2 is held, code 3 never sent.
        {true, {{1, 0, 0x06, 0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}, {2, 1, 0x03, 0x01, 0x06, 0x00}},
         {"Send OK", "Failure", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refuseSecond);
        if (c.refuseSecond) {
            devsim::FaultSpec refuse;
            refuse.command = CMD_MODBUS_MASTER_CODES;
            refuse.mode = devsim::FaultMode::Refuse;
            // Refuses only the code frame whose data starts with 2, the second row's number.
            refuse.leadingData = {2};
            sim_->AddFault(refuse);
        }
        CModbusMasterCode page(t);
        page.show();
        registration_ = Link().RegisterPurpose(PURPOSE_MODBUS_CODES, [&page](ReplyRecord* r) { page.OnDeviceReply(r); });
        const struct {
            const char *number, *data, *next;
        } rows[] = {{"1", "01 03 00 00 00 0A", "0"}, {"2", "01 06 00 7", "1"}, {"3", "FF", "0"}};
        for (const auto& r : rows) {
            const int row = page.list->InsertItem(page.list->GetItemCount(), QString::fromLatin1(r.number));
            page.list->SetItemText(row, CModbusMasterCode::COL_DATA, QString::fromLatin1(r.data));
            page.list->SetItemText(row, CModbusMasterCode::COL_NEXT, QString::fromLatin1(r.next));
            page.list->SetItemText(row, CModbusMasterCode::COL_MODENUM, QStringLiteral("0"));
        }
        page.OnSend();
        // Three frames, so twice the wait used for single requests.
        ASSERT_TRUE(PumpUntil([&] { return !page.Sending(); }, 40 * T));
        registration_.reset();
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(page.list->GetItemText(row, CModbusMasterCode::COL_STATUS), QString::fromLatin1(c.status[row])) << row;
        std::vector<std::vector<std::uint8_t>> held;
        // Copies the codes out inside WithInstallation, which hands the lambda the simulator's
        // installation.
        sim_->WithInstallation([&](devsim::Installation& i) {
            if (devsim::ControllerState* ctrl = i.FindController(0, 0, 3))
                held = ctrl->spec.device.modbusCodes;
        });
        EXPECT_EQ(held, c.held);
    }
}
