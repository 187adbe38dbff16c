#pragma once
// The Capture log's line for every frame sent ("> ") and received ("< "). The log pane puts
// the time stamp in front; these functions give the rest of the line, CR LF included:
//
//   "> " + IP text + ": " + port + "  " + each frame byte as "%02X" and a blank + "\r\n"
//
// The bytes are the whole frame, CRC included (on the receive side: every decoded byte, none
// when decoding gave nothing). In a frame whose command byte is 0x65 or 0x66 (the remote-access
// password commands) every byte after the length byte is written as "** ", so that neither
// the password nor its CRC reaches the log; the datagram itself is not changed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

std::string CaptureSentLine(std::string_view ipText, int port, const std::uint8_t* frame,
                            std::size_t count);
std::string CaptureReceivedLine(std::string_view ipText, int port, const std::uint8_t* bytes,
                                std::size_t count);

// True for the frames whose data the Capture line hides.
bool CaptureHidesFrameData(const std::uint8_t* frame, std::size_t count);

// "%d.%d.%d.%d" of an IPv4 address, first octet first.
std::string Ipv4Text(const std::uint8_t octets[4]);
