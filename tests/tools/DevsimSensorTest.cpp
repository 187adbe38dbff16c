// The simulated light and motion sensor behind a controller: its settings from the scenario,
// bytes written through DTR0 and answered by their queries, signed words written from DTR2:DTR1
// and loaded into them by their read commands, the calibration factor in hundredths.
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "tools/devsim/Installation.h"

#include <gtest/gtest.h>

namespace {

using namespace devsim;
using Bytes = std::vector<std::uint8_t>;

// Controller 1 of bus 0 holds two sensor gear: short address 9 with its settings given, and 10
// with none except an "answerWrites" list of the opcodes 0xE9 and 0xED.
const char* const kScenario = R"({"name": "sensor", "gateways": [{"address": "127.0.0.2", "bus": 0,
  "controllers": [{"address": 1, "deviceType": "0xA1", "gear": [
    {"shortAddress": 9, "deviceType": "0xE8", "input": {"sensor": {"mode": 5, "report": 1, "luxMin": 300,
      "luxMax": -2, "trigger": 65535, "controlAddress": 200, "pirLevel": 117, "k": 125, "b": -5}}},
    {"shortAddress": 10, "deviceType": "0xE8", "input": {"answerWrites": ["0xE9", "0xED"]}}
  ]}]}]})";

constexpr std::uint8_t Addr(unsigned a)
{
    // Puts the short address above a set low bit: Addr(9) is 19 and Addr(10) is 21.
    return static_cast<std::uint8_t>(2 * a + 1);
}

// kDone is the reply to a frame that asks nothing; Answered(v) is a reply carrying the one byte v
// after 'Y' and 0xA5.
const Bytes kDone = {'Y', 0xFF};
Bytes Answered(std::uint8_t v)
{
    return {'Y', 0xA5, v};
}

// SetUp parses kScenario into a new Installation before each test, so what one test writes never
// shows in another.
class DevsimSensor : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        auto s = ParseScenario(kScenario, &error);
        ASSERT_TRUE(s) << error;
        inst = std::make_unique<Installation>(*s);
    }
    Bytes Frame(std::uint8_t mode, std::uint8_t first, std::uint8_t second)
    {
        // Each frame goes to controller 0x0001 on gateway 0 as a forwarded frame; only the first
        // answer's data is returned, and no answer gives empty bytes.
        auto answers = inst->Handle(0, SimFrame{0x0001, ADDRESS_PC, CMD_FORWARD_DALI_FRAME, {mode, 0xE8, first, second, 0}},
                                    false);
        return answers.empty() ? Bytes{} : answers.at(0).data;
    }
    // A word read: the read command, then DTR1 and DTR2 queried.
    int Word(unsigned a, std::uint8_t op)
    {
        EXPECT_EQ(Frame(0xC0, Addr(a), op), kDone);
        const Bytes low = Frame(0x82, Addr(a), 0x9C);
        const Bytes high = Frame(0x82, Addr(a), 0x9D);
        // -100000 lies outside every 16-bit signed value, so a missing answer never looks like a
        // word that was read.
        if (low.size() < 3 || high.size() < 3)
            return -100000;
        // Going through uint16 to int16 makes the word signed: high 0xFF and low 0xFE read as -2.
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(high[2] << 8 | low[2]));
    }
    void WriteWord(unsigned a, std::uint8_t op, std::uint16_t w)
    {
        // Both DTRs are loaded first, DTR1 with the low byte and DTR2 with the high byte, because
        // the write command that follows takes its word from them: 0xFFFB goes as 0xFB then 0xFF
        // and reads back as -5.
        EXPECT_EQ(Frame(0x80, 0xC3, static_cast<std::uint8_t>(w & 0xFF)), kDone);
        EXPECT_EQ(Frame(0x80, 0xC5, static_cast<std::uint8_t>(w >> 8)), kDone);
        EXPECT_EQ(Frame(0xC1, Addr(a), op), kDone);
    }
    void WriteByte(unsigned a, std::uint8_t op, std::uint8_t v)
    {
        // A byte write loads DTR0 through 0xA3 first; the write command then stores that byte.
        EXPECT_EQ(Frame(0x80, 0xA3, v), kDone);
        EXPECT_EQ(Frame(0xC1, Addr(a), op), kDone);
    }
    const SensorSettings& Settings(int i)
    {
        // Reads the stored settings directly, without going over the bus: index 0 is gear 9 and 1
        // is gear 10. It dereferences input, so the gear must have one.
        return inst->Gateways()[0].controllers[0].gear[static_cast<std::size_t>(i)].input->sensor;
    }

    std::unique_ptr<Installation> inst;
};

} // namespace

TEST_F(DevsimSensor, SettingsFromTheScenarioReadBack)
{
    // The mode sits above the report bit: mode 5 with report 1 answers 11.
    EXPECT_EQ(Frame(0xC2, Addr(9), 0xF0), Answered(5 << 1 | 1));
    EXPECT_EQ(Word(9, 0xF4), 300);
    EXPECT_EQ(Word(9, 0xF5), -2);
    // A trigger of 65535 comes back as -1 because words read as signed.
    EXPECT_EQ(Word(9, 0xF3), -1);
    EXPECT_EQ(Word(9, 0xF7), 10);
    EXPECT_EQ(Word(9, 0xF9), 20);
    EXPECT_EQ(Word(9, 0xFC), -5);
    // k in hundredths: DTR1 25, DTR2 1.
    EXPECT_EQ(Frame(0xC0, Addr(9), 0xFB), kDone);
    EXPECT_EQ(Frame(0x82, Addr(9), 0x9C), Answered(25));
    EXPECT_EQ(Frame(0x82, Addr(9), 0x9D), Answered(1));
    EXPECT_EQ(Frame(0xC2, Addr(9), 0xF1), Answered(200));
    EXPECT_EQ(Frame(0xC2, Addr(9), 0xF2), Answered(117));
    EXPECT_EQ(Frame(0xC2, Addr(9), 0xEF), Answered(0));
    EXPECT_EQ(Frame(0xC2, Addr(9), 0xF6), Answered(25));
    EXPECT_EQ(Frame(0xC2, Addr(9), 0xF8), Answered(20));
    EXPECT_EQ(Frame(0xC2, Addr(9), 0xFA), Answered(0));
    // Defaults of a sensor without settings.
    EXPECT_EQ(Frame(0xC2, Addr(10), 0xF0), Answered(1));
    EXPECT_EQ(Frame(0xC2, Addr(10), 0xF1), Answered(255));
    EXPECT_EQ(Word(10, 0xF5), 300);
}

TEST_F(DevsimSensor, WritesStoreBytesWordsAndTheCalibration)
{
    struct Byte {
        std::uint8_t opcode, value;
    };
    // 0xE9 with 1 sets the mode and 0xE7 with 0 clears the report bit, so the final mode query
    // answers 1 << 1, which is 2.
    for (const Byte b : {Byte{0xE9, 1}, Byte{0xE7, 0}, Byte{0xE8, 0x34}, Byte{0xE5, 40}, Byte{0xE0, 253},
                         Byte{0xE1, 117}, Byte{0xEB, 101}, Byte{0xEE, 116}})
        WriteByte(9, b.opcode, b.value);
    struct WordStep {
        std::uint8_t opcode;
        std::uint16_t value;
    };
    // Words are stored signed: 0xFFFB becomes -5 and 0x8000 becomes -32768.
    for (const WordStep w : {WordStep{0xE3, 1000}, WordStep{0xE4, 0xFFFB}, WordStep{0xE2, 7}, WordStep{0xEA, 60},
                             WordStep{0xED, 0x8000}, WordStep{0xFD, 0x0119}, WordStep{0xFE, 0xFFFB}})
        WriteWord(9, w.opcode, w.value);
    const SensorSettings& s = Settings(0);
    EXPECT_EQ(s.mode, 1);
    EXPECT_EQ(s.report, 0);
    EXPECT_EQ(s.timingReport, 0x34);
    EXPECT_EQ(s.luxDeviation, 40);
    EXPECT_EQ(s.controlAddress, 253);
    EXPECT_EQ(s.pirLevel, 117);
    EXPECT_EQ(s.level1, 101);
    EXPECT_EQ(s.level2, 116);
    EXPECT_EQ(s.luxMin, 1000);
    EXPECT_EQ(s.luxMax, -5);
    EXPECT_EQ(s.trigger, 7);
    EXPECT_EQ(s.delay1, 60);
    EXPECT_EQ(s.delay2, -32768);
    EXPECT_EQ(s.k, 125);
    EXPECT_EQ(s.b, -5);
    EXPECT_EQ(Frame(0xC2, Addr(9), 0xF0), Answered(1 << 1));
    EXPECT_EQ(Word(9, 0xF5), -5);
}

TEST_F(DevsimSensor, AnAnswerToAWriteOnDemand)
{
    // 0xE9 is on gear 10's "answerWrites" list, so the write is answered with a value and still
    // stores mode 3; 0xE7 is not on the list and gets the plain kDone.
    EXPECT_EQ(Frame(0x80, 0xA3, 3), kDone);
    EXPECT_EQ(Frame(0xC1, Addr(10), 0xE9), Answered(0));
    EXPECT_EQ(Settings(1).mode, 3);
    EXPECT_EQ(Frame(0xC1, Addr(10), 0xE7), kDone);
}

TEST(DevsimSensorScenario, AWordOutOfRangeIsRefused)
{
    std::string error;
    // 70000 does not fit in a 16-bit word, so parsing fails and the error names the field.
    const char* bad = R"({"name": "s", "gateways": [{"address": "127.0.0.2", "bus": 0, "controllers": [
      {"address": 1, "gear": [{"shortAddress": 9, "deviceType": "0xE8", "input": {"sensor": {"luxMin": 70000}}}]}]}]})";
    EXPECT_FALSE(ParseScenario(bad, &error));
    EXPECT_NE(error.find("luxMin"), std::string::npos) << error;
}
