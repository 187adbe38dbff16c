/*
 * Holds the sensor page's logic free of widgets: combo-box item lists, the index-to-code maps for
 * addresses, per-mode rules, the split of the calibration factor into two DTR bytes, the ordered
 * opcode steps for reading, saving and calibrating, and ApplySensorReply, which folds one reply
 * into SensorValues. Word values travel as two replies: the DTR1 query's byte is kept in the
 * caller's dtr1 until the DTR2 query combines it, so the steps must run in order with the same
 * dtr1.
 */
#include "dali/SensorLogic.h"

#include <cmath>

namespace dali {

QStringList SensorModeItems()
{
    QStringList items;
    for (int n = 1; n <= 7; ++n)
        items << QStringLiteral("Model %1").arg(n);
    return items;
}

QStringList SensorReportItems()
{
    return {QStringLiteral("Disable"), QStringLiteral("Enable")};
}

// Item order gives the indices: 0 is OFF, 1..100 the percentages, 101..116 scenes 0..15, and 117
// Auto only when asked for.
QStringList SensorLevelItems(bool withAuto)
{
    QStringList items{QStringLiteral("OFF")};
    for (int n = 1; n <= 100; ++n)
        items << QStringLiteral("ON %1%").arg(n);
    for (int s = 0; s < 16; ++s)
        items << QStringLiteral("Goto Scene %1").arg(s);
    if (withAuto)
        items << QStringLiteral("Auto");
    return items;
}

// Indices 0..63 are addresses and 64..79 groups, followed by Broadcast and then Mask.
QStringList SensorControlAddressItems()
{
    QStringList items;
    for (int a = 0; a < 64; ++a)
        items << QStringLiteral("Address %1").arg(a);
    for (int g = 0; g < 16; ++g)
        items << QStringLiteral("Group %1").arg(g);
    items << QStringLiteral("Broadcast") << QStringLiteral("Mask");
    return items;
}

// Indices below SENSOR_ADDRESS_BROADCAST pass through as codes, the mask index maps to 253, and
// everything else, broadcast or out of range, maps to 255.
std::uint8_t SensorAddressCode(int index)
{
    if (index >= 0 && index < SENSOR_ADDRESS_BROADCAST)
        return static_cast<std::uint8_t>(index);
    if (index == SENSOR_ADDRESS_MASK)
        return 253;
    return 255;
}

// Codes below SENSOR_ADDRESS_BROADCAST return as indices, 255 as the broadcast index, and any
// other code as the mask index.
int SensorAddressIndex(std::uint8_t code)
{
    if (code < SENSOR_ADDRESS_BROADCAST)
        return code;
    return code == 255 ? SENSOR_ADDRESS_BROADCAST : SENSOR_ADDRESS_MASK;
}

const SensorModeRule* SensorModeRuleOf(int mode)
{
    static const SensorModeRule rules[7] = {
        {SENSOR_LEVEL_ON_100, false, false, true, true, true, false},   // Model 1
        {SENSOR_LEVEL_AUTO, true, true, true, false, true, false},      // Model 2
        {SENSOR_LEVEL_AUTO, true, true, false, false, false, false},    // Model 3
        {SENSOR_LEVEL_AUTO, true, true, true, false, false, false},     // Model 4
        {SENSOR_LEVEL_AUTO, true, false, false, false, false, true},    // Model 5
        {SENSOR_LEVEL_AUTO, true, false, true, false, false, true},     // Model 6
        {SENSOR_LEVEL_AUTO, true, false, true, false, true, true},      // Model 7
    };
    // Mode is the zero-based list index; outside 0..6 there is no rule.
    return mode >= 0 && mode < 7 ? &rules[mode] : nullptr;
}

// Only the first mode keeps the chosen level, turning Auto into ON 100%; every other mode forces
// Auto.
int SensorPirLevelAfterChoice(int mode, int chosen)
{
    if (mode != 0)
        return SENSOR_LEVEL_AUTO;
    return chosen == SENSOR_LEVEL_AUTO ? SENSOR_LEVEL_ON_100 : chosen;
}

// Rounds k to hundredths, half-up on the thousandths digit, and splits the result: k = 0.125 gives
// 125, so w = 12 + 1 = 13, DTR1 13 and DTR2 0; k = 2.5 gives DTR1 50 and DTR2 2.
std::pair<std::uint8_t, std::uint8_t> SensorKToDtr(double k)
{
    const double x = k * 1000.0;
    long long w = static_cast<long long>(std::trunc(x / 10.0));
    if (static_cast<long long>(std::trunc(x)) % 10 >= 5)
        ++w;
    return {static_cast<std::uint8_t>(w % 100), static_cast<std::uint8_t>(w / 100)};
}

// The inverse: DTR1 50 and DTR2 2 give 250 / 100 = 2.5.
double SensorKFromDtr(std::uint8_t dtr1, std::uint8_t dtr2)
{
    return (dtr2 * 100 + dtr1) / 100.0;
}

const std::array<SensorReadStep, 12>& SensorReadSteps()
{
    // The flag marks word reads that take a DTR1 and a DTR2 reply; 0xF0 comes first for mode and
    // reporting, and 0xFA comes last, its answer being the one ApplySensorReply reports as
    // complete.
    static const std::array<SensorReadStep, 12> steps = {{{0xF0, false},
                                                          {0xF4, true},
                                                          {0xF5, true},
                                                          {0xF3, true},
                                                          {0xEF, false},
                                                          {0xF6, false},
                                                          {0xF1, false},
                                                          {0xF2, false},
                                                          {0xF7, true},
                                                          {0xF8, false},
                                                          {0xF9, true},
                                                          {0xFA, false}}};
    return steps;
}

const std::array<SensorReadStep, 2>& SensorCalibrationReadSteps()
{
    static const std::array<SensorReadStep, 2> steps = {{{0xFB, true}, {0xFC, true}}};
    return steps;
}

// Byte settings go first and words last; the timing report sends only its low byte, and the final
// 0xED step is the one whose completion counts as the end of the save.
std::array<SensorWriteStep, 13> SensorSaveSteps(const SensorValues& v)
{
    auto word = [](std::int16_t value) { return static_cast<std::uint16_t>(value); };
    return {{{0xE9, false, IndexByte(v.mode)},
             {0xE7, false, IndexByte(v.reportEnable)},
             {0xE8, false, static_cast<std::uint16_t>(word(v.timingReport) & 0xFF)},
             {0xE5, false, v.luxDeviation},
             {0xE0, false, SensorAddressCode(v.controlAddress)},
             {0xE1, false, IndexByte(v.pirLevel)},
             {0xEB, false, IndexByte(v.level1)},
             {0xEE, false, IndexByte(v.level2)},
             {0xE3, true, word(v.luxMin)},
             {0xE4, true, word(v.luxMax)},
             {0xE2, true, word(v.trigger)},
             {0xEA, true, word(v.delay1)},
             {0xED, true, word(v.delay2)}}};
}

std::array<SensorWriteStep, 2> SensorCalibrationWriteSteps(double k, std::int16_t b)
{
    const auto [dtr1, dtr2] = SensorKToDtr(k);
    // k goes as DTR2 in the high byte over DTR1 in the low byte, and b as its raw 16-bit pattern;
    // the 0xFE step ends the calibration.
    return {{{0xFD, true, static_cast<std::uint16_t>(dtr2 << 8 | dtr1)}, {0xFE, true, static_cast<std::uint16_t>(b)}}};
}

SensorReplyEffect ApplySensorReply(SensorValues& v, std::uint8_t& dtr1, std::uint8_t lastOpcode, int requestKind,
                                   SensorStatus status, std::uint8_t answer, bool writing)
{
    SensorReplyEffect e;
    // Opcodes 0xEF..0xFC are reads; anything else is a write frame.
    const bool readOpcode = lastOpcode >= 0xEF && lastOpcode <= 0xFC;
    if (status == SensorStatus::Refused) {
        e.failure = true;
        return e;
    }
    // While a save or a calibration write runs, the device's answer to one of its frames
    // ends that frame like a plain "sent".
    if (writing && (status == SensorStatus::Answered || status == SensorStatus::AnsweredWithoutByte))
        status = SensorStatus::Done;
    if (status == SensorStatus::AnsweredWithoutByte) {
        if (!readOpcode) {
            e.ignored = true;
            return e;
        }
        e.failure = true;  // an answer without the byte to read is a refusal
        return e;
    }
    if (status == SensorStatus::Answered) {
        // A DTR1 query only parks the byte in dtr1; the DTR2 query then builds the word from it,
        // so the two must arrive in that order.
        const bool pairKept = requestKind == SENSOR_KIND_DTR1_QUERY;
        const bool pairDone = requestKind == SENSOR_KIND_DTR2_QUERY;
        auto word = [&](std::int16_t& field) {
            if (pairKept)
                dtr1 = answer;
            else if (pairDone)
                field = SensorWord(dtr1, answer);
        };
        switch (lastOpcode) {
        case 0xEF: v.timingReport = answer; break;
        case 0xF0:
            // Bit 0 is reporting and bits 1..3 the mode: 0x0B gives mode 5 with reporting on.
            v.mode = (answer >> 1) & 7;
            v.reportEnable = answer & 1;
            e.modeChanged = true;
            break;
        case 0xF1: v.controlAddress = SensorAddressIndex(answer); break;
        case 0xF2: v.pirLevel = answer; break;
        case 0xF6: v.luxDeviation = answer; break;
        case 0xF8: v.level1 = answer; break;
        case 0xFA:
            v.level2 = answer;
            e.ok = true;
            break;
        case 0xF3: word(v.trigger); break;
        case 0xF4: word(v.luxMin); break;
        case 0xF5: word(v.luxMax); break;
        case 0xF7: word(v.delay1); break;
        case 0xF9: word(v.delay2); break;
        case 0xFB:
            if (pairKept)
                dtr1 = answer;
            else if (pairDone)
                v.k = SensorKFromDtr(dtr1, answer);
            break;
        case 0xFC:
            if (pairKept) {
                dtr1 = answer;
            } else if (pairDone) {
                v.b = SensorWord(dtr1, answer);
                e.ok = true;
            }
            break;
        default: e.ignored = true; break;
        }
        return e;
    }
    if (status == SensorStatus::Done)
        e.ok = requestKind == 0xFA || lastOpcode == 0xED || lastOpcode == 0xFE;
    return e;
}

} // namespace dali
