#pragma once
// The one place where the layers below the shell are joined: the live device link, the
// device model's hooks into the main frame and the database, the dialogs' log API, the main
// frame's shell (the link's closing, the calendar, a new instance), the device tree's and
// list's reach into the frame (its tree pane, resource pane and commands), and the link's
// hooks into the frame.
class CMainFrame;
class MainFrameShell;

// Start-up (and the test programs): every seam of the layers below gets the program's
// service. Safe to call again.
void WireProgram();
// The main frame's shell of the program (WireProgram installs it).
MainFrameShell& ProgramMainFrameShell();
// The Wi-Fi and RS485 pages (589, 591, 592), the DALI group and variable pages (342, 105,
// 106) and the DALI input device pages of the resource settings sheet, in the pane's page
// registry; WireProgram does it, tests that reset the registry call it again.
void RegisterDeviceResourcePages();

// Called by the frame when it is created and destroyed (user-interface thread): the frame's
// log API, status bar and link options become the link's host hooks, and the frame's
// closing reaches the link (stop flag, port, threads). The link reaches the frame only on
// the user-interface thread and only while it is attached.
void AttachLinkToFrame(CMainFrame* frame);
void DetachLinkFromFrame(CMainFrame* frame);
