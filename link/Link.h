#pragma once
// The device link as the rest of the program uses it.
//
// Windows: fill a CommandRecord, call SendCommand with their purpose id, and keep a
// PurposeRegistration (RegisterPurpose) for that id while they exist, so that replies and
// time-outs reach their OnDeviceReply / OnDeviceTimeout on the user-interface thread.
// Start-up: InitLinkState, StartSenderThread; the port timers: OpenPort / ClosePort;
// shut-down: g_linkStopping := 1, ClosePort, StopLinkThreads.
#include "link/GatewayTable.h"
#include "link/LinkShell.h"
#include "link/LinkState.h"
#include "link/LinkThreads.h"
#include "link/Purposes.h"
#include "link/ReplyRouting.h"
#include "link/SendPath.h"
#include "link/UdpPort.h"
#include "link/core/Commands.h"
#include "link/core/Records.h"

// Start-up: the send queue and the request in flight zeroed, the gateway table zeroed (all
// entries unconfigured with port 0 and no IP until the device tree and the port opening fill
// them), the stop flag cleared.
void InitLinkState();
