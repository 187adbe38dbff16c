#pragma once
// The frame and the datagram of the device link.
//
// Frame (n data bytes, total n + 8):
//   0 destination low (device)   1 destination high (bus)
//   2 source low                 3 source high
//   4 command                    5 n
//   6 .. 5+n data                6+n CRC low, 7+n CRC high
// The CRC-16/MODBUS covers bytes 0 .. 5+n.
//
// Datagram: FRAME_START, the frame as 6-bit text, FRAME_END, then a 6-byte trailer (from the
// PC: the PC adapter's MAC; from a gateway: six bytes that are cut off unread).
#include "link/core/Records.h"

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr std::uint8_t FRAME_START = 0xA5;
inline constexpr std::uint8_t FRAME_END = 0xAA;

inline constexpr std::size_t FRAME_OVERHEAD = 8;      // addresses, command, length, CRC
inline constexpr std::size_t MAX_FRAME_DATA = 65;     // largest frame the send path codes (73 bytes)
inline constexpr std::size_t FRAME_BUFFER_SIZE = 255 + FRAME_OVERHEAD;  // any CommandRecord's frame
inline constexpr std::size_t SEND_TEXT_CAPACITY = 100;  // encoder capacity on the send path
inline constexpr std::size_t MAC_TRAILER = 6;
inline constexpr std::size_t MAX_DATAGRAM = 106;      // largest datagram the send queue accepts
inline constexpr std::size_t DATAGRAM_BUFFER_SIZE = 1 + SEND_TEXT_CAPACITY + 1 + MAC_TRAILER;
inline constexpr std::size_t RECEIVE_BUFFER = 256;    // receive buffer of the receiver thread
inline constexpr std::size_t MIN_RECEIVED_DATAGRAM = 6;  // 5 bytes or fewer are ignored
inline constexpr std::size_t MAX_KEPT_DATAGRAM = RECEIVE_BUFFER - MAC_TRAILER;  // 250
inline constexpr std::size_t MAX_DECODED_FRAME = 100; // decoder capacity on the receive path

// ---- sending -------------------------------------------------------------------------

// Lays out the frame of `record` with its CRC into `out`. Returns the frame length
// (record.length + 8); 0 when `out` cannot hold it or the record has data bytes but no data
// pointer. Records of any length are laid out (the Capture line shows them); whether the
// frame may be coded is the caller's test against MAX_FRAME_DATA.
std::size_t BuildFrame(const CommandRecord& record, std::uint8_t* out, std::size_t capacity);
std::vector<std::uint8_t> BuildFrame(const CommandRecord& record);

// The datagram of a frame: FRAME_START, the frame coded with capacity SEND_TEXT_CAPACITY,
// FRAME_END, the six trailer bytes. Returns its length; 0 when the text does not fit
// SEND_TEXT_CAPACITY or the datagram does not fit `capacity`. A frame of MAX_FRAME_DATA
// data bytes gives MAX_DATAGRAM bytes; the send queue refuses anything longer.
std::size_t BuildDatagram(const std::uint8_t* frame, std::size_t frameLength,
                          const std::uint8_t trailer[MAC_TRAILER], std::uint8_t* out,
                          std::size_t capacity);

// ---- receiving -----------------------------------------------------------------------

// How much of a received datagram is kept: its length without the trailer, at most
// MAX_KEPT_DATAGRAM. False for a datagram of fewer than MIN_RECEIVED_DATAGRAM bytes, which
// is ignored.
bool KeptDatagramLength(std::size_t receivedLength, std::size_t& keptLength);

// The decoded frame of a kept datagram.
struct ReceivedFrame {
    std::uint8_t bytes[MAX_DECODED_FRAME] = {};
    std::size_t length = 0;  // 0: the text could not be decoded
};

// Decodes a kept datagram (trailer already cut): the text is bytes 1 .. keptLength - 2; the
// first and last bytes are skipped without being compared with FRAME_START and FRAME_END.
// False, and nothing decoded, for a kept datagram shorter than 2 bytes (dropped without a
// Capture line). True otherwise, also when decoding gave no bytes (the Capture line then
// shows none).
bool DecodeKeptDatagram(const std::uint8_t* kept, std::size_t keptLength, ReceivedFrame& frame);

enum class FrameStatus {
    Ok,
    TooShort,   // fewer than 8 bytes: nothing could be read
    Truncated,  // the length byte claims more data than the frame holds
    BadCrc,     // the CRC of the last two bytes differs from the computed one
};

// Reads a decoded frame into `reply` (destination, source, command, length, data pointing
// into `bytes`; bus and requestKind are left to the caller). The received CRC is taken from
// the last two bytes, low byte first, and compared with the CRC over the first 6 + n bytes.
// Lengths are checked before any field is read. `reply` is changed only for Ok, and its data
// then lie within the `count` bytes.
FrameStatus ParseFrame(const std::uint8_t* bytes, std::size_t count, ReplyRecord& reply);
