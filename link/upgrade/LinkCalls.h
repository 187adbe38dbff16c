#pragma once
// The main frame's log API as the upgrade and test dialogs use it; the program's wiring
// assigns it (an empty call logs nothing), tests replace it. The dialogs reach the device
// link itself through Link().
#include "link/core/Records.h"

#include <QString>

#include <functional>

using DialogReplyHandler = std::function<void(ReplyRecord* reply)>;

struct DialogLinkCalls {
    // Logs list (tab to the front) and Output list (no tab switch).
    std::function<void(const QString& line)> logEvent;
    std::function<void(int newLine, int text, int back, const QString& line)> logOutput;
};

DialogLinkCalls& CurrentDialogLinkCalls();
