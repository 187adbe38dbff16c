/*
 * Holds the host hooks as one immutable shared set behind a mutex. Readers take a pointer copy.
 * Every change builds a new set and swaps it in, so a caller keeps the set it took.
 */
#include "link/LinkHost.h"

#include <mutex>

namespace {

std::mutex g_hostLock;

std::shared_ptr<const LinkHost>& Slot()
{
    static std::shared_ptr<const LinkHost> host = std::make_shared<const LinkHost>();
    return host;
}

} // namespace

std::shared_ptr<const LinkHost> CurrentLinkHost()
{
    std::lock_guard<std::mutex> lock(g_hostLock);
    return Slot();
}

void SetLinkHost(LinkHost host)
{
    auto next = std::make_shared<const LinkHost>(std::move(host));
    std::lock_guard<std::mutex> lock(g_hostLock);
    Slot() = std::move(next);
}

void UpdateLinkHost(const std::function<void(LinkHost&)>& change)
{
    std::lock_guard<std::mutex> lock(g_hostLock);
    // Copy, change and swap all run under the lock, so two concurrent updates cannot lose each
    // other's changes.
    LinkHost copy = *Slot();
    change(copy);
    Slot() = std::make_shared<const LinkHost>(std::move(copy));
}

void ResetLinkHost()
{
    SetLinkHost(LinkHost{});
}

void LogToOutput(int back, const QString& line)
{
    const std::shared_ptr<const LinkHost> host = CurrentLinkHost();
    if (host && host->logOutput)
        host->logOutput(0, LINK_BLACK, back, line);
}
