#pragma once
// The project windows open now: the project view, registered by its first update and cleared
// when it goes. User-interface thread, except where a reader only tests the entry for null.

class CPorjectView;

struct ProjectWindowsOpen {
    CPorjectView* projectView = nullptr;
};

inline ProjectWindowsOpen& ProjectWindowsOpen()
{
    static struct ProjectWindowsOpen windows;
    return windows;
}
