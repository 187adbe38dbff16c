/*
 * Fills the output pane's Output, Logs and Capture lists and writes them into day files in the
 * program folder. AddLogLine adds or extends a line, then decides whether that list must be
 * flushed; Flush writes lines through the output helpers and removes them from the list only after
 * the write succeeds. Each log keeps its own failure state in fileState_ and its own last flush
 * day, and the first successful Logs flush of a new day purges old files. Create must run first:
 * until then List returns null and every other method returns early.
 */
#include "app/output/OutputWnd.h"

#include "app/LightingApp.h"
#include "app/mainframe/MainFrame.h"
#include "common/db/Database.h"
#include "common/Settings.h"
#include "common/frame/CommandIds.h"
#include "common/output/DayFile.h"
#include "common/output/LogClock.h"
#include "common/output/XListBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>


using output::LogKind;

COutputWnd::COutputWnd(QWidget* parent)
    : CDockablePane(tr("Output"), IDC_OUTPUT_WND, QStringLiteral("outputWnd"), parent)
{
}

QString COutputWnd::TabLabel(int tab)
{
    switch (tab) {
    case 0:
        return tr("Output");
    case 1:
        return tr("Logs");
    case 2:
        return tr("Capture");
    default:
        return {};
    }
}

bool COutputWnd::Create()
{
    // A second call keeps the existing tabs and still reports success.
    if (tabs)
        return true;
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("outputTabs"));
    tabs->setTabPosition(QTabWidget::South);
    tabs->setDocumentMode(true);
    auto makeList = [this](const char* name) {
        auto* list = new CXListBox(tabs);
        list->setObjectName(QLatin1String(name));
        list->contextMenuId = g_chineseUi ? IDR_LOG_MENU_CN : IDR_LOG_MENU;
        return list;
    };
    outputList = makeList("outputList");
    eventList = makeList("eventList");
    captureList = makeList("captureList");
    tabs->addTab(outputList, TabLabel(0));
    tabs->addTab(eventList, TabLabel(1));
    tabs->addTab(captureList, TabLabel(2));
    captureList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWidget(tabs);

    // A decimal value of 0 hides the Capture tab; captureShown 0 then makes Flush skip Capture and
    // AddLogLine cap that list instead.
    const QString display = theApp.ReadSetting("CAPTUREDISPLAY", "0");
    if (settings::DecimalValue(display.toStdString()) == 0) {
        tabs->setTabVisible(2, false);
        captureShown = 0;
    } else {
        captureShown = 1;
    }

    // A provider error that comes again while its box is open, or soon after, is a Logs line.
    db::SetRepeatedErrorSink([](const QString& message, int repeats) {
        // Without a main frame the repeated error is dropped.
        if (CMainFrame* frame = g_mainFrame)
            frame->LogEvent(1, LOG_BLACK, LOG_YELLOW, COutputWnd::tr("%1 (repeated %2 times)").arg(message).arg(repeats), 0);
    });
    return true;
}

void COutputWnd::resizeEvent(QResizeEvent* event)
{
    CDockablePane::resizeEvent(event);
    // The horizontal extent is set again after every resize.
    for (CXListBox* list : {outputList, eventList, captureList})
        if (list)
            list->SetHorizontalExtent(2000);
}

void COutputWnd::UpdateFonts()
{
    if (!fontSource_)
        return;
    const QFont f = fontSource_->font();
    for (CXListBox* list : {outputList, eventList, captureList})
        if (list)
            list->SetFont(f);
}

CXListBox* COutputWnd::List(LogKind kind) const
{
    switch (kind) {
    case LogKind::Output:
        return outputList;
    case LogKind::Event:
        return eventList;
    case LogKind::Capture:
        return captureList;
    }
    return nullptr;
}

// The slots follow the order Logs, Output, Capture, not the order of LogKind; any other kind
// shares the Capture slot.
std::uint8_t& COutputWnd::LastFlushDay(LogKind kind)
{
    switch (kind) {
    case LogKind::Event:
        return lastFlushDay[0];
    case LogKind::Output:
        return lastFlushDay[1];
    case LogKind::Capture:
    default:
        return lastFlushDay[2];
    }
}

QString COutputWnd::LogFolder()
{
    // An empty basePath falls back to the current directory; the trailing slash lets a day-file
    // name be appended directly.
    QString folder = theApp.basePath.isEmpty() ? QDir::currentPath() : theApp.basePath;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void COutputWnd::AddLogLine(LogKind kind, int newLine, LogColour text, LogColour back, const QString& line,
                            const QDateTime& time)
{
    CXListBox* list = List(kind);
    if (!list)
        return;
    if (newLine) {
        const QString prefix = kind == LogKind::Capture ? output::CaptureLinePrefix(time) : output::EventLinePrefix(time);
        list->AddLine(text, back, prefix + line);
    } else {
        // An append to an empty list is dropped. Otherwise the last line is deleted and re-added,
        // so the whole joined line takes the new colours.
        const int n = list->GetCount();
        if (n > 0) {
            const QString last = list->GetLineText(n - 1);
            list->DeleteLine(n - 1);
            list->AddLine(text, back, last + line);
        }
    }

    // The day and line-count rule is checked only for Capture lines and for appends; a new Output
    // or Logs line is flushed only once the list passes MAX_LIST_LINES.
    const bool check = kind == LogKind::Capture || !newLine;
    if (check && output::ShouldFlush(list->GetCount(), LastFlushDay(kind), output::LogNow().date().day()))
        Flush(kind, 1);
    else if (kind != LogKind::Capture && list->GetCount() > MAX_LIST_LINES)
        Flush(kind, 1);
    // With a limit of 250, a hidden list holding 253 lines loses its 3 oldest.
    if (kind == LogKind::Capture && !captureShown && list->GetCount() > output::FLUSH_LINE_LIMIT)
        list->DeleteOldest(list->GetCount() - output::FLUSH_LINE_LIMIT);
    TrimWhileFailing(kind);
}

void COutputWnd::TrimWhileFailing(LogKind kind)
{
    CXListBox* list = List(kind);
    if (!list)
        return;
    // While the day file fails, the state gives how many of the oldest lines must go to keep
    // memory bounded.
    const int drop = FileState(kind).TrimWhileFailing(list->GetCount());
    if (drop > 0)
        list->DeleteOldest(drop);
}

void COutputWnd::FlushEventLog(int keepNewest)
{
    Flush(LogKind::Event, keepNewest);
}

void COutputWnd::FlushOutputLog(int keepNewest)
{
    Flush(LogKind::Output, keepNewest);
}

void COutputWnd::FlushCaptureLog(int keepNewest)
{
    Flush(LogKind::Capture, keepNewest);
}

void COutputWnd::Flush(LogKind kind, int keepNewest)
{
    CXListBox* list = List(kind);
    if (!list)
        return;
    if (kind == LogKind::Capture && !captureShown)
        return;
    const QDateTime now = output::LogNow();
    output::DayFileState& state = FileState(kind);
    // A failing file is tried again once a minute; Clear and the exit always try it.
    if (keepNewest && !state.MayTry(now))
        return;
    // The name comes from the kind and today's date, so the first flush after midnight starts a
    // new file.
    const QString path = LogFolder() + output::DayFileName(kind, now.date());
    const int count = output::LinesToWrite(list->GetCount(), keepNewest != 0);
    QStringList lines = list->GetLines(0, count);
    // The number of lines already given up is written first, so the file records the gap.
    if (state.GivenUp() > 0) {
        const QString prefix = kind == LogKind::Capture ? output::CaptureLinePrefix(now) : output::EventLinePrefix(now);
        lines.prepend(prefix + tr("%1 lines were given up while the log file could not be written").arg(state.GivenUp()));
    }
    QString reason;
    if (!output::AppendWhole(path, output::DayFileBytes(lines), &reason)) {
        // The lines stay on screen and go with a later flush.
        if (state.Failed(now)) {
            AddLogLine(LogKind::Output, 1, LOG_BLACK, LOG_YELLOW,
                       tr("Log file %1 cannot be written").arg(QDir::toNativeSeparators(path)) +
                           QStringLiteral(": ") + reason,
                       now);
        }
        return;
    }
    state.Succeeded();
    // Exactly the lines just written are removed; the newest ones stay on screen.
    if (keepNewest)
        list->DeleteOldest(count);
    else
        list->ResetContent();
    const int today = now.date().day();
    std::uint8_t& last = LastFlushDay(kind);
    // lastFlushDay starts at 0, so the first successful flush always counts as a new day; only the
    // Logs flush triggers the purge, at most once a day.
    if (today != last) {
        last = static_cast<std::uint8_t>(today);
        if (kind == LogKind::Event)
            PurgeOldLogs();
    }
}

void COutputWnd::PurgeOldLogs()
{
    // LOGDAYCLR defaults to 180 days.
    const int days = output::PurgeDays(theApp.ReadSetting("LOGDAYCLR", "180"));
    const QDir dir(LogFolder());
    QVector<output::LogFileEntry> entries;
    const QFileInfoList infos =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : infos)
        entries.push_back({fi.fileName(), fi.isDir(), fi.birthTime(), fi.lastModified()});
    for (const QString& name : output::SelectLogsToPurge(entries, output::LogNow(), days))
        QFile::remove(dir.filePath(name)); // a file in use stays until the next purge
}
