/*
 * Turns a link row's cell texts into the bytes and display choices the links view needs, without
 * touching any window. Cells are read by column index through Cell and converted with CellNumber,
 * and Put lays the numbers out little-endian in the 35-byte link record and the 4-byte delete.
 * ColourCellOf maps an action colour cell to a pair of colours, and LinkResourceAddress maps a
 * row's four address numbers to the device whose name is looked up. ReadLinkReply classifies a
 * controller reply against the request in flight and builds its log text and background.
 */
#include "project/LinkRows.h"

#include "common/EventCatalogue.h"
#include "common/db/DbValue.h"
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "link/core/Levels.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* text)
{
    // The "CLinkView" context lets these strings share the view's translations.
    return QCoreApplication::translate("CLinkView", text);
}

QString Cell(const QStringList& cells, int column)
{
    // A short row reads as empty cells here rather than going out of range.
    return column < cells.size() ? cells[column] : QString();
}

// Writes the low bytes first and drops the bits beyond the given width. For example, 0x012345 in 3
// bytes gives 45 23 01.
void Put(std::uint8_t* at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

constexpr std::uint8_t COLOUR_TEMPERATURE_ACTION = 18;
constexpr std::uint8_t RGBW_ACTION = 19;

} // namespace

const std::array<LinkColumnInfo, LINK_COLUMN_COUNT>& LinkColumns()
{
    // The table is built once. A width of 0 hides a column, and a null field marks a column filled
    // from elsewhere, such as the two name columns.
    static const std::array<LinkColumnInfo, LINK_COLUMN_COUNT> columns = {{
        {"No.", 50, "LId"},
        {"Input ID", 80, "SrcId"},
        {"SBID", 0, "SrcBusId"},
        {"SMID", 0, "SrcMasterId"},
        {"SAID", 0, "SrcSlaveId"},
        {"SRID", 0, "SrcResourceId"},
        {"SI/O", 0, "SrcIO"},
        {"SType", 0, "SrcType"},
        {"Input Name", 80, nullptr},
        {"EventID", 0, "SrcEvenId"},
        {"Even", 80, "SrcEven"},
        {"CondID", 0, "SrcCondId"},
        {"Cond", 0, "SrcCond"},
        {"(Down)Value 1", 80, "SrcDownVol"},
        {"(Up)Value 2", 80, "SrcUpVol"},
        {"Output ID", 80, "DesId"},
        {"DBID", 0, "DesBusId"},
        {"DMID", 0, "DesMasterId"},
        {"DAID", 0, "DesSlaveId"},
        {"DRID", 0, "DesResourceId"},
        {"DI/O", 0, "DesIO"},
        {"DType", 0, "DesType"},
        {"Output Name", 80, nullptr},
        {"Delay 1", 80, "DesDelay1"},
        {"ActID1", 0, "DesActId1"},
        {"Action 1", 80, "DesAct1"},
        {"Action Value 1 ", 80, "DesVolue1"},
        {"Action Colour 1 ", 100, "DesColor1"},
        {"Delay 2", 80, "DesDelay2"},
        {"ActID2", 0, "DesActId2"},
        {"Action 2", 80, "DesAct2"},
        {"Action Value 2", 80, "DesVolue2"},
        {"Action Colour 2", 100, "DesColor2"},
    }};
    return columns;
}

std::uint32_t CellNumber(const QString& text)
{
    // The value is narrowed to 32 bits here, and each caller narrows it again to its own field
    // width.
    return static_cast<std::uint32_t>(static_cast<unsigned long long>(db::DecimalValue(text)));
}

// Layout: bytes 0-2 link number; 3-4 source gear and resource; 5 event; 6-9 the two values; 12-15
// destination bus, master, gear and resource; 16 type. Two action blocks follow at 17 and 26, each
// with delay (2 bytes), id (1), value (2) and colour (4), ending at byte 34. The source bus and
// master are not sent.
std::array<std::uint8_t, LINK_RECORD_LENGTH> LinkRecordOf(const QStringList& cells, std::uint8_t resourceType)
{
    std::array<std::uint8_t, LINK_RECORD_LENGTH> r{};
    auto n = [&cells](int column) { return CellNumber(Cell(cells, column)); };
    // A link number of 70000 (0x011170) is stored as 70 11 01.
    Put(&r[0], n(LC_LID), 3);
    r[3] = static_cast<std::uint8_t>(n(LC_SRC_SLAVE));
    r[4] = static_cast<std::uint8_t>(n(LC_SRC_RESOURCE));
    r[5] = static_cast<std::uint8_t>(n(LC_EVENT_ID));
    Put(&r[6], n(LC_VALUE1), 2);
    Put(&r[8], n(LC_VALUE2), 2);
    // bytes 10 and 11 stay 0; the condition is not sent
    r[12] = static_cast<std::uint8_t>(n(LC_DES_BUS));
    r[13] = static_cast<std::uint8_t>(n(LC_DES_MASTER));
    r[14] = static_cast<std::uint8_t>(n(LC_DES_SLAVE));
    r[15] = static_cast<std::uint8_t>(n(LC_DES_RESOURCE));
    r[16] = resourceType;
    Put(&r[17], n(LC_DELAY1), 2);
    r[19] = static_cast<std::uint8_t>(n(LC_ACT_ID1));
    Put(&r[20], n(LC_ACT_VALUE1), 2);
    Put(&r[22], n(LC_COLOUR1), 4);
    Put(&r[26], n(LC_DELAY2), 2);
    r[28] = static_cast<std::uint8_t>(n(LC_ACT_ID2));
    Put(&r[29], n(LC_ACT_VALUE2), 2);
    Put(&r[31], n(LC_COLOUR2), 4);
    return r;
}

std::array<std::uint8_t, LINK_RECORD_LENGTH> LinkRecordOf(const QStringList& cells)
{
    // The type code comes from the destination type cell's text, looked up in the event catalogue.
    return LinkRecordOf(cells, events::ResourceTypeCode(Cell(cells, LC_DES_TYPE)));
}

std::array<std::uint8_t, LINK_DELETE_LENGTH> LinkDeleteOf(std::uint32_t linkNumber)
{
    std::array<std::uint8_t, LINK_DELETE_LENGTH> d{};
    // Byte 0 stays 0. For example, number 300 (0x012C) gives [0, 2C, 01, 00].
    Put(&d[1], linkNumber, 3);
    return d;
}

std::optional<CellColours> ColourCellOf(const QString& actionId, const QString& colour)
{
    const std::uint32_t id = CellNumber(actionId);
    const std::uint32_t v = CellNumber(colour);
    COLORREF c = 0;
    // For action 18 the colour cell holds a mirek value, which goes through kelvin to a preset
    // colour; 0 has no colour.
    if (id == COLOUR_TEMPERATURE_ACTION) {
        if (v == 0)
            return std::nullopt;
        c = g_kelvinPresetColours[KelvinToIndex(MirekToKelvin(v))];
    } else if (id == RGBW_ACTION) {
        // For action 19 the low three bytes are arc levels. Each is made linear and kept in the
        // same byte of the COLORREF, and any higher byte is ignored.
        c = static_cast<COLORREF>(ArcLevelToLinear(static_cast<std::uint8_t>(v))) |
            static_cast<COLORREF>(ArcLevelToLinear(static_cast<std::uint8_t>(v >> 8))) << 8 |
            static_cast<COLORREF>(ArcLevelToLinear(static_cast<std::uint8_t>(v >> 16))) << 16;
    } else {
        return std::nullopt;
    }
    // The text colour is the inverse of the background, so the number stays readable on any fill.
    return CellColours{InvertColorRef(c), c};
}

std::optional<ResourceAddress> LinkResourceAddress(std::uint32_t bus, std::uint32_t master, std::uint32_t slave,
                                                   std::uint32_t resource)
{
    const auto b = static_cast<std::uint8_t>(bus);
    const auto r = static_cast<std::uint8_t>(resource);
    const auto m = static_cast<std::uint8_t>(master);
    const auto s = static_cast<std::uint8_t>(slave);
    // Order matters: a master of 127 or more is checked first and ignores the gear address, then
    // 255 means the controller itself. Gear addresses 64..254 have no name; for example, (0, 5,
    // 70, 1) gives nullopt.
    if (m >= 127)
        return ResourceAddress{b, 32, 64, r};  // the bus controller's own resource
    if (s == 255)
        return ResourceAddress{b, m, 64, r};   // the controller's own resource
    if (s < 64)
        return ResourceAddress{b, m, s, r};
    return std::nullopt;
}

LinkReplyOutcome ReadLinkReply(const ReplyRecord& reply, std::uint32_t expectedSource)
{
    LinkReplyOutcome out;
    // Only the low 16 bits, (bus << 8) | controller, are compared. A mismatch returns Ignore with
    // the white background.
    if (reply.bus >= BUS_COUNT || (reply.source & 0xFFFF) != (expectedSource & 0xFFFF))
        return out;  // Ignore
    const bool accepted = reply.Accepted();
    const bool hasResult = reply.length >= 2 && reply.data != nullptr;
    // A write counts as done only when it is accepted and has a result byte at data[1]. An
    // accepted write with fewer than two bytes falls through to Failed.
    if (reply.command == CMD_WRITE_LINK && accepted && hasResult) {
        out.kind = LinkReplyOutcome::Written;
        QString result;
        switch (reply.data[1]) {
        case LINK_RESULT_EDIT:
            result = Tr("Result = Edit.");
            break;
        case LINK_RESULT_ADD:
            result = Tr("Result = Add.");
            break;
        case LINK_RESULT_FULL:
            result = Tr("Result = overflow storage space is full.");
            break;
        default:
            result = Tr("Result=%1.").arg(reply.data[1]);
        }
        out.text = Tr("OK.") + result;
        return out;
    }
    if (reply.command == CMD_DELETE_LINK && accepted) {
        out.kind = LinkReplyOutcome::Deleted;
        out.text = Tr("OK.");
        return out;
    }
    // Yellow is set before both failure branches, so DeleteRefused and Failed share it. The
    // success cases have already returned with 1.
    out.back = 12;
    if (reply.command == CMD_DELETE_LINK && hasResult) {
        out.kind = LinkReplyOutcome::DeleteRefused;
        out.text = Tr("Failure!") + (reply.data[1] == LINK_REASON_NOT_FOUND
                                         ? Tr("Result = Do not find the information.")
                                         : Tr("Result=%1.").arg(reply.data[1]));
        return out;
    }
    out.kind = LinkReplyOutcome::Failed;
    out.text = Tr("Failure!");
    return out;
}
