/*
 * Builds and parses the bytes the DALI windows exchange with a controller. It picks the target
 * byte for a gear, group or broadcast, and packs register reads, single commands and block writes
 * with 16-bit values high byte first. It also reads register values and forwarded-frame statuses
 * back out of replies, and formats levels and colours as text. Every function stands alone and
 * keeps no state, and the colour blocks are built on WriteRegisters. The colour read count taken
 * from the DT8 features must be the same one ReadColourReply uses to parse the answer, which is
 * why both call ColourReadCount.
 */
#include "dali/DaliConventions.h"

#include "link/core/Levels.h"
#include "link/core/TextHelpers.h"

#include <cstdio>

namespace dali {

namespace {

// Appends the low 16 bits of value high byte first; 0x1234 becomes 0x12 then 0x34, and any bits
// above the sixteenth are dropped.
void PutValue(Bytes& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

// The leading decimal digits of text (none: 0), saturated well above any group number.
unsigned LeadingNumber(std::string_view text)
{
    unsigned n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        n = n * 10 + static_cast<unsigned>(c - '0');
        // Stops once the value passes 100000, so at most one digit more is taken and a long run of
        // digits cannot overflow the unsigned; callers only compare the result with 15.
        if (n > 100000)
            break;
    }
    return n;
}

// The word is ten characters long, which is why the number after it is read from index 10 of the
// whole text; that is the number after the word only when the word starts the text.
constexpr std::string_view GROUP_WORD = "DALI_GROUP";

} // namespace

Target TargetByGroup(unsigned gear, unsigned group)
{
    if (gear < SLAVE_COUNT)
        return static_cast<std::uint8_t>(gear);
    // Group 16 or above means no group, so the frame goes to broadcast instead of a group target.
    if (group >= 16)
        return DALI_BROADCAST;
    return DaliGroupTarget(group);
}

Target TargetByMasterType(unsigned gear, unsigned resource, unsigned masterDeviceType)
{
    if (gear < SLAVE_COUNT)
        return static_cast<std::uint8_t>(gear);
    // Only gear 255 on a controller of type 0xA1 or 0xB1 gets a target here: resource 3 gives 64,
    // resource 18 gives 79, and any other resource gives broadcast.
    if (gear != 255 || (masterDeviceType != 0xA1 && masterDeviceType != 0xB1))
        return std::nullopt;
    if (resource >= 3 && resource <= 18)
        return static_cast<std::uint8_t>(resource + 61);
    return DALI_BROADCAST;
}

Target TargetByResourceText(unsigned gear, std::string_view resourceText)
{
    if (gear < SLAVE_COUNT)
        return static_cast<std::uint8_t>(gear);
    // With no group word the target is broadcast. "DALI_GROUP7" gives DALI_GROUP_BASE + 7, a bare
    // "DALI_GROUP" reads no digits and gives DALI_GROUP_BASE + 0, and "DALI_GROUP16" gives no
    // target.
    if (resourceText.find(GROUP_WORD) == std::string_view::npos)
        return DALI_BROADCAST;
    const std::string_view rest = resourceText.size() > 10 ? resourceText.substr(10) : std::string_view();
    const unsigned n = LeadingNumber(rest);
    if (n > 15)
        return std::nullopt;
    return static_cast<std::uint8_t>(DALI_GROUP_BASE + n);
}

std::uint8_t GroupOfResourceText(std::string_view resourceText)
{
    if (resourceText.find(GROUP_WORD) == std::string_view::npos || resourceText.size() <= 10)
        return 16;
    const std::string_view rest = resourceText.substr(10);
    // Unlike TargetByResourceText, a missing or non-digit number gives 16 here rather than group
    // 0.
    if (rest.empty() || rest.front() < '0' || rest.front() > '9')
        return 16;
    const unsigned n = LeadingNumber(rest);
    return n <= 15 ? static_cast<std::uint8_t>(n) : 16;
}

Bytes ReadRegisters(std::uint8_t target, std::uint8_t first, std::uint8_t count)
{
    return {target, first, 0, count};
}

Bytes DaliCommand(std::uint8_t target, std::uint8_t reg, int value)
{
    // The value is cut to 16 bits before packing, so -1 goes out as 0xFF, 0xFF and 256 as 0x01,
    // 0x00.
    Bytes out{target, reg};
    PutValue(out, static_cast<unsigned>(value) & 0xFFFF);
    return out;
}

Bytes WriteRegisters(std::uint8_t target, std::uint8_t first, const std::vector<std::uint16_t>& values)
{
    // The header is target, first register, 0, value count and byte count; two values give count 2
    // and byte count 4, followed by four value bytes.
    Bytes out{target, first, 0, static_cast<std::uint8_t>(values.size()),
              static_cast<std::uint8_t>(2 * values.size())};
    for (std::uint16_t v : values)
        PutValue(out, v);
    return out;
}

Bytes ColourTemperatureWrite(std::uint8_t target, std::uint16_t mirek)
{
    // Two registers from REG_COLOUR_TYPE: the TC colour type, then the mirek.
    return WriteRegisters(target, REG_COLOUR_TYPE, {COLOUR_TYPE_TC, mirek});
}

Bytes RgbwafWrite(std::uint8_t target, std::uint8_t control, std::uint8_t red, std::uint8_t green,
                  std::uint8_t blue, std::uint8_t white)
{
    return WriteRegisters(target, REG_RGBWAF_CONTROL, {control, COLOUR_TYPE_RGBWAF, red, green, blue, white});
}

Bytes ActivateWrite(std::uint8_t target)
{
    return WriteRegisters(target, REG_DT8_COMMAND, {DT8_ACTIVATE});
}

Bytes Dt8TcBlock(std::uint8_t target, std::uint16_t mirek)
{
    // Eight values make the 21-byte block: 5 header bytes plus 16 value bytes, with five 0xFF
    // words between the mirek and the activate command.
    return WriteRegisters(target, REG_COLOUR_TYPE, {COLOUR_TYPE_TC, mirek, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, DT8_ACTIVATE});
}

Bytes Dt8RgbwBlock(std::uint8_t target, std::uint8_t control, std::uint8_t red, std::uint8_t green,
                   std::uint8_t blue, std::uint8_t white)
{
    // Nine values make the 23-byte block: 5 header bytes plus 18 value bytes, ending in the
    // activate command.
    return WriteRegisters(target, REG_RGBWAF_CONTROL,
                          {control, COLOUR_TYPE_RGBWAF, red, green, blue, white, 0xFF, 0xFF, DT8_ACTIVATE});
}

std::uint8_t ColourReadCount(std::uint8_t dt8Features)
{
    // Bit 1 of the features selects the short read of type and mirek; with any other features the
    // five-register read is used.
    return (dt8Features & 0x02) ? 2 : 5;
}

Bytes ColourRead(std::uint8_t target, std::uint8_t dt8Features)
{
    return ReadRegisters(target, REG_COLOUR_TYPE, ColourReadCount(dt8Features));
}

ColourStep FirstColourStep(std::uint8_t dt8Features)
{
    return (dt8Features & 0xE2) ? ColourStep::Type : ColourStep::Done;
}

ColourStep StepAfterType(std::uint8_t colourType)
{
    if (colourType == COLOUR_TYPE_TC)
        return ColourStep::Mirek;
    if (colourType == COLOUR_TYPE_RGBWAF)
        return ColourStep::Rgbwaf;
    return ColourStep::Done;
}

std::optional<Bytes> ColourStepRequest(std::uint8_t target, ColourStep step)
{
    switch (step) {
    // Each step reads from its own register: one register for the type, one for the mirek, or six
    // from REG_RGBWAF_CONTROL.
    case ColourStep::Type: return ReadRegisters(target, REG_COLOUR_TYPE, 1);
    case ColourStep::Mirek: return ReadRegisters(target, REG_COLOUR_VALUE, 1);
    case ColourStep::Rgbwaf: return ReadRegisters(target, REG_RGBWAF_CONTROL, 6);
    case ColourStep::Done: break;
    }
    return std::nullopt;
}

bool Accepted(const ReplyRecord& reply)
{
    return reply.Accepted();
}

std::optional<std::uint16_t> RegisterValue(const ReplyRecord& reply, unsigned k)
{
    // Value k sits at data[2 + 2k] and data[3 + 2k], so value 0 needs a length of 4 and value 1 a
    // length of 6.
    if (!reply.Accepted() || reply.length < 4 + 2 * k)
        return std::nullopt;
    return static_cast<std::uint16_t>((reply.data[2 + 2 * k] << 8) | reply.data[3 + 2 * k]);
}

std::optional<std::vector<std::uint16_t>> RegisterValues(const ReplyRecord& reply, unsigned count)
{
    // The last byte read is data[2 count + 1]; for count 2 the reply must be at least 6 bytes
    // long.
    if (!reply.Accepted() || reply.length < 2 + 2 * count)
        return std::nullopt;
    std::vector<std::uint16_t> values;
    for (unsigned k = 0; k < count; ++k)
        values.push_back(static_cast<std::uint16_t>((reply.data[2 + 2 * k] << 8) | reply.data[3 + 2 * k]));
    return values;
}

bool FromController(const ReplyRecord& reply, std::uint8_t bus, std::uint8_t master)
{
    return reply.source == MakeDeviceAddress(bus, master);
}

std::optional<ColourReading> ReadColourReply(const ReplyRecord& reply, std::uint8_t dt8Features)
{
    const unsigned count = ColourReadCount(dt8Features);
    auto values = RegisterValues(reply, count);
    if (!values)
        return std::nullopt;
    ColourReading c;
    // Only the low byte of each register is kept for the type and the channels, while the mirek
    // keeps all 16 bits; the control byte keeps its default.
    c.type = static_cast<std::uint8_t>((*values)[0] & 0xFF);
    if (count == 2) {
        c.mirek = (*values)[1];
    } else {
        c.red = static_cast<std::uint8_t>((*values)[1] & 0xFF);
        c.green = static_cast<std::uint8_t>((*values)[2] & 0xFF);
        c.blue = static_cast<std::uint8_t>((*values)[3] & 0xFF);
        c.white = static_cast<std::uint8_t>((*values)[4] & 0xFF);
    }
    return c;
}

Bytes DaliForwardRequest(std::uint8_t mode, std::uint8_t deviceType, std::uint8_t first, std::uint8_t second)
{
    return {mode, deviceType, first, second, 0};
}

Bytes ForwardDtr(std::uint8_t dtrFrame, std::uint8_t deviceType, std::uint8_t value)
{
    return DaliForwardRequest(FWD_DTR, deviceType, dtrFrame, value);
}

Bytes ForwardOpcode(std::uint8_t mode, std::uint8_t deviceType, unsigned shortAddress, std::uint8_t opcode)
{
    return DaliForwardRequest(mode, deviceType, ForwardAddressByte(shortAddress), opcode);
}

std::optional<ForwardStatus> ReadForwardStatus(const ReplyRecord& reply, std::uint8_t* backward)
{
    if (!reply.Accepted() || reply.length < 2)
        return std::nullopt;
    // data[1] carries the status. Any byte other than the three known ones counts as still
    // waiting, and an answered status with no data[2] is refused.
    switch (reply.data[1]) {
    case FWD_STATUS_ANSWERED:
        if (reply.length < 3)
            return std::nullopt;
        if (backward)
            *backward = reply.data[2];
        return ForwardStatus::Answered;
    case FWD_STATUS_DONE: return ForwardStatus::Done;
    case FWD_STATUS_NO_ANSWER: return ForwardStatus::NoAnswer;
    default: return ForwardStatus::Waiting;
    }
}

InputTarget DecodeInputTarget(std::uint8_t code)
{
    // Codes 0..63 are short addresses, 64..79 are groups 0..15 and 80..95 are scenes 0..15. Codes
    // 253 and 255 have fixed meanings, and every other code decodes as Unknown with number 0.
    if (code < 64)
        return {InputTargetKind::Short, code};
    if (code < 80)
        return {InputTargetKind::Group, static_cast<std::uint8_t>(code - 64)};
    if (code < 96)
        return {InputTargetKind::Scene, static_cast<std::uint8_t>(code - 80)};
    if (code == 253)
        return {InputTargetKind::Mask, 0};
    if (code == 255)
        return {InputTargetKind::Broadcast, 0};
    return {};
}

SendShape BusWideShape(std::uint8_t master, int timeoutMs, const std::string& logText, const std::string& sendOkText)
{
    // Above master 31 no reply is awaited, so the log text already carries the success text.
    if (master > 31)
        return {0, logText + sendOkText};
    return {timeoutMs, logText};
}

std::string ColourTypeText(std::uint8_t type)
{
    if (type == COLOUR_TYPE_TC)
        return "TC";
    if (type == COLOUR_TYPE_RGBWAF)
        return "RGBWAF";
    return "MASK";
}

std::string LevelText(unsigned level)
{
    return MaskValueToText(std::to_string(level), 255);
}

std::string MirekText(std::uint32_t mirek)
{
    if (mirek == 0xFFFF)
        return "MASK";
    // 48 bytes hold two unsigned decimals with the brackets and the K.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%u(%uK)", mirek, MirekToKelvin(mirek));
    return buf;
}

std::string RgbwafText(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t white,
                       std::uint8_t control)
{
    char buf[80];
    std::snprintf(buf, sizeof buf, "R:%d,G:%d,B:%d,W:%d,Control:%d", red, green, blue, white, control);
    return buf;
}

} // namespace dali
