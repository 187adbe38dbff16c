#pragma once
// A program folder of its own for each window test: the settings file, the per-user store,
// a movable log clock and the main frame's shell of the program (without the application's
// worker threads, and with the frame's timers held off the wall clock: a test fires one
// through CMainFrame::OnTimer).
#include "app/LightingApp.h"
#include "common/AppSettings.h"
#include "app/mainframe/AppRegistry.h"
#include "app/mainframe/MainFrame.h"
#include "support/FakeMainFrameShell.h"
#include "common/output/LogClock.h"
#include "platform/MessageBox.h"
#include "platform/ProfileFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

class FrameEnv {
    // First made, last gone: the settings as they were before the folder.
    settings::ScopedSettingsReset savedSettings_;

public:
    explicit FrameEnv(const char* captureDisplay = nullptr, const char* logDayClr = nullptr)
    {
        theApp.basePath = dir.path() + QLatin1Char('/');
        g_softsetPath = theApp.basePath + QStringLiteral("softset.ini");
        SetSetting("CAPTUREDISPLAY", captureDisplay);
        SetSetting("LOGDAYCLR", logDayClr);
        appreg::SetRegistryFile(dir.path() + QStringLiteral("/user/Ovelta.ini"));
        frameShell.stopWorkerThreads = [] {};
        frameShell.timersOnWallClock = [] { return false; };
        theApp.restartPending = 0;
        SetNow(QDateTime(QDate(2014, 3, 5), QTime(9, 7, 41)));
        output::SetLogClock([this] {
            std::lock_guard<std::mutex> lock(clockMutex_);
            return now_;
        });
        platform::TakeShownMessageBoxes();
    }

    ~FrameEnv()
    {
        frame.reset();
        g_mainFrame = nullptr;
        output::SetLogClock({});
        appreg::SetRegistryFile({});
        theApp.restartPending = 0;
        platform::TakeShownMessageBoxes();
    }

    void SetSetting(const char* key, const char* value)
    {
        if (value)
            platform::WritePrivateProfileString("SOFTWARE", key, value, QFile::encodeName(g_softsetPath).toStdString());
    }

    void SetNow(const QDateTime& t)
    {
        std::lock_guard<std::mutex> lock(clockMutex_);
        now_ = t;
    }

    CMainFrame* MakeFrame()
    {
        frame = std::make_unique<CMainFrame>();
        if (!frame->LoadFrame())
            return nullptr;
        g_mainFrame = frame.get();
        frame->resize(1200, 800);
        frame->show();
        return frame.get();
    }

    QString FilePath(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }

    QByteArray ReadFile(const QString& name) const
    {
        QFile f(FilePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The lines of a day file (split at CR LF; the empty piece after the last break dropped).
    QList<QByteArray> FileLines(const QString& name) const
    {
        QByteArray all = ReadFile(name);
        QList<QByteArray> lines = all.split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (QByteArray& l : lines)
            if (l.endsWith('\r'))
                l.chop(1);
        return lines;
    }

    QTemporaryDir dir;
    // The program's shell is back when the folder goes (after the frame).
    testshell::FakeMainFrameShell frameShell;
    std::unique_ptr<CMainFrame> frame;

private:
    std::mutex clockMutex_;
    QDateTime now_;
};
