#pragma once
// Modal dialogs run on the stack of whoever opened them, with a window as their parent. When
// that window is destroyed while such a dialog runs, the dialog must neither be freed by the
// window (it is still on its runner's stack) nor keep running over a window that is gone.
class QWidget;

namespace platform {

// Ends every modal dialog below owner that is running (rejected, as if the user had closed
// it) and takes it out of owner's children, so that owner's destruction leaves it to its
// runner, which destroys it when its exec returns. User-interface thread.
void EndModalDialogsOf(QWidget* owner);

} // namespace platform
