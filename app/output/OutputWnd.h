#pragma once
// COutputWnd: the output pane at the bottom of the main window, with the Output, Logs and
// Capture lists in three tabs, and the day files the lists are flushed into.
//
// The log API that fills it belongs to the main frame (CMainFrame::LogOutput, LogEvent,
// AddOutputLine, LogCapture); the operations here run on the user-interface thread.
#include "common/frame/DockablePane.h"
#include "common/output/DayFile.h"
#include "common/output/LogPalette.h"
#include "common/output/LogRules.h"

#include <QDateTime>
#include <QPointer>

#include <cstdint>

class CXListBox;
class QTabWidget;

class COutputWnd : public CDockablePane {
    Q_OBJECT
public:
    explicit COutputWnd(QWidget* parent = nullptr);

    // Builds the tabs and the three lists; hides the Capture tab unless CAPTUREDISPLAY is set.
    bool Create() override;

    QTabWidget* tabs = nullptr;
    CXListBox* outputList = nullptr;
    CXListBox* eventList = nullptr;
    CXListBox* captureList = nullptr;
    int captureShown = 0;
    // Day of the month of each log's last flush, in the order Logs, Output, Capture (0: never).
    std::uint8_t lastFlushDay[3] = {0, 0, 0};

    // Write the list to today's day file: with keepNewest all but its newest 10 lines (its
    // newest line when it holds 10 or fewer), else everything, emptying the list. A day
    // file that cannot be written leaves the list as it is; the flushes that keep the
    // newest lines then try it again only once a minute, and the Output log tells once.
    void FlushEventLog(int keepNewest);
    void FlushOutputLog(int keepNewest);
    void FlushCaptureLog(int keepNewest);
    // Deletes the "*.log" files of the program folder older than LOGDAYCLR days.
    void PurgeOldLogs();
    // The lists take the font of the font source (the project tree).
    void UpdateFonts();
    void SetFontSource(QWidget* source) { fontSource_ = source; }

    // "Output", "Logs", "Capture" in the current language.
    static QString TabLabel(int tab);

    // A new line (newLine non-zero, stamped with time) or an append to the last line of
    // one log, then that log's flush check.
    void AddLogLine(output::LogKind kind, int newLine, LogColour text, LogColour back, const QString& line,
                    const QDateTime& time);

    CXListBox* List(output::LogKind kind) const;
    // The program folder, where the day files are.
    static QString LogFolder();

    // Lines a shown list may hold before it is flushed whatever the rules above say,
    // so that memory stays bounded (while its day file fails, the older lines are given
    // up); a hidden Capture list keeps its newest 250 lines.
    static constexpr int MAX_LIST_LINES = output::MAX_LINES_WHILE_FAILING;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Flush(output::LogKind kind, int keepNewest);
    std::uint8_t& LastFlushDay(output::LogKind kind);
    output::DayFileState& FileState(output::LogKind kind) { return fileState_[static_cast<int>(kind)]; }
    // While its day file fails, a list keeps only its newest lines.
    void TrimWhileFailing(output::LogKind kind);

    output::DayFileState fileState_[3];

    QPointer<QWidget> fontSource_;
};
