#pragma once
// The link's UDP port: opening it from the network settings, closing it, the adapter check
// and the link options.
#include "link/LinkShell.h"

#include "platform/NetAdapters.h"
#include "platform/UdpSocket.h"

#include <vector>

// The one socket of the link. It lives as long as the process (never destroyed), so that a
// receiver thread that was given up on can never use a released object.
platform::UdpSocket& LinkSocket();

// Opens the port from section SOFTWARE of the settings; 1 when it is open and bound.
// Messages, Logs lines and the port dialog appear only with showMessages. UI thread.
int OpenPort(int showMessages);
// Closes the socket when it is open ("Port close success. "); in every case the port is
// closed and the status bar shows "Port close". UI thread.
void ClosePort();
// Reads the four link options (LOGDISPLAYINPUTLOG, TIMECHECKDISPLAYOUTPUT,
// TIMECHECKRESOURENABLE, RESOURSREPORTEVENTIME) and hands them to the frame.
void LoadCommOptions();
CommOptions CurrentCommOptions();

// 1 when one of this machine's adapters has the MAC named by NETMAC.
int CheckAdapterMac();
// 1 at the first adapter whose address bytes, as "%02x" joined by "-", equal NETMAC (default
// "FF-FF-FF-FF-FF-FF") exactly, case included.
int MatchAdapterMac(const std::vector<platform::NetAdapter>& adapters);

// pcMac from the NETMAC text: byte i is the hex value of characters 3i and 3i + 1 (high
// digit first). Only characters within the text are read; a missing or non-hex digit counts
// as 0.
void ParseMacText(const std::string& text, std::uint8_t mac[6]);
