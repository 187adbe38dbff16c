// The key and presence detector pages through the live link against the simulated input
// devices: what a read shows, what a save stores in the device, a key whose controller stays
// silent at its colour temperatures, a reply from another controller and the CDS query.
#include "link/LiveLinkFixture.h"

#include "dali/DaliKeyPage.h"
#include "dali/DaliPirPage.h"
#include "support/FakeDaliShell.h"
#include "link/DeviceLink.h"
#include "link/Purposes.h"
#include "link/model/DeviceModel.h"
#include "tools/devsim/Installation.h"
#include "tools/devsim/Simulator.h"

#include <QComboBox>
#include <QLineEdit>

#include <memory>

namespace {

const char* const kScenario = R"({
  "name": "input devices",
  "paceMs": 2,
  "gateways": [
    {"address": "127.0.0.2", "bus": 0, "deviceType": "0xA0", "version": 12,
     "controllers": [
       {"address": 1, "deviceType": "0xA1", "version": 7,
        "gear": [
          {"shortAddress": 10, "deviceType": "0xE4", "input": {"keys": [
             {"target": 70, "onValue": 105, "shortPress": 1, "longPress": 0, "report": 1,
              "coolest": 153, "warmest": 370}, {}, {}, {}]}},
          {"shortAddress": 11, "deviceType": "0xE7", "maxLevel": 200, "minLevel": 20, "level": 80,
           "input": {"fadeTime": 6, "fadeRate": 3, "report": 1}}
        ]}
     ]}
  ]
})";

// Starts a fresh simulator for each test and points the loopback settings and gateway 0 at its
// port. It then opens port 0 and installs the live device link, so the pages' requests run through
// the sender thread to the simulator. A page exists only after OpenKey or OpenPir, which also
// route its replies to it.
class InputPagesSimTest : public LinkFolderTest {
protected:
    void SetUp() override
    {
        LinkFolderTest::SetUp();
        // Every expected log line and combo text below is English.
        g_chineseUi = 0;
        // Replies from the simulator normally arrive well within 3 s. The fault tests lower this
        // to 400 ms so each unanswered query ends quickly.
        g_comTimeout.store(3000);
        std::string error;
        // The assertion prints the parse or start error. Because it is an ASSERT inside SetUp, a
        // failure stops the test before any page is opened.
        auto scenario = devsim::ParseScenario(kScenario, &error);
        ASSERT_TRUE(scenario) << error;
        sim_ = std::make_unique<devsim::Simulator>(*scenario);
        ASSERT_TRUE(sim_->Start(0, &error)) << error;
        // The loopback settings pair a free local port with the simulator's port. The gateway
        // entry uses the same port and the same address as the scenario, so requests to bus 0
        // reach the simulated gateway.
        WriteLoopbackSettings(FreeLoopbackPort(), sim_->Port());
        SetGateway(0, sim_->Port(), "127.0.0.2");
        StartSenderThread();
        // OpenPort must return 1 here; otherwise no request could reach the simulator.
        ASSERT_EQ(OpenPort(0), 1);
        SetDeviceLink(&LiveDeviceLink());
        // Page log lines go to the link shell, and the tests read them back from host_ through
        // Lines().
        daliShell_.logOutput = [](int n, int t, int b, const QString& s) {
            LinkShell()->LogOutput(n, t, b, s);
        };
        // The global device model is made to agree with the scenario's types for slaves 10 and 11
        // of bus 0, master 1. Each slot's address and old byte are kept so that TearDown can put
        // the byte back and later tests see the model unchanged.
        for (auto [slave, type] : {std::pair{10, 0xE4}, std::pair{11, 0xE7}}) {
            std::uint8_t& t = g_deviceModel.buses[0].masters[1].slaves[slave].deviceType;
            savedTypes_.emplace_back(&t, t);
            t = static_cast<std::uint8_t>(type);
        }
    }
    void TearDown() override
    {
        // The pages go first, then the registrations, then the link, and the simulator stops last.
        // A reply still in flight then finds either no registration or a QPointer that is already
        // null.
        key.reset();
        pir.reset();
        registrations_.clear();
        for (auto [slot, type] : savedTypes_)
            *slot = type;
        SetDeviceLink(nullptr);
        sim_->Stop();
        LinkFolderTest::TearDown();
    }
    // The id text yields the "B0M1A10R0" prefix the log lines are compared with. The shell's
    // selected slave type is set to 0xE4 for every target, including the presence detector's.
    dali::InputPageTarget Target(std::uint8_t address, std::uint8_t resource)
    {
        dali::InputPageTarget t;
        t.bus = 0;
        t.master = 1;
        t.address = address;
        t.resource = resource;
        t.idText = QStringLiteral("B0M1A%1R%2").arg(address).arg(resource);
        daliShell_.selectedSlaveType = [] { return 0xE4; };
        return t;
    }
    void OpenKey()
    {
        key = std::make_unique<CDALIKey>(Target(10, 0));
        key->show();
        // The QPointer lets the callback notice that the page was destroyed. A PURPOSE_DALI_KEY
        // reply reaches OnDeviceReply only while the page lives, and the registration handle stays
        // in registrations_ until TearDown.
        QPointer<CDALIKey> p(key.get());
        registrations_.push_back(Link().RegisterPurpose(PURPOSE_DALI_KEY, [p](ReplyRecord* r) {
            if (p)
                p->OnDeviceReply(r);
        }));
    }
    void OpenPir()
    {
        pir = std::make_unique<CDaliPir>(Target(11, 0));
        pir->show();
        QPointer<CDaliPir> p(pir.get());
        registrations_.push_back(Link().RegisterPurpose(PURPOSE_DALI_PIR, [p](ReplyRecord* r) {
            if (p)
                p->OnDeviceReply(r);
        }));
    }
    // Clears the host output first, so Lines() holds only what this action logged. It then waits
    // up to 60 s for Working() to turn false, and pumps briefly more so that the final log line is
    // handled.
    template <typename Page>
    void Run(Page& page, const std::function<void()>& start)
    {
        host_.Clear();
        start();
        ASSERT_TRUE(PumpUntil([&page] { return !page.Working(); }, 60000));
        Pump(20);
    }
    std::vector<QString> Lines() const
    {
        std::vector<QString> out;
        for (const LoggedLine& l : host_.Output())
            out.push_back(l.text);
        return out;
    }
    // Copies key k of gear 0 (short address 10) out of the installation inside the
    // WithInstallation callback, so the checks run on the copy outside it.
    devsim::KeySettings SimKey(int k)
    {
        devsim::KeySettings s;
        sim_->WithInstallation([&](devsim::Installation& in) {
            s = in.Gateways()[0].controllers[0].gear[0].input->keys[static_cast<std::size_t>(k)];
        });
        return s;
    }
    static QString Text(const QComboBox* c) { return c->currentIndex() < 0 ? QStringLiteral("<none>") : c->currentText(); }

    std::unique_ptr<devsim::Simulator> sim_;
    std::unique_ptr<CDALIKey> key;
    std::unique_ptr<CDaliPir> pir;

private:
    std::vector<LinkRegistration> registrations_;
    // Pairs of a device-type slot in g_deviceModel and its value before SetUp changed it.
    std::vector<std::pair<std::uint8_t*, std::uint8_t>> savedTypes_;

protected:
    testshell::FakeDaliShell daliShell_;
};

} // namespace

// The read shows target 70 as Group 6, and onValue 105 as combo index 105. The save then stores
// group 3 as 67, together with the other values exactly as set.
TEST_F(InputPagesSimTest, KeyReadShowsTheKeysSettingsAndASaveStoresThem)
{
    OpenKey();
    Run(*key, [this] { key->OnRead(); });
    EXPECT_EQ(Text(key->targetTypeCombo), "Group");
    EXPECT_EQ(Text(key->targetNumberCombo), "6");
    EXPECT_EQ(key->onValueCombo->currentIndex(), 105);
    EXPECT_EQ(Text(key->shortPressCombo), "ON");
    EXPECT_EQ(Text(key->longPressCombo), "None");
    EXPECT_EQ(Text(key->reportCombo), "Enable");
    EXPECT_EQ(key->tcCoolest, 153u);
    EXPECT_EQ(key->tcWarmest, 370u);
    EXPECT_EQ(Lines(), (std::vector<QString>{QStringLiteral("B0M1A10R0>Read Key1 Variables ... OK.")}));

    // Group 3, report off, equal colour temperatures.
    key->targetTypeCombo->setCurrentIndex(dali::KEY_TARGET_GROUP);
    // The handler is called by hand after the type changes, and the number is picked only
    // afterwards, so the pick applies to the number list of the new type.
    key->OnTargetTypeChanged();
    key->targetNumberCombo->setCurrentIndex(3);
    key->onValueCombo->setCurrentIndex(80);
    key->OnOnValueChanged();
    key->shortPressCombo->setCurrentIndex(3);
    key->longPressCombo->setCurrentIndex(3);
    key->reportCombo->setCurrentIndex(0);
    // The colour temperatures are plain fields, not combos. Equal values must still be stored as
    // given: 300 and 300.
    key->tcCoolest = 300;
    key->tcWarmest = 300;
    Run(*key, [this] { key->OnSave(); });
    EXPECT_EQ(Lines(), (std::vector<QString>{QStringLiteral("B0M1A10R0>Save Key1 Variables ... OK.")}));
    const devsim::KeySettings k = SimKey(0);
    EXPECT_EQ(k.target, 67);
    EXPECT_EQ(k.onValue, 80);
    EXPECT_EQ(k.shortPress, 3);
    EXPECT_EQ(k.longPress, 3);
    EXPECT_EQ(k.report, 0);
    EXPECT_EQ(k.coolest, 300);
    EXPECT_EQ(k.warmest, 300);
    // The save writes only key 1. Key 2 keeps the 255 it had before.
    EXPECT_EQ(SimKey(1).target, 255);  // the other keys untouched

    // Sence 3 and Broadcast as the target codes the key stores.
    for (auto [type, expected] : {std::pair{dali::KEY_TARGET_SCENE, 83}, std::pair{dali::KEY_TARGET_BROADCAST, 255}}) {
        // Scene 3 must be stored as 83. Broadcast takes number index 0 and is stored as 255.
        key->targetTypeCombo->setCurrentIndex(type);
        key->OnTargetTypeChanged();
        key->targetNumberCombo->setCurrentIndex(type == dali::KEY_TARGET_SCENE ? 3 : 0);
        Run(*key, [this] { key->OnSave(); });
        EXPECT_EQ(SimKey(0).target, expected);
    }
}

// Two faults leave command 4 requests unanswered when their data begin with either of two byte
// prefixes. The rest of the read still arrives (the target shows Group), but tcCoolest and
// tcWarmest stay at 1. The log line then ends after "... " with neither OK nor Failure.
TEST_F(InputPagesSimTest, AKeyWhoseControllerIsSilentAtItsColourTemperaturesKeepsOneAndOne)
{
    g_comTimeout.store(400);
    devsim::FaultSpec silent;
    silent.command = 4;
    silent.mode = devsim::FaultMode::Silent;
    silent.leadingData = {0xC0, 0xE4, 0x15, 0xF5};
    sim_->AddFault(silent);
    silent.leadingData = {0xC0, 0xE4, 0x15, 0xF6};
    sim_->AddFault(silent);
    OpenKey();
    Run(*key, [this] { key->OnRead(); });
    EXPECT_EQ(Text(key->targetTypeCombo), "Group");
    EXPECT_EQ(key->tcCoolest, 1u);
    EXPECT_EQ(key->tcWarmest, 1u);
    EXPECT_EQ(Lines(), (std::vector<QString>{QStringLiteral("B0M1A10R0>Read Key1 Variables ... ")}));
}

// The fault makes the reply to one command 4 request come from source 0x0002. The page must
// discard it: the target combo keeps no selection, tcCoolest stays 1, and the single log line
// reports neither success nor failure.
TEST_F(InputPagesSimTest, AReplyFromAnotherControllerIsIgnored)
{
    g_comTimeout.store(400);
    devsim::FaultSpec other;
    other.command = 4;
    other.mode = devsim::FaultMode::WrongSource;
    other.source = 0x0002;
    other.leadingData = {0xC2, 0xE4, 0x15, 0xF1};
    sim_->AddFault(other);
    OpenKey();
    Run(*key, [this] { key->OnRead(); });
    EXPECT_EQ(Text(key->targetTypeCombo), "<none>");
    EXPECT_EQ(key->tcCoolest, 1u);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_FALSE(Lines()[0].contains(QLatin1String("OK."))) << Lines()[0].toStdString();
    EXPECT_FALSE(Lines()[0].contains(QLatin1String("Failure."))) << Lines()[0].toStdString();
}

TEST_F(InputPagesSimTest, PirReadSaveAndCdsQuery)
{
    OpenPir();
    Run(*pir, [this] { pir->OnRead(); });
    EXPECT_EQ(Text(pir->maxLevelCombo), "200");
    EXPECT_EQ(Text(pir->minLevelCombo), "20");
    EXPECT_EQ(pir->fadeTimeCombo->currentIndex(), 6);
    EXPECT_EQ(Text(pir->reportCombo), "Enable");
    EXPECT_EQ(Lines(), (std::vector<QString>{QStringLiteral("B0M1A11R0>Read Variables ... OK.")}));

    // The save maps these indexes to the stored values unchanged, as the checks in the simulator
    // show: index 180 is stored as 180, and index 5 as 5.
    pir->maxLevelCombo->setCurrentIndex(180);
    pir->minLevelCombo->setCurrentIndex(5);
    pir->fadeTimeCombo->setCurrentIndex(9);
    pir->reportCombo->setCurrentIndex(0);
    Run(*pir, [this] { pir->OnSave(); });
    EXPECT_EQ(Lines(), (std::vector<QString>{QStringLiteral("B0M1A11R0>SaveVariables ... OK.")}));
    sim_->WithInstallation([](devsim::Installation& in) {
        // Gear entry 1 is short address 11, the device this page targets.
        const devsim::GearState& g = in.Gateways()[0].controllers[0].gear[1];
        EXPECT_EQ(g.maxLevel, 180);
        EXPECT_EQ(g.minLevel, 5);
        EXPECT_EQ(g.input->fadeTime, 9);
        EXPECT_EQ(g.input->report, 0);
    });

    host_.Clear();
    // The query returns before its answer arrives. The edit is still empty right after the call
    // and is filled with "80" later, while events are pumped.
    pir->OnQueryCds();
    EXPECT_EQ(pir->cdsValueEdit->text(), "");
    ASSERT_TRUE(PumpUntil([this] { return pir->cdsValueEdit->text() == "80"; }, 20000));
    Pump(20);
    EXPECT_EQ(Lines(), (std::vector<QString>{QStringLiteral("B0M1A11R0>Read CDS value ...  Value=80")}));
}
