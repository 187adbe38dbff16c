#pragma once
// The send operation every window uses, and the send queue.
#include "link/core/Records.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Builds the frame (Capture line written), codes the datagram and queues it for the sender
// thread. Returns 1 in every case, also when nothing was queued (port closed or not
// configured, more than MAX_FRAME_DATA data bytes, queue full). Any thread; does not wait.
int SendCommand(SendRequest request);

// 1 when queued; 0 when the datagram is longer than MAX_DATAGRAM or all slots are taken.
int EnqueueDatagram(std::uint8_t bus, int requestKind, int command, int purposeId,
                    const std::uint8_t* datagram, std::size_t length, int timeoutMs,
                    std::string_view logText);

// The first `characters` characters of a UTF-8 text; a multi-byte character is never cut.
// A byte that does not start a valid UTF-8 sequence counts as one character.
std::string CutUtf8Characters(std::string_view text, std::size_t characters);

// Empties the queue and clears the request in flight (start-up).
void ClearSendQueue();
