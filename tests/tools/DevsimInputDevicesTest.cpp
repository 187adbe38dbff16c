// The simulated DALI input devices behind a controller: forwarded frames (command 4) load the
// line's DTRs, store and read a key's settings per key number, a presence detector's level
// variables, delay and report, and answer with the statuses the pages rely on, also on demand
// (silent, still waiting, an answer to a write).
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "tools/devsim/Installation.h"

#include <gtest/gtest.h>

namespace {

using namespace devsim;
using Bytes = std::vector<std::uint8_t>;

const char* const kScenario = R"({"name": "inputs", "gateways": [{"address": "127.0.0.2", "bus": 0,
  "controllers": [{"address": 1, "deviceType": "0xA1", "gear": [
    {"shortAddress": 3, "deviceType": 6},
    {"shortAddress": 5, "deviceType": "0xE4", "input": {"keys": [
       {"target": 70, "onValue": 105, "shortPress": 1, "longPress": 0, "report": 1},
       {"target": 255, "coolest": 153, "warmest": 370}]}},
    {"shortAddress": 6, "deviceType": "0xE7", "maxLevel": 200, "minLevel": 10, "level": 77,
     "input": {"fadeTime": 6, "fadeRate": 3, "report": 0}},
    {"shortAddress": 7, "deviceType": "0xE0", "input": {"silent": true}},
    {"shortAddress": 8, "deviceType": "0xE0",
     "input": {"silentTo": ["0xF5"], "waitingTo": ["0xF2"], "answerWrites": ["0xE1"]}}
  ]}]}]})";

constexpr std::uint8_t Addr(unsigned a)
{
    return static_cast<std::uint8_t>(2 * a + 1);
}

class DevsimInputDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        auto s = ParseScenario(kScenario, &error);
        ASSERT_TRUE(s) << error;
        inst = std::make_unique<Installation>(*s);
    }
    // The reply data of one forwarded frame to controller 1.
    Bytes Frame(std::uint8_t mode, std::uint8_t first, std::uint8_t second, std::uint16_t to = 0x0001)
    {
        auto answers = inst->Handle(0, SimFrame{to, ADDRESS_PC, CMD_FORWARD_DALI_FRAME, {mode, 0, first, second, 0}},
                                    false);
        if (answers.empty())
            return {};
        return answers.at(0).data;
    }
    Bytes Dtr0(std::uint8_t v) { return Frame(0x80, 0xA3, v); }
    Bytes Dtr1(std::uint8_t v) { return Frame(0x80, 0xC3, v); }
    Bytes Dtr2(std::uint8_t v) { return Frame(0x80, 0xC5, v); }
    Bytes Query(unsigned a, std::uint8_t op, std::uint8_t mode = 0xC2) { return Frame(mode, Addr(a), op); }
    Bytes Store(unsigned a, std::uint8_t op, std::uint8_t mode = 0xC1) { return Frame(mode, Addr(a), op); }
    GearState& Gear(int i) { return inst->Gateways()[0].controllers[0].gear[static_cast<std::size_t>(i)]; }

    std::unique_ptr<Installation> inst;
};

const Bytes kDone = {'Y', 0xFF};
const Bytes kNoAnswer = {'Y', 0x55};
Bytes Answered(std::uint8_t v)
{
    return {'Y', 0xA5, v};
}

} // namespace

TEST_F(DevsimInputDevices, KeySettingsPerKeyNumberAreReadAndStored)
{
    // Key 1 (DTR0 = 0): the scenario's settings.
    EXPECT_EQ(Dtr0(0), kDone);
    EXPECT_EQ(Query(5, 0xF1), Answered(70));
    EXPECT_EQ(Query(5, 0xF4), Answered(105));
    EXPECT_EQ(Query(5, 0xF2), Answered(1));
    EXPECT_EQ(Query(5, 0xF3), Answered(0));
    EXPECT_EQ(Query(5, 0xF0), Answered(1));
    // Key 2: its colour temperatures through DTR2:DTR1.
    EXPECT_EQ(Dtr0(1), kDone);
    EXPECT_EQ(Frame(0xC0, Addr(5), 0xF5), kDone);
    EXPECT_EQ(Query(5, 0x9D, 0x82), Answered(0));
    EXPECT_EQ(Query(5, 0x9C, 0x82), Answered(153));
    EXPECT_EQ(Frame(0xC0, Addr(5), 0xF6), kDone);
    EXPECT_EQ(Query(5, 0x9D, 0x82), Answered(1));
    EXPECT_EQ(Query(5, 0x9C, 0x82), Answered(370 - 256));
    // Stores of key 2 (values in DTR1, the high byte in DTR2).
    struct Step {
        std::uint8_t opcode;
        std::uint8_t low, high;
    };
    for (const Step& s : {Step{0xE0, 67, 0}, Step{0xE5, 101, 0}, Step{0xE1, 1, 0}, Step{0xE2, 0, 0},
                          Step{0xE4, 0, 0}, Step{0xE9, 0xF4, 0x01}, Step{0xEA, 0xF4, 0x01}}) {
        SCOPED_TRACE(s.opcode);
        EXPECT_EQ(Dtr1(s.low), kDone);
        EXPECT_EQ(Dtr2(s.high), kDone);
        EXPECT_EQ(Store(5, s.opcode), kDone);
    }
    const KeySettings& k = Gear(1).input->keys[1];
    EXPECT_EQ(k.target, 67);
    EXPECT_EQ(k.onValue, 101);
    EXPECT_EQ(k.shortPress, 1);
    EXPECT_EQ(k.longPress, 0);
    EXPECT_EQ(k.report, 0);
    EXPECT_EQ(k.coolest, 500);
    EXPECT_EQ(k.warmest, 500);
    EXPECT_EQ(Gear(1).input->keys[0].target, 70);  // key 1 untouched
    EXPECT_EQ(Store(5, 0xE3), kDone);
    EXPECT_EQ(Query(5, 0xF0), Answered(1));
    // A key number the device does not have: not answered.
    EXPECT_EQ(Dtr0(4), kDone);
    EXPECT_EQ(Query(5, 0xF1), kNoAnswer);
    EXPECT_EQ(Gear(1).input->keys.size(), 2u);
}

TEST_F(DevsimInputDevices, PresenceDetectorLevelsDelayReportAndCdsValue)
{
    EXPECT_EQ(Query(6, 0xA1, 0x82), Answered(200));
    EXPECT_EQ(Query(6, 0xA2, 0x82), Answered(10));
    EXPECT_EQ(Query(6, 0xA5, 0x82), Answered(0x63));
    EXPECT_EQ(Query(6, 0xF0), Answered(0));
    EXPECT_EQ(Query(6, 0xA0, 0x82), Answered(77));
    EXPECT_EQ(Dtr0(150), kDone);
    EXPECT_EQ(Store(6, 0x2A, 0x81), kDone);
    EXPECT_EQ(Dtr0(5), kDone);
    EXPECT_EQ(Store(6, 0x2B, 0x81), kDone);
    EXPECT_EQ(Dtr0(9), kDone);
    EXPECT_EQ(Store(6, 0x2E, 0x81), kDone);
    EXPECT_EQ(Dtr0(1), kDone);
    EXPECT_EQ(Store(6, 0xE3), kDone);
    EXPECT_EQ(Query(6, 0xA1, 0x82), Answered(150));
    EXPECT_EQ(Query(6, 0xA2, 0x82), Answered(5));
    EXPECT_EQ(Query(6, 0xA5, 0x82), Answered(0x93));
    EXPECT_EQ(Query(6, 0xF0), Answered(1));
}

TEST_F(DevsimInputDevices, StatusesOnDemandAndForFramesNobodyAnswers)
{
    // A device set silent answers nothing addressed to it.
    EXPECT_EQ(Query(7, 0xF1), kNoAnswer);
    EXPECT_EQ(Store(7, 0xE0), kNoAnswer);
    // Per opcode: silent, still waiting, an answer to a write.
    EXPECT_EQ(Dtr0(0), kDone);
    EXPECT_EQ(Frame(0xC0, Addr(8), 0xF5), kNoAnswer);
    EXPECT_EQ(Query(8, 0xF2), (Bytes{'Y', 0x01}));
    EXPECT_EQ(Store(8, 0xE1), Answered(0));
    EXPECT_EQ(Store(8, 0xE2), kDone);
    EXPECT_EQ(Query(8, 0xF1), Answered(255));
    // No input device at the address, ordinary gear, an unknown opcode, a group frame.
    EXPECT_EQ(Query(9, 0xF1), kNoAnswer);
    EXPECT_EQ(Store(9, 0xE0), kDone);
    EXPECT_EQ(Query(3, 0xF1), kNoAnswer);
    EXPECT_EQ(Query(5, 0xFE), kNoAnswer);
    EXPECT_EQ(Frame(0xC1, 0x81, 0xE0), kDone);
    // A short request is refused; the bus controller has no DALI line.
    auto shortFrame = inst->Handle(0, SimFrame{0x0001, ADDRESS_PC, CMD_FORWARD_DALI_FRAME, {0x80, 0, 0xA3}}, false);
    ASSERT_EQ(shortFrame.size(), 1u);
    EXPECT_NE(shortFrame[0].data.at(0), 'Y');
    EXPECT_NE(Frame(0x80, 0xA3, 1, 0x007E).at(0), 'Y');
}
