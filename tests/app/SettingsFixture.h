#pragma once
// A program folder of its own for each test, with every value of the settings unit saved and
// restored, empty catalogue caches, and the current directory put back afterwards.
#include "app/LightingApp.h"
#include "common/AppSettings.h"
#include "platform/Language.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>

class SettingsFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        savedCwd_ = QDir::currentPath();
        saved_ = std::make_unique<settings::ScopedSettingsReset>();
        settings::ScopedSettingsReset::ClearCatalogues();
        g_softsetPath = Path("softset.ini");
        g_deviceTypePath = Path("DeviceType.ini");
        g_resourceEventPath = Path("ResourceEvent-En.ini");
        platform::TakeShownMessageBoxes();
        app_ = std::make_unique<CLightingApp>();
    }

    void TearDown() override
    {
        if (g_iniLoaderThread) {
            g_iniLoaderThread->Join(-1);
            g_iniLoaderThread.reset();
        }
        QDir::setCurrent(savedCwd_);
        app_.reset();
        saved_.reset();
        platform::SetChineseTranslator(g_chineseUi != 0);
        platform::TakeShownMessageBoxes();
    }

    QString Path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }

    void Write(const QString& name, const std::string& bytes) const
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
    }

    // Loads a catalogue file into the application's cache as the start-up loader does.
    void LoadDeviceTypeCache()
    {
        ASSERT_TRUE(app_->deviceTypeCache.Load(QFile::encodeName(g_deviceTypePath).toStdString()));
        app_->deviceTypeCacheLoaded = 1;
    }

    QTemporaryDir dir_;
    std::unique_ptr<CLightingApp> app_;

private:
    QString savedCwd_;
    std::unique_ptr<settings::ScopedSettingsReset> saved_;
};
