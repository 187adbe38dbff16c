#pragma once
// Where the device model and the link timers reach the rest of the program: the main
// frame (log API, status bar, timers, port, link options) and the project database. The
// windows that show devices and resource values connect to the model's DeviceModelEvents
// instead. The link fills its own hooks; the program's wiring fills the frame's and the
// database's (an empty hook does nothing); tests replace hooks with their own. Hooks are read
// on the user-interface thread and, for logEvent only, on the sweep thread: assign them
// before a sweep can run.
#include "common/output/LogPalette.h"
#include "link/core/Records.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>

struct ModelHooks {
    // ---- main frame: log API and status bar ----
    // CMainFrame::LogEvent: a Logs line; show non-zero brings the Logs tab to the front.
    // Callable from any thread.
    std::function<void(int newLine, int text, int back, const QString& line, int show)> logEvent;
    // Status-bar pane text in the normal colour.
    std::function<void(int pane, const QString& text)> setPaneText;
    // CMainFrame::logInputEvents (LOGDISPLAYINPUTLOG).
    std::function<bool()> logInputEvents;
    // CMainFrame::resourceReportMinutes (RESOURSREPORTEVENTIME).
    std::function<int()> resourceReportMinutes;
    // CMainFrame::correctionTime is set to this text at each port opening.
    std::function<void(const QString&)> setCorrectionTime;

    // ---- main frame: timers (the time seam: tests drive them on a clock of their own) ----
    // Windows-style timers: periodic until killed; setting a running timer restarts it.
    std::function<void(int id, int ms)> setTimer;
    std::function<void(int id)> killTimer;

    // ---- the link (requests go through Link()) ----
    std::function<int(int showMessages)> openPort;        // CMainFrame::OpenPort
    std::function<void()> closePort;                      // CMainFrame::ClosePort
    std::function<bool()> isPortOpen;                     // udpSocket != -1
    std::function<bool()> isPortConfigured;               // the port state's configured flag
    // "%s:%d" of g_localIpText and g_srcPort.
    std::function<QString()> portText;

    // ---- database and windows ----
    // "update MachineTab set CtrlVersion=... where CtrId=..." with bound values.
    std::function<void(const QString& ctrId, const QString& versionText)> storeVersion;
    // CLightingApp::GetResourceName (bus, device, slave, resource).
    std::function<QString(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t)> resourceName;

    // ---- sources ----
    std::function<int()> random;      // rand()
    std::function<QDateTime()> now;   // the PC's local time
};

ModelHooks& DeviceModelHooks();
// The defaults: the link's own services (port, sources), then what the program's wiring adds
// (SetDeviceModelHooksDefaults: the main frame and the database).
ModelHooks DefaultDeviceModelHooks();
// The wiring's part of the defaults; the hooks in force are reset to the new defaults.
void SetDeviceModelHooksDefaults(std::function<void(ModelHooks&)> fill);
// Back to the defaults.
void ResetDeviceModelHooks();
// The reply path's liveness refresh and its four reports go to the model (done by the
// model's reset at start-up).
void ConnectDeviceModelToLink();
