#pragma once
// What the link library needs of the program above it: the main frame's log lists for the
// upgrade and test dialogs and the device tree's root text for the upgrade dialog's bus tree.
// The program installs its shell once at start-up (app/Wiring.cpp); tests install a fake of
// their own. Until one is installed, LinkShell() logs nothing and gives the root text
// "Devices".
//
// The shell is held shared: LinkShell()->Call() keeps the shell it took alive until the call
// returns, so a shell may be replaced while the link threads run. Every call of an installed
// shell must be callable from any thread.
#include <QString>

#include <memory>

class LinkShell {
public:
    virtual ~LinkShell() = default;

    // ---- the main frame's logs
    // A Logs line, black on white, the Logs tab to the front.
    virtual void LogEvent(const QString& line) = 0;
    // A line of the Output list (newLine 0 appends to the last line), no tab switch.
    virtual void AddOutputLine(int newLine, int text, int back, const QString& line) = 0;

    // ---- the device tree
    // Its root text.
    virtual QString DeviceTreeRootText() = 0;
};

// nullptr: back to the shell without a program. Returns the shell installed before (nullptr
// for that one).
std::shared_ptr<LinkShell> SetLinkShell(std::shared_ptr<LinkShell> shell);
// The shell in force (never null).
std::shared_ptr<LinkShell> LinkShell();
