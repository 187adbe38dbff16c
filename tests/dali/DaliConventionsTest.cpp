// The DALI conventions: target rules, request bytes, reply readers and display.
#include "dali/DaliConventions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace dali;

namespace {

// The record points at the vector's bytes instead of copying them, so the vector must outlive
// every read of the record. The source defaults to 0.
ReplyRecord Reply(const std::vector<std::uint8_t>& data, std::uint32_t source = 0)
{
    ReplyRecord r;
    r.data = data.data();
    r.length = static_cast<std::uint8_t>(data.size());
    r.source = source;
    return r;
}

} // namespace

TEST(DaliTargets, EveryRuleOnTheEdgeCases)
{
    struct Case {
        const char* what;
        Target got;
        Target want;
    };
    // Resource text DALI_GROUPn gives 64 + n, a bare DALI_GROUP counts as group 0, and text
    // without it gives 80. DALI_GROUP17 gives no target, although GroupOfResourceText reports 16
    // for it, just as for LAMP.
    const Case cases[] = {
        {"0xA1 gear 255 resource 2", TargetByMasterType(255, 2, 0xA1), 80},
        {"0xA1 gear 255 resource 3", TargetByMasterType(255, 3, 0xA1), 64},
        {"0xA1 gear 255 resource 18", TargetByMasterType(255, 18, 0xA1), 79},
        {"0xA1 gear 255 resource 19", TargetByMasterType(255, 19, 0xA1), 80},
        {"0xB1 gear 255 resource 10", TargetByMasterType(255, 10, 0xB1), 71},
        {"0xA0 gear 255", TargetByMasterType(255, 3, 0xA0), std::nullopt},
        {"0xB2 gear 255", TargetByMasterType(255, 3, 0xB2), std::nullopt},
        {"gear 100 on 0xA1", TargetByMasterType(100, 3, 0xA1), std::nullopt},
        {"gear 12 by master type", TargetByMasterType(12, 3, 0xA0), 12},
        {"gear 12 by group", TargetByGroup(12, 4), 12},
        {"gear 12 by resource text", TargetByResourceText(12, "DALI_GROUP3"), 12},
        {"group 16", TargetByGroup(255, 16), 80},
        {"group 4", TargetByGroup(255, 4), 68},
        {"DALI_GROUP12", TargetByResourceText(255, "DALI_GROUP12"), 76},
        {"DALI_GROUP3", TargetByResourceText(255, "DALI_GROUP3"), 67},
        {"DALI_GROUP without number", TargetByResourceText(255, "DALI_GROUP"), 64},
        {"no DALI_GROUP", TargetByResourceText(255, "LAMP"), 80},
        {"DALI_GROUP17", TargetByResourceText(255, "DALI_GROUP17"), std::nullopt},
        {"context, group 4", TargetByGroup(GearPageContext{0, 0, 255, 4, 2, 2, "B0M0"}), 68},
        {"context, resource 18", TargetByMasterType(GearPageContext{0, 0, 255, 16, 18, 2, "B0M0"}, 0xA1), 79},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    // Only the low four bits are kept, so 16 wraps to group 0 and target 64.
    EXPECT_EQ(DaliGroupTarget(16), 64) << "the group masks to four bits";
    EXPECT_EQ(GroupOfResourceText("DALI_GROUP12"), 12);
    EXPECT_EQ(GroupOfResourceText("DALI_GROUP17"), 16);
    EXPECT_EQ(GroupOfResourceText("LAMP"), 16);
}

// Every builder starts with the target byte. ColourTemperatureWrite puts the 16-bit mirek high
// byte first, so 0x0172 goes as 0x01, 0x72. Here Dt8TcBlock is 21 bytes long, with the mirek 250
// at index 8.
TEST(DaliBytes, CommandsBlocksReadsAndForwardedFrames)
{
    using B = Bytes;
    EXPECT_EQ(DaliCommand(80, SceneRegister(15), SCENE_REMOVE_VALUE), (B{80, 42, 0x01, 0x00}));
    EXPECT_EQ(DaliCommand(5, REG_COMMAND, DALI_RECALL_MAX), (B{5, 0, 0, 5}));
    EXPECT_EQ(Dt8TcBlock(7, 250),
              (B{7, 114, 0, 8, 16, 0, 0x20, 0, 250, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 0xE2}));
    EXPECT_EQ(Dt8TcBlock(7, 250).size(), 21u);
    EXPECT_EQ(Dt8RgbwBlock(64, 0x4F, 10, 20, 30, 40),
              (B{64, 112, 0, 9, 18, 0, 0x4F, 0, 0x80, 0, 10, 0, 20, 0, 30, 0, 40, 0, 0xFF, 0, 0xFF, 0, 0xE2}));
    EXPECT_EQ(ColourTemperatureWrite(3, 0x0172), (B{3, 114, 0, 2, 4, 0x00, 0x20, 0x01, 0x72}));
    EXPECT_EQ(RgbwafWrite(3, 0x41, 1, 2, 3, 4), (B{3, 112, 0, 6, 12, 0, 0x41, 0, 0x80, 0, 1, 0, 2, 0, 3, 0, 4}));
    EXPECT_EQ(ActivateWrite(7), (B{7, 128, 0, 1, 2, 0x00, 0xE2}));

    // The colour type picks the read's last byte: type 0x02 ends the request with 2, and type 0x00
    // ends it with 5.
    EXPECT_EQ(ColourRead(9, 0x02), (B{9, 114, 0, 2}));
    EXPECT_EQ(ColourRead(9, 0x00), (B{9, 114, 0, 5}));
    // Features 0x1C end the stepwise read at once, and 0x20 starts it with the type. After the
    // type, 0x20 and 0x80 lead to different requests, and 0x21 leads to none.
    EXPECT_EQ(FirstColourStep(0x1C), ColourStep::Done) << "features 0x1C: no stepwise read";
    EXPECT_EQ(FirstColourStep(0x20), ColourStep::Type);
    EXPECT_EQ(ColourStepRequest(9, ColourStep::Type), (B{9, 114, 0, 1}));
    EXPECT_EQ(ColourStepRequest(9, StepAfterType(0x20)), (B{9, 116, 0, 1}));
    EXPECT_EQ(ColourStepRequest(9, StepAfterType(0x80)), (B{9, 112, 0, 6}));
    EXPECT_EQ(ColourStepRequest(9, StepAfterType(0x21)), std::nullopt);

    // In forwarded frames the short address travels as address * 2 + 1, so 0 becomes 0x01 and 63
    // becomes 0x7F.
    EXPECT_EQ(ForwardOpcode(FWD_QUERY, 0x30, 0, 0xA0), (B{0x82, 0x30, 0x01, 0xA0, 0}));
    EXPECT_EQ(ForwardOpcode(FWD_CONFIG, 0x30, 63, 0x2A), (B{0x81, 0x30, 0x7F, 0x2A, 0}));
    EXPECT_EQ(ForwardDtr(FRAME_DTR1, 0x30, 0x55), (B{0x80, 0x30, 0xC3, 0x55, 0}));
}

// A register reply is 'Y', a count, then 16-bit pairs with the high byte first. Register 1 is
// therefore bytes 4 and 5, 0x01 0x72, and a reply one byte short gives nothing instead of a read
// past its end.
TEST(DaliReplies, LengthIsCheckedBeforeAByteIsRead)
{
    const std::vector<std::uint8_t> two{'Y', 4, 0x00, 0x20, 0x01, 0x72};
    EXPECT_EQ(RegisterValue(Reply(two), 1), 0x0172);
    const std::vector<std::uint8_t> oneShort{'Y', 4, 0x00, 0x20, 0x01};
    EXPECT_EQ(RegisterValue(Reply(oneShort), 1), std::nullopt) << "one byte short is a refusal";
    EXPECT_EQ(RegisterValues(Reply(oneShort), 2), std::nullopt);
    EXPECT_EQ(ReadColourReply(Reply(oneShort), 0x02), std::nullopt);
    const auto tc = ReadColourReply(Reply(two), 0x02);
    ASSERT_TRUE(tc);
    EXPECT_EQ(tc->type, 0x20);
    EXPECT_EQ(tc->mirek, 0x0172u);
    const std::vector<std::uint8_t> rgbw{'Y', 10, 0, 0x80, 0, 1, 0, 2, 0, 3, 0, 4};
    const auto c = ReadColourReply(Reply(rgbw), 0x00);
    ASSERT_TRUE(c);
    // The RGBW reply gives the colour values 1, 2, 3 and 4, whose sum is 10.
    EXPECT_EQ(c->red + c->green + c->blue + c->white, 10);
    // A reply that starts with 'N' is refused whatever follows, and an empty reply is never
    // accepted.
    const std::vector<std::uint8_t> refused{'N', 4, 0, 0x20, 1, 0x72};
    EXPECT_EQ(RegisterValue(Reply(refused), 0), std::nullopt);
    EXPECT_FALSE(Accepted(Reply({})));

    // The byte after 'Y' is the forward status. 0xA5 means answered and needs the backward frame
    // in the next byte, otherwise nothing is read. 0xFF means done, 0x55 means no answer and 0x10
    // means still waiting.
    std::uint8_t backward = 0;
    EXPECT_EQ(ReadForwardStatus(Reply({'Y', 0xA5, 0x42}), &backward), ForwardStatus::Answered);
    EXPECT_EQ(backward, 0x42);
    EXPECT_EQ(ReadForwardStatus(Reply({'Y', 0xA5})), std::nullopt) << "answered without its frame";
    EXPECT_EQ(ReadForwardStatus(Reply({'Y', 0xFF})), ForwardStatus::Done);
    EXPECT_EQ(ReadForwardStatus(Reply({'Y', 0x55})), ForwardStatus::NoAnswer);
    EXPECT_EQ(ReadForwardStatus(Reply({'Y', 0x10})), ForwardStatus::Waiting);
    EXPECT_EQ(ReadForwardStatus(Reply({'Y'})), std::nullopt);

    // The source packs two bytes: 0x0102 matches the pair 1, 2.
    EXPECT_TRUE(FromController(Reply(two, 0x0102), 1, 2));
    EXPECT_FALSE(FromController(Reply(two, 0x0103), 1, 2));
}

TEST(DaliDisplay, LevelsColoursAndTargets)
{
    // MirekText divides 1000000 by the mirek and drops the fraction, so 370 shows 2702 K. 65535
    // shows as MASK, and 0 shows as 0 K.
    EXPECT_EQ(MirekText(370), "370(2702K)");
    EXPECT_EQ(MirekText(65535), "MASK");
    EXPECT_EQ(MirekText(0), "0(0K)");
    EXPECT_EQ(ColourTypeText(0x20), "TC");
    EXPECT_EQ(ColourTypeText(0x80), "RGBWAF");
    EXPECT_EQ(ColourTypeText(0x21), "MASK");
    EXPECT_EQ(ColourTypeText(255), "MASK");
    EXPECT_EQ(LevelText(255), "MASK");
    EXPECT_EQ(LevelText(254), "254");
    EXPECT_EQ(RgbwafText(1, 2, 3, 4, 64), "R:1,G:2,B:3,W:4,Control:64");

    // At address 32 the timeout drops to 0 and the suffix is appended to the log text. At 31 the
    // 500 ms timeout and the plain text stay.
    const SendShape bus = BusWideShape(32, 500, "x", " Send OK.");
    EXPECT_EQ(bus.timeoutMs, 0);
    EXPECT_EQ(bus.logText, "x Send OK.");
    const SendShape one = BusWideShape(31, 500, "x", " Send OK.");
    EXPECT_EQ(one.timeoutMs, 500);
    EXPECT_EQ(one.logText, "x");

    // 63 is a short address, 79 has number 15, 95 is a scene, 253 is a mask and 255 is a
    // broadcast. 96 and 254 fit no kind.
    EXPECT_EQ(DecodeInputTarget(63).kind, InputTargetKind::Short);
    EXPECT_EQ(DecodeInputTarget(79).number, 15);
    EXPECT_EQ(DecodeInputTarget(95).kind, InputTargetKind::Scene);
    EXPECT_EQ(DecodeInputTarget(253).kind, InputTargetKind::Mask);
    EXPECT_EQ(DecodeInputTarget(255).kind, InputTargetKind::Broadcast);
    EXPECT_EQ(DecodeInputTarget(96).kind, InputTargetKind::Unknown);
    EXPECT_EQ(DecodeInputTarget(254).kind, InputTargetKind::Unknown);
}
