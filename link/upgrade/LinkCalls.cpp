#include "link/upgrade/LinkCalls.h"

#include "app/LightingApp.h"
#include "app/mainframe/MainFrame.h"
#include "common/output/LogPalette.h"
#include "link/Link.h"

namespace {

DialogLinkCalls DefaultCalls()
{
    DialogLinkCalls calls;
    // The live link: the send operation (any thread) and the reply routing by purpose id.
    calls.send = [](const SendRequest& request) { SendCommand(request); };
    calls.registerReplies = [](int purposeId, DialogReplyHandler handler) -> std::shared_ptr<void> {
        return std::make_shared<PurposeRegistration>(RegisterPurpose(purposeId, std::move(handler)));
    };
    // The reply path hands every 0x34 report to this hook before the device model's
    // start-up report handler.
    calls.setVersionHook = [](DialogReplyHandler handler) {
        UpdateLinkHost([&handler](LinkHost& host) { host.upgradeVersionHook = std::move(handler); });
    };
    // The main frame's log lists (user-interface thread).
    calls.logEvent = [](const QString& line) {
        if (g_mainFrame)
            g_mainFrame->LogEvent(1, LOG_BLACK, LOG_WHITE, line, 1);
    };
    calls.logOutput = [](int newLine, int text, int back, const QString& line) {
        if (g_mainFrame)
            g_mainFrame->AddOutputLine(newLine, text, back, line);
    };
    return calls;
}

} // namespace

DialogLinkCalls& CurrentDialogLinkCalls()
{
    static DialogLinkCalls calls = DefaultCalls();
    return calls;
}
