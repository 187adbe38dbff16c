#include "link/model/ModelLog.h"

#include "common/output/LogPalette.h"
#include "link/LinkShell.h"
#include "platform/Dispatcher.h"

#include <mutex>
#include <vector>

namespace {

struct QueuedLine {
    int back;
    int show;
    QString line;
};

std::mutex g_lineLock;               // guards g_lines
std::vector<QueuedLine> g_lines;     // oldest first
bool g_writing = false;              // user-interface thread only

// On the user-interface thread: writes the queue until it is empty. A pass that starts while
// another one is writing (a window that handles events inside the log API) leaves the lines
// to that one, which writes them after its own, in their order.
void WriteQueuedLines()
{
    if (g_writing)
        return;
    g_writing = true;
    std::vector<QueuedLine> lines;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(g_lineLock);
            lines.clear();
            lines.swap(g_lines);
        }
        if (lines.empty())
            break;
        const std::shared_ptr<class LinkShell> shell = LinkShell();
        for (const QueuedLine& l : lines)
            shell->LogEvent(1, LOG_BLACK, l.back, l.line, l.show);
    }
    g_writing = false;
}

} // namespace

void QueueModelLine(int back, const QString& line, int show)
{
    std::lock_guard<std::mutex> lock(g_lineLock);
    g_lines.push_back({back, show, line});
}

void DeliverModelLines()
{
    if (platform::IsUiThread()) {
        WriteQueuedLines();
        return;
    }
    if (QueuedModelLines() == 0)
        return;
    platform::Invoke(WriteQueuedLines);
}

int QueuedModelLines()
{
    std::lock_guard<std::mutex> lock(g_lineLock);
    return static_cast<int>(g_lines.size());
}

void DiscardModelLines()
{
    std::lock_guard<std::mutex> lock(g_lineLock);
    std::vector<QueuedLine>().swap(g_lines);
}
