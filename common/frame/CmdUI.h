#pragma once
// CCmdUI: what an update handler decides about one command before its menu entry shows
// (and before a toolbar button or accelerator acts): enabled or greyed, checked, radio.
class CCmdUI {
public:
    explicit CCmdUI(int id, bool enabled = true) : m_nID(id), enabled(enabled) {}

    void Enable(bool on = true) { enabled = on; }
    void SetCheck(int state = 1)
    {
        check = state;
        checkSet = true;
        radio = false;
    }
    void SetRadio(bool on = true)
    {
        check = on ? 1 : 0;
        checkSet = true;
        radio = true;
    }

    int m_nID;
    bool enabled;
    int check = 0;
    bool checkSet = false;
    bool radio = false;
};
