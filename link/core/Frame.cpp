/*
 * Turns a command record into a CRC-protected frame, then turns the frame into a datagram of a
 * start byte, 6-bit text, an end byte and a six-byte trailer. On the receive side it trims a
 * datagram's trailer, decodes its text, then checks and reads the frame. Sending calls BuildFrame
 * then BuildDatagram. Receiving calls KeptDatagramLength, then DecodeKeptDatagram, then ParseFrame
 * on the ReceivedFrame bytes. Only the low 16 bits of each address are sent, low byte first, and
 * the CRC follows the data, also low byte first.
 */
#include "link/core/Frame.h"

#include "link/core/Crc16.h"
#include "link/core/SixBitText.h"

#include <algorithm>
#include <cstring>

std::size_t BuildFrame(const CommandRecord& record, std::uint8_t* out, std::size_t capacity)
{
    const std::size_t n = record.length;
    // A record with length 0 may have a null data pointer. The capacity must cover the n data
    // bytes plus 8 bytes for addresses, command, length and CRC, for example 73 bytes when n is
    // 65.
    if (out == nullptr || capacity < n + FRAME_OVERHEAD || (n > 0 && record.data == nullptr))
        return 0;
    // The CRC is fed the fields in the order they are laid out below: destination, source,
    // command, length, then data.
    std::uint16_t crc = CRC16_SEED;
    crc = Crc16UpdateWord(crc, static_cast<std::uint16_t>(record.destination));
    crc = Crc16UpdateWord(crc, static_cast<std::uint16_t>(record.source));
    crc = Crc16UpdateByte(crc, record.command);
    crc = Crc16UpdateByte(crc, record.length);
    crc = Crc16Update(crc, record.data, n);

    out[0] = static_cast<std::uint8_t>(record.destination & 0xFF);
    out[1] = static_cast<std::uint8_t>((record.destination >> 8) & 0xFF);
    out[2] = static_cast<std::uint8_t>(record.source & 0xFF);
    out[3] = static_cast<std::uint8_t>((record.source >> 8) & 0xFF);
    out[4] = record.command;
    out[5] = record.length;
    if (n > 0)
        std::memcpy(out + 6, record.data, n);
    out[6 + n] = static_cast<std::uint8_t>(crc & 0xFF);
    out[7 + n] = static_cast<std::uint8_t>(crc >> 8);
    return n + FRAME_OVERHEAD;
}

std::vector<std::uint8_t> BuildFrame(const CommandRecord& record)
{
    // The vector is sized for the whole frame first. The resize then keeps only the length
    // BuildFrame returns, so a record with length above 0 and null data gives an empty vector.
    std::vector<std::uint8_t> frame(record.length + FRAME_OVERHEAD);
    frame.resize(BuildFrame(record, frame.data(), frame.size()));
    return frame;
}

std::size_t BuildDatagram(const std::uint8_t* frame, std::size_t frameLength,
                          const std::uint8_t trailer[MAC_TRAILER], std::uint8_t* out,
                          std::size_t capacity)
{
    // frameLength must fit the encoder's 8-bit count.
    if (frame == nullptr || trailer == nullptr || out == nullptr || frameLength > 0xFF)
        return 0;
    std::uint8_t text[SEND_TEXT_CAPACITY];
    const std::size_t k = EncodePayloadText(frame, static_cast<std::uint8_t>(frameLength), text,
                                            SEND_TEXT_CAPACITY);
    // The datagram is one start byte, the text, one end byte and six trailer bytes. For example, a
    // 73-byte frame gives 24 groups plus 1 byte, which is 96 + 2 = 98 characters, so the datagram
    // is 98 + 2 + 6 = 106 bytes, which is MAX_DATAGRAM.
    if (k == 0 || capacity < k + 2 + MAC_TRAILER)
        return 0;
    out[0] = FRAME_START;
    std::memcpy(out + 1, text, k);
    out[1 + k] = FRAME_END;
    std::memcpy(out + 2 + k, trailer, MAC_TRAILER);
    return k + 2 + MAC_TRAILER;
}

bool KeptDatagramLength(std::size_t receivedLength, std::size_t& keptLength)
{
    if (receivedLength < MIN_RECEIVED_DATAGRAM) {
        keptLength = 0;
        return false;
    }
    // For example, 300 received bytes leave 294 without the trailer, which is capped to 250. Six
    // received bytes keep 0, and DecodeKeptDatagram then rejects that as shorter than 2.
    keptLength = std::min(receivedLength - MAC_TRAILER, MAX_KEPT_DATAGRAM);
    return true;
}

bool DecodeKeptDatagram(const std::uint8_t* kept, std::size_t keptLength, ReceivedFrame& frame)
{
    frame.length = 0;
    if (kept == nullptr || keptLength < 2)
        return false;
    // A kept datagram holds at most MAX_KEPT_DATAGRAM bytes, so the text length fits the
    // decoder's 8-bit count; a longer buffer is cut to that size rather than wrapped.
    const std::size_t textLength = std::min(keptLength, MAX_KEPT_DATAGRAM) - 2;
    // The first and last kept bytes are skipped. For example, keptLength 100 gives 98 characters,
    // which is 24 groups with 2 left over, so 73 bytes. An undecodable text leaves length 0 but
    // still returns true.
    frame.length = DecodePayloadText(kept + 1, static_cast<std::uint8_t>(textLength), frame.bytes,
                                     MAX_DECODED_FRAME);
    return true;
}

FrameStatus ParseFrame(const std::uint8_t* bytes, std::size_t count, ReplyRecord& reply)
{
    if (bytes == nullptr || count < FRAME_OVERHEAD)
        return FrameStatus::TooShort;
    // Byte 5 is the data length n. The frame must hold 6 + n header and data bytes plus two CRC
    // bytes.
    const std::size_t n = bytes[5];
    if (count < n + FRAME_OVERHEAD)
        return FrameStatus::Truncated;
    const std::uint16_t received =
        static_cast<std::uint16_t>(bytes[count - 2] | (bytes[count - 1] << 8));
    if (Crc16(bytes, 6 + n) != received)
        return FrameStatus::BadCrc;
    // Only 16 bits of each address travel, so the upper bits of the 32-bit fields come out 0.
    reply.destination = static_cast<std::uint32_t>(bytes[0] | (bytes[1] << 8));
    reply.source = static_cast<std::uint32_t>(bytes[2] | (bytes[3] << 8));
    reply.command = bytes[4];
    reply.length = static_cast<std::uint8_t>(n);
    reply.data = bytes + 6;
    return FrameStatus::Ok;
}
