#pragma once
// A program folder of its own for each test: every value of the settings unit saved and put
// back afterwards, the three paths pointing into the folder, empty catalogue caches.
#include "common/AppSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

class SettingsFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        settings::ScopedSettingsReset::ClearCatalogues();
        g_basePath = dir_.path() + QLatin1Char('/');
        g_softsetPath = Path("softset.ini");
        g_deviceTypePath = Path("DeviceType.ini");
        g_resourceEventPath = Path("ResourceEvent-En.ini");
    }

    QString Path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }

    void Write(const QString& name, const std::string& bytes) const
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
    }

    // Loads a catalogue file into its cache as the start-up loader does.
    void LoadDeviceTypeCache()
    {
        settings::CatalogueCaches& caches = settings::Catalogues();
        ASSERT_TRUE(caches.deviceType.Load(QFile::encodeName(g_deviceTypePath).toStdString()));
        caches.deviceTypeLoaded = 1;
    }

    QTemporaryDir dir_;

private:
    // Made before SetUp changes anything, gone after the test.
    settings::ScopedSettingsReset saved_;
};
