#pragma once
// The four unsolicited device reports, applied by the reply path (on the user-interface
// thread) to frames with these commands that are not the reply to the pending request.
// Each reads only within reply.length bytes of reply.data; a report too short for its
// fixed part is ignored.
#include "link/core/Records.h"

#include <QString>

#include <cstddef>

inline constexpr std::size_t STARTUP_REPORT_MIN = 3;   // [not read, version, kind]
inline constexpr std::size_t PRESENCE_REPORT_MIN = 2;  // [first, n] then n entries of 3
inline constexpr std::size_t EVENT_REPORT_MIN = 5;     // [target, resource, event, high, low]
inline constexpr std::size_t VALUES_GROUP = 5;         // [target, resource, not read, high, low]

inline constexpr std::uint8_t STARTUP_KIND_RESET = 0x80;
inline constexpr std::uint8_t STARTUP_KIND_UPGRADED = 0xC0;

// 0x34 from a bus controller or a controller: version update (database and model), the
// "Reset." or "Upgrade success." line, startupReported (the device list refreshes its rows).
void OnStartupReport(const ReplyRecord& reply);
// 0x35 from a controller: its gear online (with their failure class) or offline;
// presenceReported for each gear entry taken.
void OnSlavePresenceReport(const ReplyRecord& reply);
// 0x3A: one resource event; a Logs line when input events are logged, and valueChanged.
void OnResourceEventReport(const ReplyRecord& reply);
// 0x37: valueChanged for each group of resource values; a remainder is ignored.
void OnResourceValuesReport(const ReplyRecord& reply);

// The reply path's liveness refreshes and its four reports go to the model (done by the
// model's reset at start-up).
void ConnectDeviceModelToLink();

// The resource type of a device type's resource: field 1 of key "R%d" in section
// "DEV-%02X" of the device-type catalogue.
QString ResourceTypeText(std::uint8_t deviceType, std::uint8_t resource);
// The event name: key "EVENT%d" in the event catalogue's section named by the resource
// type, the text after its first "|" (an entry without "|" is its own text; events::EventName).
QString EventNameText(const QString& resourceType, std::uint8_t event);
