#pragma once
// The time download's decisions as plain code: the mode a table id gives, the slot of a
// sequence table in a controller's slot text, which replies count, and what a reply
// writes into the device list and appends to its log line.
#include <QString>

#include <cstdint>

namespace timedownload {

enum class DownloadMode { TimingTable, SequenceTable, Calendar };

struct TableChoice {
    std::uint8_t number = 0;  // the leading digits after the first character, 0 without
    std::uint8_t kind = 0;    // 1 "T...", 2 "S...", else 0
    DownloadMode mode = DownloadMode::Calendar;
};
TableChoice ChoiceOfTableId(const QString& tableId);

// The slot 1..4 holding the table in a slot text such as "S3|S0|S5|S0|" (the later one when
// it is held twice); 0 when the table is in no slot.
int SlotOfTable(const QString& slotText, const QString& tableId);

// A reply counts only when it comes from a bus below 32 and from the device the request
// went to.
bool ReplyCounts(std::uint16_t source, std::uint8_t bus, std::uint8_t device);

// What a reply of the device asked does. `accepted` false: the step does not take it; a
// refused or short answer to one of the dialog's commands still has a failure text for its
// log line.
struct ReplyOutcome {
    bool accepted = false;
    int column = -1;     // list column written (-1: none)
    QString cell;        // its text
    QString logText;     // appended to the request's log line
    bool failure = false;  // the log text goes on the failure background
};
ReplyOutcome OutcomeOfReply(std::uint8_t command, const std::uint8_t* data, int length,
                            bool sequenceMode, bool chinese);

// The column a time-out empties on the failure colour (-1: none).
int TimeoutColumn(std::uint8_t command);

} // namespace timedownload
