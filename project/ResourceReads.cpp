/*
 * Builds the request bytes for value and colour reads, decodes a DT8 colour answer and sorts each
 * reply into the case its handler takes. ClassifyReadReply relies on ParseColourAnswer to judge
 * whether a colour reply is complete. It relies on IsTimedRead to split failures between the round
 * robin and other reads.
 */
#include "project/ResourceReads.h"

#include "link/core/Commands.h"
#include "link/core/Records.h"

int TimedPassPause(int randomNumber)
{
    // The double modulo keeps negative inputs in 0..44 as well: -1 gives 44, so the pause is 59.
    return (randomNumber % 45 + 45) % 45 + 15;
}

std::uint8_t ColourReadCount(std::uint8_t features)
{
    return (features & DT8_FEATURE_TC) ? 2 : 5;
}

std::vector<std::uint8_t> ValueReadData(std::uint8_t slave, std::uint8_t resource)
{
    return {slave, resource};
}

std::vector<std::uint8_t> ColourReadData(std::uint8_t slave, std::uint8_t features)
{
    return {slave, dali::REG_COLOUR_TYPE, 0, ColourReadCount(features)};
}

bool IsDaliReadType(const QString& type)
{
    return type == QLatin1String("AO_DALI_LIGHTING") || type == QLatin1String("AO_DALI_COLOUR");
}

namespace {

std::uint16_t WordAt(const std::uint8_t* data, int i)
{
    // Words are big-endian: data[i] is the high byte.
    return static_cast<std::uint16_t>((data[i] << 8) | data[i + 1]);
}

} // namespace

ColourAnswer ParseColourAnswer(std::uint8_t features, const std::uint8_t* data, int length)
{
    ColourAnswer a;
    if (features & DT8_FEATURE_TC) {
        if (!data || length < 6)
            return a;
        a.temperature = true;
        a.mirek = WordAt(data, 4);
        // Kelvin is 1000000/mirek, e.g. 250 gives 4000K; mirek 0 shows 0 to avoid dividing by
        // zero.
        a.text = QStringLiteral("TC:%1K").arg(a.mirek == 0 ? 0 : 1000000 / a.mirek);
        a.ok = true;
        return a;
    }
    // Bits 5..7 give the channel count. More than three adds white, which needs 12 bytes instead
    // of 10.
    const int channels = (features >> 5) & 0x07;
    // Gear without colour features is a complete answer with empty text.
    if (channels == 0) {
        a.ok = true;
        return a;
    }
    a.channels = true;
    a.white = channels > 3;
    if (!data || length < (a.white ? 12 : 10))
        return a;
    a.red = WordAt(data, 4);
    a.green = WordAt(data, 6);
    a.blue = WordAt(data, 8);
    a.text = QStringLiteral("R:%1G:%2B:%3").arg(a.red).arg(a.green).arg(a.blue);
    if (a.white) {
        a.whiteValue = WordAt(data, 10);
        a.text += QStringLiteral("W:%1").arg(a.whiteValue);
    }
    a.ok = true;
    return a;
}

bool IsTimedRead(bool colourReads, int kind, int command)
{
    return (kind == READ_KIND_TIMED_VALUE && command == CMD_READ_RESOURCE_VALUE) ||
           (colourReads && kind == READ_KIND_TIMED_COLOUR && command == CMD_READ_GEAR_REGISTERS);
}

ReadReply ClassifyReadReply(bool colourReads, int kind, int command, int length, const std::uint8_t* data,
                            std::uint8_t features)
{
    // A value reply must be exactly 4 bytes long and start with REPLY_OK.
    const bool ok = length >= 1 && data && data[0] == REPLY_OK;
    const bool value = command == CMD_READ_RESOURCE_VALUE && length == 4 && ok;
    if (kind == READ_KIND_TIMED_VALUE && value)
        return ReadReply::TimedValue;
    if (colourReads && command == CMD_READ_GEAR_REGISTERS && ok &&
        (kind == READ_KIND_TIMED_COLOUR || kind == READ_KIND_MANUAL_COLOUR)) {
        const bool whole = ParseColourAnswer(features, data, length).ok;
        if (kind == READ_KIND_TIMED_COLOUR)
            return whole ? ReadReply::TimedColour : ReadReply::TimedFailure;
        return whole ? ReadReply::ManualColour : ReadReply::OtherFailure;
    }
    // Any other complete value reply counts as manual, whatever its kind.
    if (value)
        return ReadReply::ManualValue;
    if (IsTimedRead(colourReads, kind, command))
        return ReadReply::TimedFailure;
    return ReadReply::OtherFailure;
}
