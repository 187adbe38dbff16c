#pragma once
// The timing windows open now: the calendar, the timing table's entry list and the sequence
// view. Each registers itself while it exists and clears its entry when it goes.
// User-interface thread, except where a reader only tests an entry for null.

class CTimeControl;
class CTimeListTab;
class CSquCtrlView;

struct TimeWindowsOpen {
    CTimeControl* timeControl = nullptr;
    CTimeListTab* timeListTab = nullptr;
    CSquCtrlView* sequenceView = nullptr;
};

inline TimeWindowsOpen& TimeWindowsOpen()
{
    static struct TimeWindowsOpen windows;
    return windows;
}
