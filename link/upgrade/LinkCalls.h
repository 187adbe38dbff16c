#pragma once
// The link calls of the upgrade and test dialogs: the send operation and the registration of
// a dialog's reply handler for its purpose id. Tests and the simulator set-ups replace them.
#include "link/core/Records.h"

#include <QString>

#include <functional>
#include <memory>

using DialogReplyHandler = std::function<void(ReplyRecord* reply)>;

struct DialogLinkCalls {
    std::function<void(const SendRequest&)> send;
    // Returns the registration; dropping it ends the registration.
    std::function<std::shared_ptr<void>(int purposeId, DialogReplyHandler handler)> registerReplies;
    // The 0x34 hook of the upgrade dialog (an empty handler removes it).
    std::function<void(DialogReplyHandler handler)> setVersionHook;
    // The main frame's log API: Logs list (tab to the front) and Output list (no tab switch).
    std::function<void(const QString& line)> logEvent;
    std::function<void(int newLine, int text, int back, const QString& line)> logOutput;
};

DialogLinkCalls& CurrentDialogLinkCalls();
