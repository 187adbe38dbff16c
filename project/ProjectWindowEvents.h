#pragma once
// What the project windows tell each other: the properties pane sent an output a new level,
// which the project view's output list shows at once. The signals are emitted and received on
// the user-interface thread.
#include <QObject>

class ProjectWindowEvents : public QObject {
    Q_OBJECT
signals:
    // The resource's output was sent the value (the open project view's output list takes it,
    // CResourceListForm::UpdateResourceValue).
    void outputValueSent(int bus, int master, int slave, int resource, int value);
};

ProjectWindowEvents& ProjectEvents();
