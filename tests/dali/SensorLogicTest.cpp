// The sensor page's rules without a window: codings, the mode table, the save's steps and what
// a reply does to the settings.
#include "dali/SensorLogic.h"

#include <gtest/gtest.h>

namespace {

using namespace dali;

TEST(SensorLogic, CalibrationFactorInHundredths)
{
    struct Case {
        double k;
        std::uint8_t dtr1, dtr2;
        double readBack;
    };
    // 1.005 * 1000 lies just below 1005 in double precision: it goes out as 1.00.
    const Case cases[] = {{1.25, 25, 1, 1.25}, {0.125, 13, 0, 0.13}, {1.005, 0, 1, 1.0},
                          {1.0, 0, 1, 1.0},    {0.5, 50, 0, 0.5}, {0.0, 0, 0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        const auto [dtr1, dtr2] = SensorKToDtr(c.k);
        EXPECT_EQ(dtr1, c.dtr1);
        EXPECT_EQ(dtr2, c.dtr2);
        EXPECT_DOUBLE_EQ(SensorKFromDtr(dtr1, dtr2), c.readBack);
    }
    // Each parameter becomes one word: k = 1.25 is (1 << 8) | 25 = 0x0119 with 0xFD, and b = -5 is
    // its two's complement 0xFFFB with 0xFE.
    const auto steps = SensorCalibrationWriteSteps(1.25, -5);
    EXPECT_EQ(steps[0].opcode, 0xFD);
    EXPECT_EQ(steps[0].value, 0x0119);
    EXPECT_EQ(steps[1].opcode, 0xFE);
    EXPECT_EQ(steps[1].value, 0xFFFB);
    // Low byte first, read as a signed word: 0xFB, 0xFF is -5, and 0x2C, 0x01 is 0x012C = 300.
    EXPECT_EQ(SensorWord(0xFB, 0xFF), -5);
    EXPECT_EQ(SensorWord(0x2C, 0x01), 300);
}

TEST(SensorLogic, ControlAddressCoding)
{
    // 82 items: addresses 0 to 63, groups at 64 to 79, then Broadcast at 80 and Mask at 81.
    const auto items = SensorControlAddressItems();
    ASSERT_EQ(items.size(), 82);
    EXPECT_EQ(items[0], QStringLiteral("Address 0"));
    EXPECT_EQ(items[79], QStringLiteral("Group 15"));
    EXPECT_EQ(items[80], QStringLiteral("Broadcast"));
    EXPECT_EQ(items[81], QStringLiteral("Mask"));
    // The two extra items take fixed codes, Mask 253 and Broadcast 255, and an index of -1 also
    // goes out as 255.
    EXPECT_EQ(SensorAddressCode(81), 253);
    EXPECT_EQ(SensorAddressCode(80), 255);
    EXPECT_EQ(SensorAddressCode(12), 12);
    EXPECT_EQ(SensorAddressCode(-1), 255);
    struct Read {
        std::uint8_t code;
        int index;
    };
    // Codes 0 to 79 read back as their own index and 255 as Broadcast; anything else, here 80, 200
    // and 253, reads back as Mask.
    for (const Read r : {Read{200, 81}, Read{79, 79}, Read{255, 80}, Read{80, 81}, Read{253, 81}, Read{0, 0}})
        EXPECT_EQ(SensorAddressIndex(r.code), r.index) << int(r.code);
}

TEST(SensorLogic, ListsAndTheModeTable)
{
    // 0 to 100 are percent levels, 101 to 116 are Goto Scene 0 to 15, and only the PIR list adds
    // Auto at 117.
    EXPECT_EQ(SensorLevelItems(true).size(), 118);
    EXPECT_EQ(SensorLevelItems(true)[117], QStringLiteral("Auto"));
    EXPECT_EQ(SensorLevelItems(false).size(), 117);
    EXPECT_EQ(SensorLevelItems(false)[100], QStringLiteral("ON 100%"));
    EXPECT_EQ(SensorLevelItems(false)[101], QStringLiteral("Goto Scene 0"));
    EXPECT_EQ(SensorModeItems()[5], QStringLiteral("Model 6"));
    // Model 1: ON 100%, the PIR list open, min and max closed; Model 3: the delays closed;
    // Model 5 on: "LuxConstant:".
    ASSERT_NE(SensorModeRuleOf(0), nullptr);
    // The rule table is indexed 0 to 6 for Model 1 to Model 7; outside that range there is no
    // rule.
    EXPECT_EQ(SensorModeRuleOf(0)->pirLevel, SENSOR_LEVEL_ON_100);
    EXPECT_TRUE(SensorModeRuleOf(0)->pir);
    EXPECT_FALSE(SensorModeRuleOf(0)->luxMin);
    EXPECT_FALSE(SensorModeRuleOf(2)->delays);
    EXPECT_FALSE(SensorModeRuleOf(2)->trigger);
    EXPECT_TRUE(SensorModeRuleOf(4)->constant);
    EXPECT_FALSE(SensorModeRuleOf(3)->constant);
    EXPECT_EQ(SensorModeRuleOf(6)->pirLevel, SENSOR_LEVEL_AUTO);
    EXPECT_EQ(SensorModeRuleOf(7), nullptr);
    EXPECT_EQ(SensorModeRuleOf(-1), nullptr);
    // The PIR-level rules.
    EXPECT_EQ(SensorPirLevelAfterChoice(0, SENSOR_LEVEL_AUTO), SENSOR_LEVEL_ON_100);
    // Mode 0 turns Auto into ON 100% and keeps every other level; every other mode forces Auto
    // whatever is chosen.
    EXPECT_EQ(SensorPirLevelAfterChoice(0, 40), 40);
    EXPECT_EQ(SensorPirLevelAfterChoice(1, 40), SENSOR_LEVEL_AUTO);
    EXPECT_EQ(SensorPirLevelAfterChoice(5, 0), SENSOR_LEVEL_AUTO);
}

TEST(SensorLogic, SaveStepsFromTheValues)
{
    // Only the fields set here differ from the defaults, so the other values below are the
    // defaults.
    SensorValues v;
    v.controlAddress = SENSOR_ADDRESS_MASK;
    v.timingReport = 0x1234;
    v.level2 = -1;
    v.luxMin = -2;
    const auto steps = SensorSaveSteps(v);
    // Thirteen steps: the first eight carry a byte and take two frames each (16), the last five
    // carry a word and take three (15), 31 frames in all.
    const std::uint8_t opcodes[] = {0xE9, 0xE7, 0xE8, 0xE5, 0xE0, 0xE1, 0xEB, 0xEE, 0xE3, 0xE4, 0xE2, 0xEA, 0xED};
    int frames = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].opcode, opcodes[i]);
        EXPECT_EQ(steps[i].word, i >= 8);
        frames += steps[i].word ? 3 : 2;
    }
    EXPECT_EQ(frames, 31);
    EXPECT_EQ(steps[0].value, 0);      // Model 1
    EXPECT_EQ(steps[1].value, 1);      // Enable
    // 0x1234 goes out only as its low byte.
    EXPECT_EQ(steps[2].value, 0x34);   // the low byte
    EXPECT_EQ(steps[3].value, 25);
    EXPECT_EQ(steps[4].value, 253);    // Mask
    EXPECT_EQ(steps[5].value, 100);
    EXPECT_EQ(steps[6].value, 20);
    // A level2 of -1 has no list selection and goes out as 255; luxMin -2 goes out as the word
    // 0xFFFE.
    EXPECT_EQ(steps[7].value, 255);    // no selection
    EXPECT_EQ(steps[8].value, 0xFFFE);
    EXPECT_EQ(steps[9].value, 300);
    EXPECT_EQ(steps[12].value, 20);
}

// lastOpcode is the opcode of the frame sent last, kind the request kind of the reply, writing
// whether a save or a calibration write is running; the three flags are the expected effect.
struct ReplyCase {
    const char* name;
    std::uint8_t lastOpcode;
    int kind;
    SensorStatus status;
    std::uint8_t answer;
    bool writing;
    bool ignored, failure, ok;
};

TEST(SensorLogic, WhatARepliesDoes)
{
    // ok ends an operation: the read's last query 0xFA, the second DTR byte of 0xFC, the save's
    // last frame 0xED in any status, or the end of the calibration write 0xFE; no answer or still
    // waiting does nothing.
    const ReplyCase cases[] = {
        {"Refused", 0xF0, 0xF0, SensorStatus::Refused, 0, false, false, true, false},
        {"ModeAnswer", 0xF0, 0xF0, SensorStatus::Answered, 0x0B, false, false, false, false},
        {"LastLevelAnswered", 0xFA, 0xFA, SensorStatus::Answered, 3, false, false, false, true},
        {"LastLevelSentWithoutAnswer", 0xFA, 0xFA, SensorStatus::Done, 0, false, false, false, true},
        {"OffsetDtr2", 0xFC, 0x9D, SensorStatus::Answered, 0xFF, false, false, false, true},
        {"OffsetDtr1", 0xFC, 0x9C, SensorStatus::Answered, 0xFB, false, false, false, false},
        {"AnswerToAWriteDuringARead", 0xE9, 0xE9, SensorStatus::Answered, 1, false, true, false, false},
        {"AnswerWithoutByteOutsideTheRead", 0xE9, 0xE9, SensorStatus::AnsweredWithoutByte, 0, false, true, false, false},
        {"AnswerWithoutByteInTheRead", 0xF2, 0xF2, SensorStatus::AnsweredWithoutByte, 0, false, false, true, false},
        {"AnswerDuringASave", 0xE9, 0xE9, SensorStatus::Answered, 7, true, false, false, false},
        {"AnswerToTheSavesLastFrame", 0xED, 0xED, SensorStatus::Answered, 7, true, false, false, true},
        {"AnswerWithoutByteToTheSavesLastFrame", 0xED, 0xED, SensorStatus::AnsweredWithoutByte, 0, true, false, false, true},
        {"SavesLastFrameSent", 0xED, 0xED, SensorStatus::Done, 0, true, false, false, true},
        {"ADtrWriteOfTheLastStep", 0xEA, 0xA3, SensorStatus::Done, 0, true, false, false, false},
        {"CalibrationWriteEnd", 0xFE, 0xFE, SensorStatus::Done, 0, true, false, false, true},
        {"NoAnswer", 0xF0, 0xF0, SensorStatus::NoAnswer, 0, false, false, false, false},
        {"StillWaiting", 0xF0, 0xF0, SensorStatus::Waiting, 0, false, false, false, false},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        SensorValues v;
        std::uint8_t dtr1 = 0;
        const SensorReplyEffect e = ApplySensorReply(v, dtr1, c.lastOpcode, c.kind, c.status, c.answer, c.writing);
        EXPECT_EQ(e.ignored, c.ignored);
        EXPECT_EQ(e.failure, c.failure);
        EXPECT_EQ(e.ok, c.ok);
    }
}

TEST(SensorLogic, ValuesFromTheAnswers)
{
    SensorValues v;
    std::uint8_t dtr1 = 0;
    // 0x0B: Model 6 and "Enable".
    EXPECT_TRUE(ApplySensorReply(v, dtr1, 0xF0, 0xF0, SensorStatus::Answered, 0x0B, false).modeChanged);
    // 0x0B sets mode index 5, shown as Model 6, and reportEnable 1.
    EXPECT_EQ(v.mode, 5);
    EXPECT_EQ(v.reportEnable, 1);
    // 0x2C then 0x01 after 0xF4: lux minimum 300.
    ApplySensorReply(v, dtr1, 0xF4, 0x9C, SensorStatus::Answered, 0x2C, false);
    // The first byte only goes into dtr1, so luxMin still holds its default of 100.
    EXPECT_EQ(v.luxMin, 100);
    ApplySensorReply(v, dtr1, 0xF4, 0x9D, SensorStatus::Answered, 0x01, false);
    // The 0x9D byte is the high byte and joins the kept dtr1: (0x01 << 8) | 0x2C = 300.
    EXPECT_EQ(v.luxMin, 300);
    // The frame with mode 0xC0 itself stores nothing.
    ApplySensorReply(v, dtr1, 0xF5, 0xF5, SensorStatus::Answered, 0x77, false);
    // luxMax keeps its default of 300.
    EXPECT_EQ(v.luxMax, 300);
    ApplySensorReply(v, dtr1, 0xF1, 0xF1, SensorStatus::Answered, 200, false);
    // 200 is no address or group code, so it reads as Mask, while 79 stays Group 15.
    EXPECT_EQ(v.controlAddress, SENSOR_ADDRESS_MASK);
    ApplySensorReply(v, dtr1, 0xF1, 0xF1, SensorStatus::Answered, 79, false);
    EXPECT_EQ(v.controlAddress, 79);
    ApplySensorReply(v, dtr1, 0xFB, 0x9C, SensorStatus::Answered, 25, false);
    ApplySensorReply(v, dtr1, 0xFB, 0x9D, SensorStatus::Answered, 1, false);
    // DTR1 25 and DTR2 1 give 1 + 25 / 100 = 1.25.
    EXPECT_DOUBLE_EQ(v.k, 1.25);
    ApplySensorReply(v, dtr1, 0xFC, 0x9C, SensorStatus::Answered, 0xFB, false);
    ApplySensorReply(v, dtr1, 0xFC, 0x9D, SensorStatus::Answered, 0xFF, false);
    // 0xFB then 0xFF form the signed word -5.
    EXPECT_EQ(v.b, -5);
    ApplySensorReply(v, dtr1, 0xEF, 0xEF, SensorStatus::Answered, 200, false);
    EXPECT_EQ(v.timingReport, 200);
    // Answers during a save change nothing.
    SensorValues before = v;
    // With writing set, even a query answer leaves the values untouched.
    ApplySensorReply(v, dtr1, 0xF0, 0xF0, SensorStatus::Answered, 0x00, true);
    EXPECT_EQ(v.mode, before.mode);
}

} // namespace
