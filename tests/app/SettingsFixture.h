#pragma once
// The settings unit's program folder (tests/common/SettingsFolder.h) with an application
// object, the message boxes taken and the current directory put back afterwards.
#include "common/SettingsFolder.h"

#include "app/LightingApp.h"
#include "platform/Language.h"
#include "platform/MessageBox.h"

#include <QDir>

#include <memory>

class SettingsFolderTest : public SettingsFolder {
protected:
    void SetUp() override
    {
        SettingsFolder::SetUp();
        savedCwd_ = QDir::currentPath();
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
        platform::SetChineseTranslator(savedChinese_ != 0);
        platform::TakeShownMessageBoxes();
    }

    std::unique_ptr<CLightingApp> app_;

private:
    QString savedCwd_;
    const int savedChinese_ = g_chineseUi;
};
