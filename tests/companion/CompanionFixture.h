#pragma once
// A program folder of its own for each test, Brivane pointed at the simulated set-up port
// on loopback addresses of this run, and helpers to wait while the UI keeps running.
#include "companion/BrivaneApp.h"
#include "companion/SetupLink.h"
#include "companion/SetupProtocol.h"
#include "companion/UploadEngine.h"
#include "platform/FileDialog.h"
#include "platform/Language.h"
#include "platform/MessageBox.h"
#include "platform/ProfileFile.h"
#include "platform/WindowLookup.h"
#include "tools/devsim/SetupPortSim.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>

namespace companiontest {

inline std::mt19937& Rng()
{
    static std::mt19937 rng(std::random_device{}());
    return rng;
}

// 127.x.y.z with z even, so that z + 1 (the simulator's "wrong source") stays apart.
inline std::uint32_t RandomLoopback()
{
    std::uniform_int_distribution<int> d(1, 250);
    return (127u << 24) | (static_cast<std::uint32_t>(d(Rng())) << 16) | (static_cast<std::uint32_t>(d(Rng())) << 8) |
           static_cast<std::uint32_t>(2 * (d(Rng()) % 120 + 1));
}

inline std::array<std::uint8_t, 6> RandomMac()
{
    std::uniform_int_distribution<int> d(0, 255);
    std::array<std::uint8_t, 6> m{};
    for (auto& b : m)
        b = static_cast<std::uint8_t>(d(Rng()));
    m[0] &= 0xFE;
    return m;
}

inline std::string Dotted(std::uint32_t a)
{
    return brivane::FormatDotted(a);
}

// Waits (serving the UI) until the condition holds; false when the time ran out.
inline bool WaitFor(const std::function<bool()>& condition, int ms = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

inline void Serve(int ms)
{
    WaitFor([] { return false; }, ms);
}

// Upload timing for tests: waits that never run out while the gateway answers, short pauses
// and a short self check.
inline void UseTestUploadTiming()
{
    brivane::Timing().ackWaitMs = 3000;
    brivane::Timing().pauseMs = 1;
    brivane::Timing().selfCheckMs = 60;
    brivane::Timing().selfCheckTickMs = 5;
}

inline std::vector<QString> ShownTexts()
{
    std::vector<QString> texts;
    for (const auto& b : platform::TakeShownMessageBoxes())
        texts.push_back(b.text);
    return texts;
}

class CompanionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        oldCwd_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
        platform::SetWindowLookupDirectory(dir_.path());
        localIp_ = RandomLoopback();
        pcMac_ = RandomMac();
        char mac[18];
        std::snprintf(mac, sizeof mac, "%02x-%02x-%02x-%02x-%02x-%02x", pcMac_[0], pcMac_[1], pcMac_[2], pcMac_[3],
                      pcMac_[4], pcMac_[5]);
        WriteSetting("NETIP", Dotted(localIp_).c_str());
        WriteSetting("NETMAC", mac);
        WriteCatalogue("DEV-B1", "MODEL", "PQ-DA2");
        WriteCatalogue("DEV-B2", "MODEL", "PQ-RL6");

        sim_ = std::make_unique<devsim::SetupPortSim>(0);
        ASSERT_TRUE(sim_->Start());
        brivane::Config().setupPort = sim_->Port();
        // Never the limited broadcast in a test: the loopback network's broadcast instead.
        brivane::Config().broadcastTarget = "127.255.255.255";
        savedTiming_ = brivane::Timing();
        brivane::g_lastRequestTag = 0;
        platform::TakeShownMessageBoxes();
    }

    void TearDown() override
    {
        sim_.reset();
        brivane::Timing() = savedTiming_;
        brivane::Config() = brivane::SetupConfig{};
        platform::SetFileDialogScripted(true);  // drops answers a test left
        platform::SetChineseTranslator(false);
        platform::SetWindowLookupDirectory(QString());
        QDir::setCurrent(oldCwd_);
        platform::TakeShownMessageBoxes();
    }

    std::string Path(const char* name) const { return QFile::encodeName(dir_.filePath(name)).toStdString(); }
    void WriteSetting(const char* key, const char* value)
    {
        platform::WriteProfileString("SOFTWARE", std::string(key), value ? std::optional<std::string>(value)
                                                                         : std::nullopt,
                                     Path("softset.ini"));
    }
    void WriteCatalogue(const char* section, const char* key, const std::string& value)
    {
        platform::WriteProfileString(section, std::string(key), value, Path("DeviceType.ini"));
    }

    devsim::SetupGateway MakeGateway(const char* name, std::uint8_t type = 0xB1)
    {
        devsim::SetupGateway g;
        g.mac = RandomMac();
        g.version = 7;
        g.pcIp = localIp_;
        g.pcPort = 51168;
        g.ip = RandomLoopback();
        g.port = 51168;
        g.defaultGateway = (g.ip & 0xFFFFFF00u) | 1u;
        g.deviceType = type;
        g.name = name;
        g.mask = 0xFFFFFF00u;
        return g;
    }

    QTemporaryDir dir_;
    QString oldCwd_;
    std::uint32_t localIp_ = 0;
    std::array<std::uint8_t, 6> pcMac_{};
    std::unique_ptr<devsim::SetupPortSim> sim_;
    brivane::UploadTiming savedTiming_;
};

} // namespace companiontest
