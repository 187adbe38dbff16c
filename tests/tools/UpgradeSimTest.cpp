// The simulated controllers' side of a firmware upload, frame by frame: the rebuilt image,
// the check of its length and CRC and what the controller reports after the reboot.
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "link/core/Crc16.h"
#include "link/core/Firmware.h"
#include "tools/devsim/UpgradeSim.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

namespace {

using Bytes = std::vector<std::uint8_t>;
// Device type the scenarios give their controllers; it is the first byte of each detection frame
// and the key type passed to ScrambleUpgradeBlock.
constexpr std::uint8_t TYPE = 0xB1;

// Fills n bytes with i * 29 + 1 kept to its low 8 bits (1, 30, 59, ...). Because 29 is odd, the 96
// bytes used here are all different, so a block that is missing or unscrambled with the wrong key
// changes both the image and its CRC.
Bytes Image(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(i * 29 + 1);
    return b;
}

// One upload against a fresh installation. address is controller 3 on bus 0, the single controller
// of OneController's scenario.
struct Upload {
    devsim::Installation installation;
    devsim::UpgradeSim sim;
    std::uint16_t address = MakeDeviceAddress(0, 3);

    explicit Upload(const devsim::Scenario& s) : installation(s) {}

    // Sends one frame from the PC through gateway index 0 and returns what the sim answered, in
    // order.
    std::vector<devsim::Answer> Send(std::uint16_t destination, std::uint8_t command, Bytes data)
    {
        devsim::SimFrame f;
        f.destination = destination;
        f.source = ADDRESS_PC;
        f.command = command;
        f.data = std::move(data);
        std::vector<devsim::Answer> out;
        // Every frame sent this way must be one the sim takes. A frame it leaves to others fails
        // the test here, and the answers are still returned.
        EXPECT_TRUE(sim.Handle(installation, 0, f, out));
        return out;
    }
};

// Controller 3 runs version 5 and has upgradeVersion 9. An installed upload reports 9; a refused
// one reports 5 again.
devsim::Scenario OneController()
{
    auto s = devsim::ParseScenario(R"({"gateways": [{"address": "127.0.0.2", "bus": 0,
        "controllers": [{"address": 3, "deviceType": "0xB1", "version": 5, "upgradeVersion": 9}]}]})");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions returning
    // void.
    EXPECT_TRUE(s);
    return *s;
}

// The payload of one data frame: the block's offset as three big-endian bytes, then its 32 bytes
// scrambled. For offset 64 the frame starts {0, 0, 64}. keyOffset is separate from offset so a
// case can scramble a block with another block's key.
Bytes DataFrame(std::uint32_t offset, const Bytes& image, std::uint32_t keyOffset)
{
    Bytes d = {static_cast<std::uint8_t>(offset >> 16), static_cast<std::uint8_t>(offset >> 8),
               static_cast<std::uint8_t>(offset)};
    // Makes room for the 32 scrambled bytes before ScrambleUpgradeBlock writes them after the
    // 3-byte header.
    d.resize(3 + 32);
    ScrambleUpgradeBlock(TYPE, keyOffset, image.data() + offset, 32, d.data() + 3);
    return d;
}

TEST(UpgradeSimTest, CheckRefusesWhatTheControllerDidNotRebuild)
{
    const Bytes image = Image(96);
    const std::uint16_t crc = Crc16(image.data(), image.size());
    struct Case {
        const char* name;
        std::function<Bytes(std::uint32_t offset)> frame;  // the data frame for a block; empty: not sent
        std::uint32_t checkedLength;
        std::uint16_t checkedCrc;
        bool accepted;
    };
    // Each case differs from the whole, correct upload in exactly one point, so each 'N' can be
    // traced to that point.
    const Case cases[] = {
        {"whole image", [&](std::uint32_t o) { return DataFrame(o, image, o); }, 96, crc, true},
        {"other CRC", [&](std::uint32_t o) { return DataFrame(o, image, o); }, 96, std::uint16_t(crc ^ 1), false},
        {"other length", [&](std::uint32_t o) { return DataFrame(o, image, o); }, 64, crc, false},
        {"block missing", [&](std::uint32_t o) { return o == 32 ? Bytes{} : DataFrame(o, image, o); }, 96, crc, false},
        {"key of another offset", [&](std::uint32_t o) { return DataFrame(o, image, o == 64 ? 0 : o); }, 96, crc,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Upload u(OneController());
        // The report after the reboot must carry this delay (checked as delayMs below).
        u.sim.SetReportDelay(40);
        // Detection: the device type, then the image size 96 in three bytes, the same way the
        // check frame carries its length.
        auto answers = u.Send(u.address, CMD_UPGRADE_START, {TYPE, 0, 0, 96});
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].data, Bytes{'Y'});
        // Blocks at offsets 0, 32 and 64. The "block missing" case returns an empty frame for 32,
        // and that block is never sent.
        for (std::uint32_t o = 0; o < 96; o += 32) {
            const Bytes d = c.frame(o);
            if (d.empty())
                continue;
            answers = u.Send(u.address, CMD_UPGRADE_DATA, d);
            ASSERT_EQ(answers.size(), 1u);
            // Each block is acknowledged with 'Y' followed by the three offset bytes it came with.
            EXPECT_EQ(answers[0].data, (Bytes{'Y', d[0], d[1], d[2]}));
        }
        // The check carries the length in three bytes (only the low one is non-zero for 96 or 64),
        // then the CRC high byte first.
        answers = u.Send(u.address, CMD_UPGRADE_CHECK,
                         {0, 0, static_cast<std::uint8_t>(c.checkedLength), static_cast<std::uint8_t>(c.checkedCrc >> 8),
                          static_cast<std::uint8_t>(c.checkedCrc & 0xFF)});
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].data, Bytes{static_cast<std::uint8_t>(c.accepted ? 'Y' : 'N')});

        // The reboot: acknowledged, then the report of the new firmware or of a plain reset.
        answers = u.Send(u.address, CMD_UPGRADE_REBOOT, {});
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_TRUE(answers[0].reply);
        EXPECT_EQ(answers[0].data, Bytes{'Y'});
        EXPECT_FALSE(answers[1].reply);
        EXPECT_EQ(answers[1].command, CMD_STARTUP_REPORT);
        EXPECT_EQ(answers[1].source, u.address);
        EXPECT_EQ(answers[1].delayMs, 40);
        // After an accepted check the report names upgradeVersion 9 with 0xC0 as its third byte.
        // Otherwise it names the old version 5 with 0x80.
        EXPECT_EQ(answers[1].data, c.accepted ? (Bytes{0, 9, 0xC0}) : (Bytes{0, 5, 0x80}));
        const auto upload = u.sim.UploadOf(0, u.address);
        ASSERT_TRUE(upload);
        // The image is compared only when accepted. A refused upload may hold a partial or wrongly
        // unscrambled image.
        if (c.accepted) {
            EXPECT_EQ(upload->image, image);
        }
        EXPECT_EQ(upload->installed, c.accepted);
    }
}

TEST(UpgradeSimTest, FramesToTheWholeBusAreTakenWithoutAnAnswer)
{
    auto s = devsim::ParseScenario(R"({"gateways": [{"address": "127.0.0.2", "bus": 2,
        "controllers": [{"address": 3, "deviceType": "0xB1", "version": 5},
                        {"address": 6, "deviceType": "0xB1", "version": 5}]}]})");
    ASSERT_TRUE(s);
    Upload u(*s);
    // Controller 6 still takes the upload but sends no startup report, so the reboot below yields
    // a single answer.
    u.sim.SetNeverReports(MakeDeviceAddress(2, 6));
    const Bytes image = Image(32);
    const std::uint16_t crc = Crc16(image.data(), image.size());
    // Detection goes to each controller by its own address, and each answers once.
    for (std::uint8_t m : {3, 6})
        ASSERT_EQ(u.Send(MakeDeviceAddress(2, m), CMD_UPGRADE_START, {TYPE, 0, 0, 32}).size(), 1u);
    // Frames to this address reach every controller on bus 2. The sim answers none of them, yet
    // each controller acts on them, as the loop below confirms.
    const std::uint16_t all = MakeDeviceAddress(2, DEVICE_ALL_MASTERS);
    EXPECT_TRUE(u.Send(all, CMD_UPGRADE_DATA, DataFrame(0, image, 0)).empty());
    EXPECT_TRUE(u.Send(all, CMD_UPGRADE_CHECK, {0, 0, 32, std::uint8_t(crc >> 8), std::uint8_t(crc)}).empty());
    const auto answers = u.Send(all, CMD_UPGRADE_REBOOT, {});
    // Only the report of controller 3 (6 never reports), with its version raised by one.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].source, MakeDeviceAddress(2, 3));
    // This scenario gives no upgradeVersion, so the report names 6, the old version 5 plus one.
    EXPECT_EQ(answers[0].data, (Bytes{0, 6, 0xC0}));
    for (std::uint8_t m : {3, 6}) {
        const auto upload = u.sim.UploadOf(0, MakeDeviceAddress(2, m));
        ASSERT_TRUE(upload);
        EXPECT_EQ(upload->image, image);
        EXPECT_TRUE(upload->installed);
    }
    // A detection for another device type is refused; the bus controller's upload is not
    // handled here.
    EXPECT_EQ(u.Send(MakeDeviceAddress(2, 3), CMD_UPGRADE_START, {0xB2, 0, 0, 32})[0].data, Bytes{'N'});
    devsim::SimFrame f;
    f.destination = MakeDeviceAddress(2, DEVICE_BUS_CONTROLLER);
    f.command = CMD_UPGRADE_START;
    std::vector<devsim::Answer> out;
    // Handle returns false for a frame to the bus controller's address, leaving it unhandled by
    // UpgradeSim.
    EXPECT_FALSE(u.sim.Handle(u.installation, 0, f, out));
}

// A silent or refusing fault acts in the controller, whether the frame went to it or to the
// whole bus: controller 6 meets it, controller 3 beside it takes the upload.
TEST(UpgradeSimTest, SilentOrRefusingControllerKeepsItsOldFirmware)
{
    using devsim::FaultMode;
    struct Case {
        std::uint8_t command;
        FaultMode mode;
        Bytes detectAnswer;     // controller 6's answer to its detection; empty: none
        bool rebuilt;           // it holds the whole image
        bool checked;
        int reportKind;         // its report after the reboot; -1: none
    };
    // One case per command and fault mode. A fault at detection leaves controller 6 without an
    // upload, so it answers nothing (Silent) or 'N' (Refuse). Later faults still see 'Y' at
    // detection. Every case except the reboot faults ends with the plain-reset report 0x80.
    const Case cases[] = {
        {CMD_UPGRADE_START, FaultMode::Silent, {}, false, false, 0x80},
        {CMD_UPGRADE_START, FaultMode::Refuse, {'N'}, false, false, 0x80},
        {CMD_UPGRADE_DATA, FaultMode::Silent, {'Y'}, false, false, 0x80},
        {CMD_UPGRADE_DATA, FaultMode::Refuse, {'Y'}, false, false, 0x80},
        {CMD_UPGRADE_CHECK, FaultMode::Silent, {'Y'}, true, false, 0x80},
        {CMD_UPGRADE_CHECK, FaultMode::Refuse, {'Y'}, true, false, 0x80},
        {CMD_UPGRADE_REBOOT, FaultMode::Silent, {'Y'}, true, true, -1},
        {CMD_UPGRADE_REBOOT, FaultMode::Refuse, {'Y'}, true, true, -1},
    };
    auto s = devsim::ParseScenario(R"({"gateways": [{"address": "127.0.0.2", "bus": 2,
        "controllers": [{"address": 3, "deviceType": "0xB1", "version": 5},
                        {"address": 6, "deviceType": "0xB1", "version": 5}]}]})");
    ASSERT_TRUE(s);
    const std::uint16_t three = MakeDeviceAddress(2, 3), six = MakeDeviceAddress(2, 6);
    const std::uint16_t all = MakeDeviceAddress(2, DEVICE_ALL_MASTERS);
    const Bytes image = Image(64);
    const std::uint16_t crc = Crc16(image.data(), image.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + (c.mode == FaultMode::Silent ? " silent" : " refuse"));
        Upload u(*s);
        int used = 0;
        // Injects c.mode only for the case's command arriving at controller 6, and counts each
        // use. used >= 1 then proves the fault was really met.
        const devsim::UpgradeSim::FaultLookup faults = [&](std::uint8_t command, std::uint16_t controller,
                                                           std::uint16_t) -> std::optional<FaultMode> {
            if (command != c.command || controller != six)
                return std::nullopt;
            ++used;
            return c.mode;
        };
        auto send = [&](std::uint16_t destination, std::uint8_t command, Bytes data) {
            devsim::SimFrame f{destination, ADDRESS_PC, command, std::move(data)};
            std::vector<devsim::Answer> out;
            // The same path as Upload::Send, but passing the fault lookup.
            EXPECT_TRUE(u.sim.Handle(u.installation, 0, f, out, faults));
            return out;
        };
        ASSERT_EQ(send(three, CMD_UPGRADE_START, {TYPE, 0, 0, 64}).size(), 1u);
        const auto detected = send(six, CMD_UPGRADE_START, {TYPE, 0, 0, 64});
        if (c.detectAnswer.empty()) {
            EXPECT_TRUE(detected.empty());
        } else {
            ASSERT_EQ(detected.size(), 1u);
            EXPECT_EQ(detected[0].data, c.detectAnswer);
            // The network does not apply the fault a second time.
            EXPECT_EQ(detected[0].faultApplied, c.command == CMD_UPGRADE_START);
        }
        // Data and check go to the whole bus, so the fault on controller 6 has to act inside that
        // controller while controller 3 carries on.
        for (std::uint32_t o = 0; o < 64; o += 32)
            EXPECT_TRUE(send(all, CMD_UPGRADE_DATA, DataFrame(o, image, o)).empty());
        EXPECT_TRUE(send(all, CMD_UPGRADE_CHECK, {0, 0, 64, std::uint8_t(crc >> 8), std::uint8_t(crc)}).empty());
        const auto reports = send(all, CMD_UPGRADE_REBOOT, {});
        EXPECT_GE(used, 1);

        // Reports keyed by source, so each controller's report is found whatever order they arrive
        // in.
        std::map<std::uint16_t, Bytes> reportOf;
        for (const devsim::Answer& a : reports)
            reportOf[a.source] = a.data;
        // Controller 3 beside the faulty one is always upgraded, from version 5 to 6.
        EXPECT_EQ(reportOf[three], (Bytes{0, 6, 0xC0}));
        if (c.reportKind < 0) {
            // count, not operator[], because operator[] would insert an empty entry for six.
            EXPECT_EQ(reportOf.count(six), 0u);
        } else {
            EXPECT_EQ(reportOf[six], (Bytes{0, 5, static_cast<std::uint8_t>(c.reportKind)}));
        }
        const auto upload = u.sim.UploadOf(0, six);
        // No upload at all (fault at detection) counts as not rebuilt and not checked.
        EXPECT_EQ(upload && upload->image == image, c.rebuilt);
        EXPECT_EQ(upload && upload->checked, c.checked);
        EXPECT_FALSE(upload && upload->installed);
        // The installation's own record: controller 6 keeps version 5 in every case.
        EXPECT_EQ(u.installation.FindController(0, 2, 6)->spec.device.version, 5);
        EXPECT_EQ(u.installation.FindController(0, 2, 3)->spec.device.version, 6);
    }
}

} // namespace
