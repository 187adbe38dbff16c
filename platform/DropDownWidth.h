#pragma once
// Combo boxes whose items are wider than the box open a drop-down list wide enough for the
// widest item; the box itself keeps its size.
class QComboBox;

namespace platform {

// The width the opened list needs: the widest item in the list's font plus a vertical
// scroll bar, plus the width of "0" (0 for an empty box).
int DropDownWidth(const QComboBox& box);

// Keeps the box's drop-down list at least DropDownWidth wide from now on, as its items and
// font change. Calling it again for the same box does nothing.
void WidenDropDown(QComboBox* box);

} // namespace platform
