#pragma once
// CMainFrame: Ovelta's one top-level window. A multiple-document frame with the menu bar,
// the toolbar, the five-pane status bar and seven dockable panes around the client area in
// which the views live as maximised child frames. It carries the log API (the output pane's
// three logs) and routes the program's commands to their handlers.
//
// Commands: every menu entry, toolbar button and accelerator is a QAction named
// "command<id>" (CommandObjectName). A command runs the handler registered for its id
// (SetCommandHandler); an entry without a handler is greyed. Update handlers
// (SetUpdateHandler) decide enabled and checked state when a menu opens and before a
// toolbar button or accelerator acts.
#include "common/frame/CmdUI.h"
#include "common/output/LogPalette.h"
#include "link/DeviceLink.h"
#include "link/Link.h"

#include <QHash>
#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>

class CChildFrame;
class CClassView;
class CDaliControlWnd;
class CDaliGroupShow;
class CFileView;
class COutputWnd;
class CPropertiesWnd;
class CTimeControlView;
class QAction;
class QLabel;
class QTabBar;
class QMdiArea;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTimer;
class QToolBar;

QString CommandObjectName(int id);

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Creates bars, panes and timers (the window creation). False: a bar or pane failed.
    bool LoadFrame();

    // ---- bars and panes
    QMenuBar* frameMenuBar = nullptr;
    QToolBar* toolBar = nullptr;
    QStatusBar* frameStatusBar = nullptr;
    CFileView* fileView = nullptr;
    CClassView* classView = nullptr;
    CTimeControlView* timeControlView = nullptr;
    COutputWnd* outputWnd = nullptr;
    CPropertiesWnd* propertiesWnd = nullptr;
    CDaliControlWnd* daliControlWnd = nullptr;
    CDaliGroupShow* daliGroupShow = nullptr;
    QString correctionTime;
    QMdiArea* mdiArea = nullptr;

    // The frame's copies of the link options (LOGDISPLAYINPUTLOG, TIMECHECKDISPLAYOUTPUT,
    // TIMECHECKRESOURENABLE, RESOURSREPORTEVENTIME); the link loads them from the settings.
    int logInputEvents = 0;
    int logTimedReads = 0;
    int timedReadsEnabled = 0;
    std::uint8_t resourceReportMinutes = 1;

    // ---- the device link (link/): the frame's names for its operations and state
    int SendCommand(SendRequest request) { return Link().Send(request); }
    int OpenPort(int showMessages) { return ::OpenPort(showMessages); }
    void ClosePort() { ::ClosePort(); }
    int SetGateway(int bus, std::uint32_t port, const std::string& ip) { return Link().SetGateway(bus, port, ip); }
    int ResetGateway(int bus) { return Link().ResetGateway(bus); }
    void LoadCommOptions() { ::LoadCommOptions(); }
    int CheckAdapterMac() { return ::CheckAdapterMac(); }
    int MatchAdapterMac(const std::vector<platform::NetAdapter>& adapters) { return ::MatchAdapterMac(adapters); }
    void OnDatagramReceived(const ReceivedDatagram& datagram) { ::OnDatagramReceived(datagram); }
    void DispatchReply(const std::string& ip, int port, std::size_t length, const std::uint8_t* bytes)
    {
        ::DispatchReply(ip, port, length, bytes);
    }
    void OnReplyTimeout(int logged) { ::OnReplyTimeout(logged); }
    void OnRequestSent() { ::OnRequestSent(); }
    // The link's socket (IsOpen() only while it is bound).
    platform::UdpSocket& udpSocket = LinkSocket();
    // The timed-read pauses, counted down by the resource lists' timers.
    std::atomic<std::uint8_t>& outputReadPause = g_outputReadPause;
    std::atomic<std::uint8_t>& inputReadPause = g_inputReadPause;

    // ---- operations used by other parts
    // Pane, toolbar and menu bar captions in the current language.
    void UpdatePaneCaptions();
    // The tab bars of the tabbed pane groups (the ones the frame's docking made).
    QList<QTabBar*> PaneTabBars() const;
    // Post the close, then start the program again (no arguments, in the program folder).
    void RestartProgram();
    // A diagnostic text of reply handlers; nothing is done with it.
    void DebugTrace(const QString& text) { (void)text; }
    // A view's frame in the client area, shown maximised and activated.
    CChildFrame* CreateChildFrame(QWidget* view, const QString& title);

    // Status bar panes 0..4. Callable from any thread.
    void SetPaneText(int pane, const QString& text);
    QString GetPaneText(int pane) const;
    // An invalid colour gives the normal text colour.
    void SetPaneTextColour(int pane, const QColor& colour);
    QLabel* StatusPane(int pane) const;

    // ---- log API, callable from any thread (each call waits until the UI thread did it)
    // Output list; then the Output tab to the front.
    void LogOutput(int newLine, LogColour text, LogColour back, const QString& line);
    // Output list without a tab switch (the sender thread's request lines, reply handlers).
    void AddOutputLine(int newLine, LogColour text, LogColour back, const QString& line);
    // Logs list; then the Logs tab, to the front when show is non-zero.
    void LogEvent(int newLine, LogColour text, LogColour back, const QString& line, int show);
    // Capture list, a time-stamped line black on white; no tab switch.
    void LogCapture(const QString& line);
    // A log tab to the front: tab 0 Output, 1 Logs, 2 Capture; only when bringToFront is non-zero.
    void OnShowLogTab(int tab, int bringToFront);
    // The active log tab's list written to its day file, then emptied.
    void OnFlushLogTab();

    // ---- command routing (UI thread)
    using CommandHandler = std::function<void()>;
    using UpdateHandler = std::function<void(CCmdUI&)>;
    void SetCommandHandler(int id, CommandHandler handler);
    void SetUpdateHandler(int id, UpdateHandler handler);
    // A command was chosen (menu, toolbar or a control): runs its handler; false when it has none.
    bool OnCommand(int id);
    // The command's state as its update handler gives it (applied to its action).
    CCmdUI UpdateCommandUi(int id);
    QAction* CommandAction(int id) const;
    // Which menu the menu bar shows: IDR_MAINFRAME (no view) or the document menu.
    int CurrentMenuResource() const { return currentMenu_; }

    // ---- message handlers of this window
    void OnApplicationLook(int id);
    void OnUpdateApplicationLook(CCmdUI& ui);
    void OnWindowManager();
    void OnViewCustomize() {}
    void OnSettingChange();
    void OnPowerBroadcast();
    // The main window is asked to close. False: the user kept the program running.
    bool OnClose();
    void OnDestroy();
    void OnTimer(int id);
    void SetDockingWindowIcons(bool hiColourIcons);

    // Timers of the frame by number (each time one fires, OnTimer gets its id).
    void SetTimer(int id, int ms);
    void KillTimer(int id);
    bool IsTimerActive(int id) const;

    QMenu* createPopupMenu() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OnCreate();
    bool CreateDockingWindows();
    // Widens the left dock area so that the tabbed trees' captions show whole.
    void FitPaneTabs();
    void CreateCommandActions();
    void BuildMenus();
    void ShowMenu(int resource);
    void UpdateMenuForViews();
    void UpdateMenuCommands(QMenu* menu);
    void TriggerCommand(int id);
    QAction* AddCommand(int id, const QString& text, const QString& toolTip = {});

    std::map<int, QAction*> actions_;
    QHash<int, CommandHandler> handlers_;
    QHash<int, UpdateHandler> updateHandlers_;
    QList<QMenu*> frameMenus_;    // IDR_MAINFRAME
    QList<QMenu*> documentMenus_; // IDR_LIGHTING_MENU / _CN
    int currentMenu_ = 0;
    QLabel* panes_[5] = {};
    std::map<int, QTimer*> timers_;
    bool created_ = false;
    bool destroyed_ = false;
};
