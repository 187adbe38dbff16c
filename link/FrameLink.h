#pragma once
// Connects the device link to the main frame: its log API, status bar and link options become
// the link's host hooks, and the frame's closing reaches the link (stop flag, port, threads).
class CMainFrame;

// Called by the frame when it is created and destroyed (user-interface thread). The link
// reaches the frame only on the user-interface thread and only while it is attached.
void AttachLinkToFrame(CMainFrame* frame);
void DetachLinkFromFrame(CMainFrame* frame);
