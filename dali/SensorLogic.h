#pragma once
// The rules of the light and motion sensor page (497) without a window: its settings and their
// defaults, the combo lists, the mode table, the codings of the control address, the
// calibration factor k and the offset b, and what a forwarded reply does to the settings.
#include <QStringList>

#include <array>
#include <cstdint>
#include <utility>

namespace dali {

// The sensor's settings as the page holds them; a combo index of -1 is "no selection".
struct SensorValues {
    int mode = 0;             // combo 1003, "Model 1" .. "Model 7"
    int reportEnable = 1;     // combo 1007, "Disable", "Enable"
    std::int16_t luxMin = 100;        // edit 1216
    std::int16_t luxMax = 300;        // edit 1217
    std::int16_t trigger = 400;       // edit 1218
    std::int16_t timingReport = 0;    // edit 1219
    std::uint8_t luxDeviation = 25;   // edit 1215
    int controlAddress = 80;  // combo 1010, index (80 "Broadcast", 81 "Mask")
    int pirLevel = 100;       // combo 1011, ON 100%
    std::int16_t delay1 = 10;         // edit 1221
    int level1 = 20;          // combo 1013, ON 20%
    std::int16_t delay2 = 20;         // edit 1222
    int level2 = 0;           // combo 1015, "OFF"
    double k = 1.0;           // edit 1214
    std::int16_t b = 0;       // edit 1220
};

inline constexpr int SENSOR_LEVEL_AUTO = 117;       // list 1011 only
inline constexpr int SENSOR_LEVEL_ON_100 = 100;
inline constexpr int SENSOR_ADDRESS_BROADCAST = 80;
inline constexpr int SENSOR_ADDRESS_MASK = 81;

// "Model 1" .. "Model 7".
QStringList SensorModeItems();
// "Disable", "Enable".
QStringList SensorReportItems();
// "OFF", "ON 1%" .. "ON 100%", "Goto Scene 0" .. "Goto Scene 15", and "Auto" when asked.
QStringList SensorLevelItems(bool withAuto);
// "Address 0" .. "Address 63", "Group 0" .. "Group 15", "Broadcast", "Mask".
QStringList SensorControlAddressItems();

// The control address's InputTargetCode: index 0..79 as itself, "Broadcast" 255, "Mask" 253;
// no selection goes out as 255, as every combo without selection.
std::uint8_t SensorAddressCode(int index);
// A read code: below 80 that index, 255 "Broadcast", anything else "Mask".
int SensorAddressIndex(std::uint8_t code);

// A combo index as the byte it is written as (no selection: 255).
constexpr std::uint8_t IndexByte(int index) { return static_cast<std::uint8_t>(index & 0xFF); }

// One row of the mode table.
struct SensorModeRule {
    int pirLevel;   // the PIR level the mode sets
    bool luxMin;    // 1216
    bool luxMax;    // 1217
    bool trigger;   // 1218
    bool pir;       // 1011
    bool delays;    // 1221, 1013, 1222, 1015
    bool constant;  // label 1223 "LuxConstant:" (else "LuxMin:")
};
// The rule of mode index 0..6; none for any other.
const SensorModeRule* SensorModeRuleOf(int mode);
// The PIR level after the user chose one: "Auto" only outside Model 1, ON 100% for "Auto" in Model 1.
int SensorPirLevelAfterChoice(int mode, int chosen);

// The calibration factor k as DTR1 and DTR2 of its hundredths: x = k * 1000, w = trunc(x / 10),
// plus 1 when trunc(x) modulo 10 is 5 or more; DTR1 = w modulo 100, DTR2 = w / 100.
std::pair<std::uint8_t, std::uint8_t> SensorKToDtr(double k);
double SensorKFromDtr(std::uint8_t dtr1, std::uint8_t dtr2);
// A signed word read as DTR2 * 256 + DTR1.
constexpr std::int16_t SensorWord(std::uint8_t dtr1, std::uint8_t dtr2)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(dtr2 << 8 | dtr1));
}

// ---- the operations' frames
inline constexpr int SENSOR_KIND_DTR1_QUERY = 0x9C;
inline constexpr int SENSOR_KIND_DTR2_QUERY = 0x9D;
inline constexpr std::uint8_t OP_QUERY_DTR1 = 0x9C;
inline constexpr std::uint8_t OP_QUERY_DTR2 = 0x9D;

// A read step: the opcode, and whether its value comes as a DTR pair (sent with mode 0xC0,
// then DTR1 and DTR2 queried) rather than as the query's answer (mode 0xC2).
struct SensorReadStep {
    std::uint8_t opcode;
    bool pair;
};
// The read's twelve steps, in order.
const std::array<SensorReadStep, 12>& SensorReadSteps();
// The calibration read's two steps (0xFB k, 0xFC b), both pairs.
const std::array<SensorReadStep, 2>& SensorCalibrationReadSteps();

// A save step: a byte through DTR0 or a word through DTR1 and DTR2, then the opcode.
struct SensorWriteStep {
    std::uint8_t opcode;
    bool word;
    std::uint16_t value;  // the byte, or the word (DTR1 low byte, DTR2 high byte)
};
// The save's thirteen steps (eight bytes, five words) from the values, in order.
std::array<SensorWriteStep, 13> SensorSaveSteps(const SensorValues& v);
// The calibration write's two steps (0xFD k in hundredths, 0xFE b).
std::array<SensorWriteStep, 2> SensorCalibrationWriteSteps(double k, std::int16_t b);

// ---- replies
// What a forwarded reply is to the sensor page (its controller's replies only).
enum class SensorStatus { Refused, Answered, AnsweredWithoutByte, Done, NoAnswer, Waiting };
struct SensorReplyEffect {
    bool ignored = false;    // nothing at all, the event stays clear
    bool failure = false;    // "Failure."
    bool ok = false;         // "OK."
    bool modeChanged = false;  // the mode rules run (after the values are shown)
};
// Applies one reply to the values. lastOpcode: the opcode of the last application-extended
// frame; requestKind: the kind of the request answered; writing: a save or a calibration write
// runs (an answer then counts as the frame's end); dtr1: the DTR1 answer kept for the DTR2 one.
SensorReplyEffect ApplySensorReply(SensorValues& v, std::uint8_t& dtr1, std::uint8_t lastOpcode, int requestKind,
                                   SensorStatus status, std::uint8_t answer, bool writing);

} // namespace dali
