#pragma once
// CChildFrame: the frame of one view inside the main window's client area. It is always
// shown maximised; its Close is greyed (a view frame, once created, stays until the program
// ends).
#include <QMdiSubWindow>

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CChildFrame(QWidget* view, QWidget* parent = nullptr);

    // Activates the frame, maximised whatever show state was asked.
    void ActivateFrame();
    void SetTitle(const QString& title) { setWindowTitle(title); }
    QString GetTitle() const { return windowTitle(); }

protected:
    void closeEvent(QCloseEvent* event) override;
};
