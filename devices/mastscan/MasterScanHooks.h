#pragma once
// What the controller scan dialogs need of the program's shell: the password dialog of the
// serial-number write, and the main frame's Logs and Output lists. The wiring fills them;
// an empty hook does nothing (the access code is then refused).
#include <QString>

#include <functional>

struct MasterScanHooks {
    // Runs the password dialog for the serial-number write access code (caller 320), modal;
    // true when it came back confirmed.
    std::function<bool()> confirmAccessCode;
    // CMainFrame::LogEvent: a new Logs line, black on white, shown.
    std::function<void(const QString& line)> logEvent;
    // CMainFrame::LogOutput.
    std::function<void(int newLine, int text, int back, const QString& line)> logOutput;
};

MasterScanHooks& ScanHooks();
