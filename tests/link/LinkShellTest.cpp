// The link library's shell in force: the plain one, a fake for its scope, and a fake taken
// away while a link thread is still in one of its calls.
#include "link/LinkShell.h"
#include "support/FakeLinkShell.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

TEST(LinkShellInForce, AFakeAnswersForItsScopeAndThePlainShellAfter)
{
    const std::shared_ptr<class LinkShell> before = LinkShell();
    {
        testshell::FakeLinkShell shell;
        shell->rootText = [] { return QStringLiteral("Site"); };
        EXPECT_EQ(LinkShell()->DeviceTreeRootText(), QStringLiteral("Site"));
        {
            // A fake over a fake: what the inner one leaves goes to the outer one.
            testshell::FakeLinkShell inner;
            QString logged;
            inner->dialogLogEvent = [&](const QString& line) { logged = line; };
            LinkShell()->LogDialogEvent(QStringLiteral("line"));
            EXPECT_EQ(logged, QStringLiteral("line"));
            EXPECT_EQ(LinkShell()->DeviceTreeRootText(), QStringLiteral("Site"));
        }
        EXPECT_EQ(LinkShell()->DeviceTreeRootText(), QStringLiteral("Site"));
    }
    EXPECT_EQ(LinkShell(), before);
}

TEST(LinkShellInForce, WithoutAProgramItLogsNothingAndNamesTheRootDevices)
{
    const std::shared_ptr<class LinkShell> installed = SetLinkShell(nullptr);
    LinkShell()->LogDialogEvent(QStringLiteral("dropped"));
    LinkShell()->AddOutputLine(0, 0, 1, QStringLiteral("dropped"));
    EXPECT_EQ(LinkShell()->DeviceTreeRootText(), QStringLiteral("Devices"));
    SetLinkShell(installed);
}

TEST(LinkShellInForce, AShellTakenAwayLivesUntilTheCallInItReturns)
{
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    std::weak_ptr<class LinkShell> taken;
    std::thread sender;
    {
        testshell::FakeLinkShell shell;
        shell->dialogLogEvent = [&, released](const QString&) {
            entered.set_value();
            released.wait();
        };
        taken = LinkShell();
        sender = std::thread([] { LinkShell()->LogDialogEvent(QStringLiteral("from the sender")); });
        entered.get_future().wait();
    }
    // The fake is out of force, but the sender's call still holds it.
    EXPECT_FALSE(taken.expired());
    release.set_value();
    sender.join();
    EXPECT_TRUE(taken.expired());
}

} // namespace
