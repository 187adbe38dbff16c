#pragma once
// The value reads of the resource lists as plain decisions: the request kinds, the request
// data, the colour answer of DT8 gear and which case a reply is.
#include "link/core/DaliRegisters.h"

#include <QString>

#include <cstdint>
#include <vector>

// Request kinds the lists send (echoed to their handlers as ReplyRecord::requestKind).
inline constexpr int READ_KIND_TIMED_VALUE = 55;
inline constexpr int READ_KIND_MANUAL_VALUE = 56;
inline constexpr int READ_KIND_TIMED_COLOUR = 113;
inline constexpr int READ_KIND_MANUAL_COLOUR = 114;

// Features bits that make a gear colour gear: colour temperature (bit 1), RGBWAF channels
// (bits 5 to 7).
inline constexpr std::uint8_t DT8_FEATURE_TC = 0x02;
inline constexpr std::uint8_t DT8_COLOUR_FEATURES = 0xE2;

// Ticks the round robin rests after each of its requests, and its rest after a pass.
inline constexpr std::uint8_t TIMED_REQUEST_PAUSE = 12;
int TimedPassPause(int randomNumber);  // 15..59

// Registers of the colour read: 2 for colour-temperature gear, else 5.
std::uint8_t ColourReadCount(std::uint8_t features);
std::vector<std::uint8_t> ValueReadData(std::uint8_t slave, std::uint8_t resource);
std::vector<std::uint8_t> ColourReadData(std::uint8_t slave, std::uint8_t features);

// The output list reads these rows (column 4), the input list every row.
bool IsDaliReadType(const QString& type);

struct ColourAnswer {
    bool ok = false;      // false: shorter than the values it must carry (nothing read)
    bool temperature = false;
    int mirek = 0;
    bool channels = false;
    bool white = false;
    std::uint16_t red = 0, green = 0, blue = 0, whiteValue = 0;
    QString text;         // "TC:4000K", "R:1G:2B:3W:4"; empty for a gear without colour features
};
ColourAnswer ParseColourAnswer(std::uint8_t features, const std::uint8_t* data, int length);

enum class ReadReply { TimedValue, TimedColour, ManualColour, ManualValue, TimedFailure, OtherFailure };
// colourReads: the output list (its colour cases exist); a colour answer that is too short is
// the failure of its kind.
ReadReply ClassifyReadReply(bool colourReads, int kind, int command, int length, const std::uint8_t* data,
                            std::uint8_t features);
// True for the replies and time-outs of the round robin.
bool IsTimedRead(bool colourReads, int kind, int command);
