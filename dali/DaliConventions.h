#pragma once
// The bytes every DALI window sends and reads: the target byte and its rules, the register
// numbers, the register commands 3, 6 and 16, the two colour blocks, the colour reads, the
// forwarded frames and the display of levels and colours. Plain functions, no window.
#include "link/core/Address.h"
#include "link/core/DaliRegisters.h"
#include "link/core/Records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dali {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t SceneRegister(unsigned scene) { return static_cast<std::uint8_t>(REG_SCENE_0 + 2 * (scene & 0x0F)); }

// Values of register 0 (DALI command numbers).
inline constexpr int DALI_OFF = 0;
inline constexpr int DALI_UP = 1;
inline constexpr int DALI_DOWN = 2;
inline constexpr int DALI_RECALL_MAX = 5;
inline constexpr int DALI_RECALL_MIN = 6;
constexpr int DaliAddToGroup(unsigned g) { return 0x60 + static_cast<int>(g & 0x0F); }
constexpr int DaliRemoveFromGroup(unsigned g) { return 0x70 + static_cast<int>(g & 0x0F); }
inline constexpr int SCENE_REMOVE_VALUE = 256;  // written to 12 + 2n: out of scene n
inline constexpr int DT8_ACTIVATE = 0xE2;

// Dt8ColourType
inline constexpr std::uint8_t COLOUR_TYPE_TC = 0x20;
inline constexpr std::uint8_t COLOUR_TYPE_RGBWAF = 0x80;
inline constexpr std::uint8_t COLOUR_TYPE_NONE = 0xFF;

// What a gear page copies from the properties pane's and the device tree's selection.
struct GearPageContext {
    std::uint8_t bus = 0;
    std::uint8_t master = 0;
    std::uint8_t gear = 255;   // short address 0..63; 255 a resource of the controller itself
    std::uint8_t group = 16;   // "DALI_GROUP" + n gives n (0..15); 16 otherwise
    std::uint8_t resource = 0;
    std::uint8_t level = 0;    // DeviceLevel of the selected device
    std::string ctrId;         // "B%dM%d" or "B%dM%dA%d"
};

// One variable of a gear or group as the gear variables page holds it.
struct GearVariableRow {
    std::uint8_t level = 255;           // 255 = MASK
    std::uint8_t colourType = 255;      // Dt8ColourType; 255 = no colour
    std::uint32_t mirek = 0xFFFF;       // 0xFFFF = MASK
    std::uint8_t red = 255, green = 255, blue = 255, white = 255;
    std::uint8_t rgbwafControl = 0x40;
};

// ---- target rules (each gives a target or none)
using Target = std::optional<std::uint8_t>;
// Gear 0..63 gives the gear; anything larger 64 + group (masked to four bits), so group 16
// (none) gives broadcast 80.
Target TargetByGroup(unsigned gear, unsigned group);
// Gear 0..63 gives the gear; gear 255 on a controller of type 0xA1 or 0xB1 gives resource + 61
// for resources 3..18 and 80 for any other; anything else gives none.
Target TargetByMasterType(unsigned gear, unsigned resource, unsigned masterDeviceType);
// The output control pane's rule: gear 0..63 gives the gear; otherwise a Resource text holding
// "DALI_GROUP" gives 64 + the number after its first ten characters (none: 0), a number above
// 15 gives none; any other text gives 80.
Target TargetByResourceText(unsigned gear, std::string_view resourceText);
// The group number of a Resource text ("DALI_GROUP" + n, n 0..15), 16 otherwise.
std::uint8_t GroupOfResourceText(std::string_view resourceText);
// The two rules on a page's context.
inline Target TargetByGroup(const GearPageContext& c) { return TargetByGroup(c.gear, c.group); }
inline Target TargetByMasterType(const GearPageContext& c, unsigned masterDeviceType)
{
    return TargetByMasterType(c.gear, c.resource, masterDeviceType);
}

// ---- register commands
// Command 3: [target, first, 0, count].
Bytes ReadRegisters(std::uint8_t target, std::uint8_t first, std::uint8_t count);
// Command 6: [target, register, value high, value low].
Bytes DaliCommand(std::uint8_t target, std::uint8_t reg, int value);
// Command 16: [target, first, 0, count, 2 count, values high byte first].
Bytes WriteRegisters(std::uint8_t target, std::uint8_t first, const std::vector<std::uint16_t>& values);

// The colour writes of the gear variables page.
Bytes ColourTemperatureWrite(std::uint8_t target, std::uint16_t mirek);
Bytes RgbwafWrite(std::uint8_t target, std::uint8_t control, std::uint8_t red, std::uint8_t green,
                  std::uint8_t blue, std::uint8_t white);
Bytes ActivateWrite(std::uint8_t target);
// Dt8TcBlock (21 bytes) and Dt8RgbwBlock (23 bytes).
Bytes Dt8TcBlock(std::uint8_t target, std::uint16_t mirek);
Bytes Dt8RgbwBlock(std::uint8_t target, std::uint8_t control, std::uint8_t red, std::uint8_t green,
                   std::uint8_t blue, std::uint8_t white);

// The single colour read: count 2 (type, mirek) when bit 1 of the DT8 features is set,
// otherwise count 5 (type, red, green, blue, white).
Bytes ColourRead(std::uint8_t target, std::uint8_t dt8Features);
std::uint8_t ColourReadCount(std::uint8_t dt8Features);

// The stepwise colour read: the next request after a step, none when the read is over.
enum class ColourStep { Type, Mirek, Rgbwaf, Done };
// The first step: Type when the features have any of bits 1, 5, 6, 7 (0xE2), else Done.
ColourStep FirstColourStep(std::uint8_t dt8Features);
// After the type is known: Mirek for Tc, Rgbwaf for RGBWAF, Done for any other.
ColourStep StepAfterType(std::uint8_t colourType);
// The request of a step (none for Done).
std::optional<Bytes> ColourStepRequest(std::uint8_t target, ColourStep step);

// ---- replies (the length is checked first: a reply shorter than what is read is a refusal)
// 'Y' with at least one byte.
bool Accepted(const ReplyRecord& reply);
// Value k of a command 3 reply, or none when refused or too short for it.
std::optional<std::uint16_t> RegisterValue(const ReplyRecord& reply, unsigned k);
// Every value of a count-register read, or none when refused or shorter than 2 + 2 count.
std::optional<std::vector<std::uint16_t>> RegisterValues(const ReplyRecord& reply, unsigned count);
// A reply is taken only from the controller the request went to.
bool FromController(const ReplyRecord& reply, std::uint8_t bus, std::uint8_t master);

struct ColourReading {
    std::uint8_t type = COLOUR_TYPE_NONE;
    std::uint32_t mirek = 0xFFFF;
    std::uint8_t control = 0x40;
    std::uint8_t red = 255, green = 255, blue = 255, white = 255;
};
// The single colour read's reply (count 2 or 5).
std::optional<ColourReading> ReadColourReply(const ReplyRecord& reply, std::uint8_t dt8Features);

// ---- forwarded frames (command 4)
inline constexpr std::uint8_t FWD_DTR = 0x80;
inline constexpr std::uint8_t FWD_CONFIG = 0x81;
inline constexpr std::uint8_t FWD_QUERY = 0x82;
inline constexpr std::uint8_t FWD_APP = 0xC0;
inline constexpr std::uint8_t FWD_APP_STORE = 0xC1;
inline constexpr std::uint8_t FWD_APP_QUERY = 0xC2;
inline constexpr std::uint8_t FRAME_DTR0 = 0xA3;
inline constexpr std::uint8_t FRAME_DTR1 = 0xC3;
inline constexpr std::uint8_t FRAME_DTR2 = 0xC5;
inline constexpr int FWD_KIND_DTR = 0xA3;  // request kind of every DTR write

// Address byte of short address a: 2a + 1.
constexpr std::uint8_t ForwardAddressByte(unsigned shortAddress)
{
    return static_cast<std::uint8_t>(((shortAddress & 0x3F) << 1) | 1);
}
// [mode, device type, first, second, 0]; the caller gives the mode.
Bytes DaliForwardRequest(std::uint8_t mode, std::uint8_t deviceType, std::uint8_t first, std::uint8_t second);
// A DTR write (DTR0, DTR1 or DTR2 frame byte) of value v with mode 0x80.
Bytes ForwardDtr(std::uint8_t dtrFrame, std::uint8_t deviceType, std::uint8_t value);
// A command or query to short address a with the mode the caller gives.
Bytes ForwardOpcode(std::uint8_t mode, std::uint8_t deviceType, unsigned shortAddress, std::uint8_t opcode);

enum class ForwardStatus { Answered, Done, NoAnswer, Waiting };
inline constexpr std::uint8_t FWD_STATUS_ANSWERED = 0xA5;
inline constexpr std::uint8_t FWD_STATUS_DONE = 0xFF;
inline constexpr std::uint8_t FWD_STATUS_NO_ANSWER = 0x55;
// The status of an accepted command 4 reply; none when refused or too short; an answered
// status needs its backward frame in data[2].
std::optional<ForwardStatus> ReadForwardStatus(const ReplyRecord& reply, std::uint8_t* backward = nullptr);

// InputTargetCode of a DALI key.
enum class InputTargetKind { Short, Group, Scene, Mask, Broadcast, Unknown };
struct InputTarget {
    InputTargetKind kind = InputTargetKind::Unknown;
    std::uint8_t number = 0;  // short address, group or scene
};
InputTarget DecodeInputTarget(std::uint8_t code);

// ---- sending to all controllers of a bus (master above 31)
struct SendShape {
    int timeoutMs = 0;
    std::string logText;
};
// Master above 31: time-out 0 and the log text followed by sendOkText; otherwise time-out
// timeoutMs and the text unchanged.
SendShape BusWideShape(std::uint8_t master, int timeoutMs, const std::string& logText, const std::string& sendOkText);

// ---- display
std::string ColourTypeText(std::uint8_t type);
std::string LevelText(unsigned level);
// "%d(%dK)"; 65535 "MASK"; 0 mirek shows 0 K.
std::string MirekText(std::uint32_t mirek);
std::string RgbwafText(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t white,
                       std::uint8_t control);

} // namespace dali
