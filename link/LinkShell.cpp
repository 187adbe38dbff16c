#include "link/LinkShell.h"

#include <QCoreApplication>

#include <mutex>

namespace {

class PlainLinkShell final : public LinkShell {
public:
    void LogEvent(const QString&) override {}
    void AddOutputLine(int, int, int, const QString&) override {}
    QString DeviceTreeRootText() override { return QCoreApplication::translate("CDeviceUpdataDlg", "Devices"); }
};

std::mutex g_shellLock;

std::shared_ptr<class LinkShell>& Installed()
{
    static std::shared_ptr<class LinkShell> shell;
    return shell;
}

const std::shared_ptr<class LinkShell>& Plain()
{
    static const std::shared_ptr<class LinkShell> plain = std::make_shared<PlainLinkShell>();
    return plain;
}

} // namespace

std::shared_ptr<class LinkShell> SetLinkShell(std::shared_ptr<class LinkShell> shell)
{
    std::lock_guard<std::mutex> lock(g_shellLock);
    std::swap(Installed(), shell);
    return shell;
}

std::shared_ptr<class LinkShell> LinkShell()
{
    std::lock_guard<std::mutex> lock(g_shellLock);
    return Installed() ? Installed() : Plain();
}
