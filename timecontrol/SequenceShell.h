#pragma once
// What the sequence view and its slot dialog need of the device tree and the rights rule,
// which live in other folders; the shell fills these in at start-up. Until then each call
// falls back to a plain answer (see SequenceShell.cpp).
#include <QIcon>
#include <QString>

#include <functional>

struct SequenceShellCalls {
    // The device tree's root text ("Devices").
    std::function<QString()> deviceTreeRootText;
    // Picture i of the device tree's image list (0 root, 1 bus, 2 controller).
    std::function<QIcon(int i)> deviceTreeImage;
    // How many items the device tree holds, its root included.
    std::function<int()> deviceTreeItemCount;
    // True for an administrator; otherwise the refusal is shown and false given.
    std::function<bool()> checkAdministrator;
};
SequenceShellCalls& SequenceShell();

// The calls with their fallbacks.
QString SequenceTreeRootText();
QIcon SequenceTreeImage(int i);
int SequenceTreeItemCount();
bool SequenceCheckAdministrator();
