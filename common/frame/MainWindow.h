#pragma once
// The program's main window as the parent of the dialogs that the lower layers open. The
// shell's wiring names it (app/Wiring.cpp); until then, and while there is none, it is null.
// User-interface thread.
#include <functional>

class QWidget;

QWidget* MainWindow();
void SetMainWindowSource(std::function<QWidget*()> source);
