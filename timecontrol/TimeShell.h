#pragma once
// What the timing windows need of the windows above them: the device tree's look and size,
// the rights rule, the name and download dialogs the time tree opens and the colour dialogs
// of the entry editor. The program installs its shell at start-up (app/Wiring.cpp); tests
// install a fake of their own. Until one is installed, TimeShell() answers as a program
// with an empty device tree whose dialogs hand nothing back.
#include <QIcon>
#include <QString>

#include <optional>

class CTimeDownload;
struct TimeEntryTcCall;
struct TimeEntryRgbwCall;

class TimeShell {
public:
    virtual ~TimeShell() = default;

    // ---- the device tree
    // Its root text ("Devices").
    virtual QString DeviceTreeRootText() = 0;
    // Picture i of its image list (0 root, 1 bus, 2 controller).
    virtual QIcon DeviceTreeImage(int i) = 0;
    // How many items it holds, its root included.
    virtual int DeviceTreeItemCount() = 0;
    // True when the program's trees take the high-colour picture strips.
    virtual bool HiColourIcons() = 0;

    // ---- rights
    // True for an administrator; otherwise the refusal is shown and false given.
    virtual bool CheckAdministrator() = 0;

    // ---- dialogs of other folders
    // The name dialog (purpose NAME_EDIT_TIME_TABLE, text "Edit") on the label: the new name
    // on OK, nullopt on cancel.
    virtual std::optional<QString> RunNameEdit(int purpose, const QString& text, const QString& label) = 0;
    // The download dialog, run modally; dialogSlot holds the dialog from just before it
    // starts until it has closed.
    virtual void RunTimeDownload(CTimeDownload*& dialogSlot) = 0;
    // The colour dialogs of the entry editor: each fills its dialog's parameter block from
    // the call, runs the dialog modally without a parent and, when the dialog handed its
    // values back, copies them into the call and returns true.
    virtual bool RunTcDialog(TimeEntryTcCall& call) = 0;
    virtual bool RunRgbwDialog(TimeEntryRgbwCall& call) = 0;
};

// nullptr: back to the shell that answers plainly. Returns the shell installed before (nullptr
// for the plain one). The shell must outlive its use.
TimeShell* SetTimeShell(TimeShell* shell);
// The shell in force (never null).
TimeShell& TimeShell();
