#pragma once
// CDockablePane: a pane of the main window that docks at a side, floats, closes, resizes and
// sits in a tab group. Each pane builds its content in Create() (its window creation), and
// shows or hides through ShowPane.
#include <QDockWidget>

class CDockablePane : public QDockWidget {
    Q_OBJECT
public:
    // objectName is how the rest of the program (and the tests) find the pane.
    CDockablePane(const QString& caption, int controlId, const QString& objectName, QWidget* parent = nullptr);

    int GetControlId() const { return controlId_; }

    // Builds the pane's content; false makes the main window's creation fail.
    virtual bool Create() { return true; }

    // show: make it visible and bring it to the front of its tab group; activate also lets
    // it take the focus. Hiding ignores activate. delay has no effect here.
    void ShowPane(bool show, bool delay, bool activate);
    bool IsPaneVisible() const;

    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    QString GetCaption() const { return windowTitle(); }

private:
    int controlId_;
};
