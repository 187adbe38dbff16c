#pragma once
// A program folder with its own softset.ini for each test, the link's state reset before and
// after, and a recording host in place of the main frame.
#include "app/LightingApp.h"
#include "common/AppSettings.h"
#include "link/Link.h"
#include "link/LiveLinkHost.h"
#include "link/ReplyEvents.h"
#include "platform/Dispatcher.h"
#include "platform/MessageBox.h"
#include "platform/ProfileFile.h"
#include "tools/bench/BenchSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <map>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

// A UDP port on 127.0.0.1 that was free a moment ago (the benchmarks' helper).
inline std::uint16_t FreeLoopbackPort()
{
    return bench::FreePort();
}

// Handles UI events until pred holds or ms passed; the result of pred.
inline bool PumpUntil(const std::function<bool()>& pred, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return pred();
        platform::ProcessUiEvents(5);
    }
    return true;
}

inline void Pump(int ms)
{
    PumpUntil([] { return false; }, ms);
}

// The link's state as at start-up: queue, table, port state, registry, reply events (a reply
// routed with no sender waiting leaves the link's event signalled).
inline void ResetLink()
{
    InitLinkState();
    ClearPurposeRegistry();
    for (int i = 0; i < REPLY_EVENT_COUNT; ++i)
        AllReplyEvents()[i]->Reset();
    {
        std::lock_guard<std::mutex> lock(g_linkLock);
        g_portState = PortState{};
        g_broadcastAddress = "255.255.255.255";
        g_localIpText.clear();
    }
    g_srcPort = DEFAULT_LINK_PORT;
    g_desPort = DEFAULT_LINK_PORT;
}

class LinkFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        g_softsetPath = dir_.path() + QStringLiteral("/softset.ini");
        ResetLink();
        platform::TakeShownMessageBoxes();
    }

    void TearDown() override
    {
        ClosePort();
        g_linkStopping = 1;
        StopLinkThreads();
        Pump(20);  // calls the threads posted before they ended
        ResetLink();
        platform::TakeShownMessageBoxes();
    }

    void WriteSettings(const std::map<std::string, std::string>& values) const
    {
        const std::string path = QFile::encodeName(g_softsetPath).toStdString();
        for (const auto& [key, value] : values)
            platform::WritePrivateProfileString("SOFTWARE", key.c_str(), value.c_str(), path);
    }

    // Settings of a program folder on loopback: NETIP 127.0.0.1, broadcasts to 127.255.255.255.
    void WriteLoopbackSettings(std::uint16_t srcPort, std::uint16_t desPort) const
    {
        WriteSettings({{"SRCPORT", std::to_string(srcPort)},
                       {"DESPORT", std::to_string(desPort)},
                       {"NETIP", "127.0.0.1"},
                       {"NETGATEWAY", "2130706433"},
                       {"NETMASK", "4278190080"},
                       {"NETMAC", "00-00-00-00-00-00"}});
    }

    QTemporaryDir dir_;
    RecordingHost host_;

private:
    settings::ScopedSettingsReset savedSettings_;
};
