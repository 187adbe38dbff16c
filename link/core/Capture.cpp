#include "link/core/Capture.h"

#include "link/core/Commands.h"

namespace {
constexpr char kHex[] = "0123456789ABCDEF";

std::string CaptureLine(char direction, std::string_view ipText, int port,
                        const std::uint8_t* bytes, std::size_t count)
{
    // A null buffer is written as an empty byte list rather than read.
    if (bytes == nullptr)
        count = 0;
    const bool hide = CaptureHidesFrameData(bytes, count);
    std::string line;
    line.reserve(ipText.size() + 16 + 3 * count);
    line += direction;
    line += ' ';
    line += ipText;
    line += ": ";
    line += std::to_string(port);
    line += "  ";
    for (std::size_t i = 0; i < count; ++i) {
        // Bytes 0..5 stay readable; every later one, CRC included, becomes "** ".
        if (hide && i > 5) {
            line += "** ";
            continue;
        }
        line += kHex[bytes[i] >> 4];
        line += kHex[bytes[i] & 0x0F];
        line += ' ';
    }
    line += "\r\n";
    return line;
}
} // namespace

bool CaptureHidesFrameData(const std::uint8_t* frame, std::size_t count)
{
    return frame != nullptr && count > 4 && CommandHidesData(frame[4]);
}

std::string CaptureSentLine(std::string_view ipText, int port, const std::uint8_t* frame,
                            std::size_t count)
{
    return CaptureLine('>', ipText, port, frame, count);
}

std::string CaptureReceivedLine(std::string_view ipText, int port, const std::uint8_t* bytes,
                                std::size_t count)
{
    return CaptureLine('<', ipText, port, bytes, count);
}

std::string Ipv4Text(const std::uint8_t octets[4])
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            text += '.';
        text += std::to_string(octets[i]);
    }
    return text;
}
