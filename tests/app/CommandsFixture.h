#pragma once
// The main window as the start-up makes it, with its views, the device tree and the link's
// sender, the application's commands registered, in a program folder of its own; the call
// sites of later parts at their defaults.
#include "MainFrameFixture.h"

#include "app/commands/DocTemplate.h"
#include "app/mainframe/ChildFrame.h"
#include "common/frame/CommandIds.h"
#include "app/output/OutputWnd.h"
#include "common/output/XListBox.h"
#include "platform/Language.h"
#include "support/FakeProgramParts.h"
#include "timecontrol/TimeControl.h"

#include <QMdiArea>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env_ = std::make_unique<FrameEnv>();
        parts.startSenderThread = [] {};  // no link threads in these tests
        ResetViewFactories();
        theApp.userRights = 0;
        theApp.userName = QStringLiteral("admin");
        theApp.activeViewKind = 5;
        theApp.newDocumentCount = 0;
        g_deviceViewShown = 0;
        g_calendarSaveCountdown = 0;  // a save an earlier calendar scheduled is not this one's
        platform::TakeShownMessageBoxes();
    }

    void TearDown() override
    {
        delete g_mainFrame;  // its views and frames go with it
        ReleaseDocTemplates();
        ResetViewFactories();
        theApp.userRights = 255;
        theApp.userName.clear();
        theApp.activeViewKind = 5;
        g_deviceViewShown = 0;
        platform::SetChineseTranslator(savedChinese_ != 0);
        platform::TakeShownMessageBoxes();
        env_.reset();
    }

    void SetLanguage(int chinese)
    {
        g_chineseUi = chinese;
        platform::SetChineseTranslator(chinese != 0);
    }

    // The device list's template, then the main window with its first view and the other templates.
    CMainFrame* MakeMainWindow()
    {
        theApp.deviceListTemplate =
            AddDocTemplate(g_chineseUi ? IDR_LIGHTING_MENU_CN : IDR_LIGHTING_MENU, ViewKind::DeviceList);
        EXPECT_TRUE(theApp.CreateMainWindow());
        return g_mainFrame;
    }

    // The main window as above, then the views, the device tree and the link's sender.
    CMainFrame* StartMainWindow()
    {
        if (!MakeMainWindow())
            return nullptr;
        theApp.BuildViewsAndStartLink();
        return g_mainFrame;
    }

    // A modal dialog of a command, counted instead of shown.
    int* CountDialog(int command)
    {
        auto count = std::make_shared<int>(0);
        counts_.push_back(count);
        parts.dialogs[command] = [count] { ++*count; };
        return count.get();
    }

    static QStringList LogsLines()
    {
        QStringList lines;
        CXListBox* list = g_mainFrame ? g_mainFrame->outputWnd->eventList : nullptr;
        for (int i = 0; list && i < list->GetCount(); ++i)
            lines << list->GetLineText(i);
        return lines;
    }

    static CChildFrame* ActiveFrame()
    {
        return g_mainFrame ? qobject_cast<CChildFrame*>(g_mainFrame->mdiArea->activeSubWindow()) : nullptr;
    }

    std::unique_ptr<FrameEnv> env_;
    // The program's parts are back when the test goes.
    testshell::FakeProgramParts parts;

private:
    // The language (with every other setting) comes back when the test goes.
    settings::ScopedSettingsReset savedSettings_;
    const int savedChinese_ = g_chineseUi;
    std::vector<std::shared_ptr<int>> counts_;
};
