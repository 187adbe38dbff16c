#pragma once
// What the links view decides from a row's cell texts, without a window: the columns, the link
// record and the link delete sent to a controller, the coloured cells, which resource names a
// row's addresses stand for, and how a reply to one of its requests is read.
#include "common/controls/ColorRef.h"
#include "link/core/Records.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

// The 33 columns of the list (hidden ones carry the numbers the commands need).
enum LinkColumn : int {
    LC_LID = 0, LC_SRC_ID = 1, LC_SRC_BUS = 2, LC_SRC_MASTER = 3, LC_SRC_SLAVE = 4, LC_SRC_RESOURCE = 5,
    LC_SRC_IO = 6, LC_SRC_TYPE = 7, LC_SRC_NAME = 8, LC_EVENT_ID = 9, LC_EVENT = 10, LC_COND_ID = 11, LC_COND = 12,
    LC_VALUE1 = 13, LC_VALUE2 = 14, LC_DES_ID = 15, LC_DES_BUS = 16, LC_DES_MASTER = 17, LC_DES_SLAVE = 18,
    LC_DES_RESOURCE = 19, LC_DES_IO = 20, LC_DES_TYPE = 21, LC_DES_NAME = 22, LC_DELAY1 = 23, LC_ACT_ID1 = 24,
    LC_ACT1 = 25, LC_ACT_VALUE1 = 26, LC_COLOUR1 = 27, LC_DELAY2 = 28, LC_ACT_ID2 = 29, LC_ACT2 = 30,
    LC_ACT_VALUE2 = 31, LC_COLOUR2 = 32,
    LINK_COLUMN_COUNT = 33
};

struct LinkColumnInfo {
    const char* header;  // English text (translated in the view)
    int width;           // 0: hidden
    const char* field;   // the LinkTab column it shows; null: filled otherwise
};
// The column table, in column order.
const std::array<LinkColumnInfo, LINK_COLUMN_COUNT>& LinkColumns();

inline constexpr int LINK_RECORD_LENGTH = 35;
inline constexpr int LINK_DELETE_LENGTH = 4;
// 0x50 result codes.
inline constexpr std::uint8_t LINK_RESULT_EDIT = 1;
inline constexpr std::uint8_t LINK_RESULT_ADD = 2;
inline constexpr std::uint8_t LINK_RESULT_FULL = 3;
// 0x51 refusal reason: no link of that number.
inline constexpr std::uint8_t LINK_REASON_NOT_FOUND = 2;

// A cell's number: leading blanks, one sign, digits (db::DecimalValue), as 32 bits.
std::uint32_t CellNumber(const QString& text);

// The link record of a row (cells: LINK_COLUMN_COUNT texts, missing ones empty); resourceType
// is the RESTYPE of column 21's section.
std::array<std::uint8_t, LINK_RECORD_LENGTH> LinkRecordOf(const QStringList& cells, std::uint8_t resourceType);
// The same with the code read from the event catalogue.
std::array<std::uint8_t, LINK_RECORD_LENGTH> LinkRecordOf(const QStringList& cells);
// Delete one link by its number: [0, n low, n mid, n high].
std::array<std::uint8_t, LINK_DELETE_LENGTH> LinkDeleteOf(std::uint32_t linkNumber);

// Colours of a colour cell (27 or 32) from its action id and colour texts; nullopt: black text
// on the window colour (not an action 18 or 19 colour, or 18 with 0).
struct CellColours {
    COLORREF text = 0;
    COLORREF back = 0;
};
std::optional<CellColours> ColourCellOf(const QString& actionId, const QString& colour);

// The device whose resource a row's (bus, master, gear address, resource) names, as the name
// query takes it; nullopt: no name.
struct ResourceAddress {
    std::uint8_t bus, master, slave, resource;
};
std::optional<ResourceAddress> LinkResourceAddress(std::uint32_t bus, std::uint32_t master, std::uint32_t slave,
                                                   std::uint32_t resource);

// How the view takes a reply to one of its requests.
struct LinkReplyOutcome {
    enum Kind {
        Ignore,         // not the answer to the request in flight: nothing, the event stays unset
        Written,        // 0x50 'Y'
        Deleted,        // 0x51 'Y': the row and its number go
        DeleteRefused,  // 0x51 otherwise: the row is deselected
        Failed,         // anything else
    } kind = Ignore;
    QString text;  // appended to the request's line ("OK." / "Failure!" and the result)
    int back = 1;  // log background: 1 white, 12 yellow
};
// expectedSource: (bus << 8) | controller of the request in flight.
LinkReplyOutcome ReadLinkReply(const ReplyRecord& reply, std::uint32_t expectedSource);
