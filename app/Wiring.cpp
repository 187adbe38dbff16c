/*
 * Connects the lower layers to the running application by implementing their shell interfaces on
 * the main frame, the application object and the project database, and by registering the
 * properties pane's page kinds. WireProgram installs the shared-layer hooks, the device link and
 * one instance of each shell, then registers every page kind; RegisterDeviceResourcePages repeats
 * only the registrations. Most shell methods read g_mainFrame at call time and do nothing, or
 * return null or a fallback, while it is null. The link's log calls go instead to g_linkFrame, set
 * by AttachLinkToFrame and cleared by DetachLinkFromFrame, and run on the user-interface thread
 * through WithFrame.
 */
#include "app/Wiring.h"

#include "app/LightingApp.h"
#include "app/mainframe/MainFrame.h"
#include "app/users/SerialNumberPassword.h"
#include "common/Login.h"
#include "common/frame/MainFrameShell.h"
#include "common/frame/MainWindow.h"
#include "common/controls/PropertySheet.h"
#include "common/controls/ViewTree.h"
#include "common/db/ProjectDatabase.h"
#include "common/frame/CommandIds.h"
#include "common/frame/CommandRouting.h"
#include "common/output/LogPalette.h"
#include "devices/ClassView.h"
#include "devices/DeviceModelAccess.h"
#include "devices/DeviceShell.h"
#include "devices/slavescan/ScanSlave.h"
#include "app/users/SerialNumberPassword.h"
#include "link/DeviceLink.h"
#include "link/Link.h"
#include "link/LinkShell.h"
#include "link/Purposes.h"
#include "link/model/DeviceModel.h"
#include "link/timers/LinkTimers.h"
#include "link/upgrade/DeviceUpdataDlg.h"
#include "platform/Dispatcher.h"
#include "dali/DaliControlWnd.h"
#include "dali/SceneControl.h"
#include "dali/DaliGroupShow.h"
#include "dali/DaliPropertyScene.h"
#include "dali/DaliSensor.h"
#include "dali/DaliShell.h"
#include "dali/DaliKeyPage.h"
#include "dali/DaliPirPage.h"
#include "dali/AddGroupDlg.h"
#include "devices/DriverListView.h"
#include "dali/SlaveSliderPanel.h"
#include "project/ResourceListLogic.h"
#include "dali/ColourDialogs.h"
#include "dali/SettingComVariable.h"
#include "link/Purposes.h"
#include <QPointer>
#include "dali/ProperSlaveDt8Ver.h"
#include "dali/SlaveVerDT8Sence.h"
#include "project/EditSenceName.h"
#include "project/FromViewList.h"
#include "project/PorjectView.h"
#include "common/controls/XListctrl.h"
#include "project/FileView.h"
#include "project/LinkView.h"
#include "project/ListLinkDlg.h"
#include "project/FromViewList.h"
#include "project/PorjectView.h"
#include "project/ProjectShell.h"
#include "project/PropertiesWnd.h"
#include "project/ResourcePages.h"
#include "devices/modbus/ModbusPages.h"
#include "devices/wifi/WifiSetting.h"
#include "project/ResourceEdit.h"
#include "app/commands/ContextMenus.h"
#include "timecontrol/AddTime.h"
#include "timecontrol/TimeControl.h"
#include "timecontrol/TimeControlView.h"
#include "timecontrol/TimeDownload.h"
#include "timecontrol/TimeShell.h"
#include "timecontrol/TimeListTab.h"

#include <QColor>
#include <QProcess>
#include <QSignalBlocker>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>

#include <mutex>

namespace {

// ---------------------------------------------------------------- the link

CMainFrame* g_linkFrame = nullptr;  // read and written on the user-interface thread only

// Runs fn with the attached frame on the user-interface thread, waiting for it.
void WithFrame(const std::function<void(CMainFrame&)>& fn)
{
    // fn is captured by reference, which holds only because Invoke waits for the call. g_linkFrame
    // is read inside, on the user-interface thread, so a frame detached before the call runs drops
    // the message.
    platform::Invoke([&fn] {
        if (g_linkFrame)
            fn(*g_linkFrame);
    });
}

// The link library's reach into the main frame (its logs, status bar, timers and link
// options), the port dialog, the project database and the device tree. The logs, the status
// bar and the options are reached on the user-interface thread, so they may be asked from any
// thread; the other calls come on the user-interface thread.
class ProgramLinkShell final : public LinkShell {
public:
    // The log calls pass their colour codes on as plain ints; nothing is logged while no frame is
    // attached.
    void LogOutput(int newLine, int text, int back, const QString& line) override
    {
        WithFrame([&](CMainFrame& f) { f.LogOutput(newLine, text, back, line); });
    }
    void AddOutputLine(int newLine, int text, int back, const QString& line) override
    {
        WithFrame([&](CMainFrame& f) { f.AddOutputLine(newLine, text, back, line); });
    }
    void LogEvent(int newLine, int text, int back, const QString& line, int show) override
    {
        WithFrame([&](CMainFrame& f) { f.LogEvent(newLine, text, back, line, show); });
    }
    // Logged like ProgramDeviceShell::LogEvent: a new line, black on white, with show set to 1.
    void LogDialogEvent(const QString& line) override { LogEvent(1, LOG_BLACK, LOG_WHITE, line, 1); }
    void LogCapture(const QString& line) override
    {
        WithFrame([&](CMainFrame& f) { f.LogCapture(line); });
    }
    // Unlike the log calls, this goes to g_mainFrame directly rather than through WithFrame. It
    // passes a default-constructed QColor as the pane colour.
    void SetPaneText(int pane, const QString& text) override
    {
        if (!g_mainFrame)
            return;
        g_mainFrame->SetPaneText(pane, text);
        g_mainFrame->SetPaneTextColour(pane, QColor());
    }
    void ShowPortClosed() override
    {
        // Pane 2 gets the closed-port text in red on the attached frame.
        WithFrame([](CMainFrame& f) {
            f.SetPaneText(2, QStringLiteral("Port close"));  // the same text in both languages
            f.SetPaneTextColour(2, QColor(255, 0, 0));
        });
    }
    // The frame shows no exchanged fields: nothing to refresh.
    void RefreshDataExchange() override {}
    void CommOptionsLoaded(const CommOptions& o) override
    {
        // The four options are copied into the frame's fields. LogInputEvents,
        // ResourceReportMinutes and the project shell's TimedReadsEnabled and LogTimedReads read
        // them back from there.
        WithFrame([&](CMainFrame& f) {
            f.logInputEvents = o.logInputEvents;
            f.logTimedReads = o.logTimedReads;
            f.timedReadsEnabled = o.timedReadsEnabled;
            f.resourceReportMinutes = o.resourceReportMinutes;
        });
    }
    // Without a main frame these read as off and as 0 minutes.
    bool LogInputEvents() override { return g_mainFrame && g_mainFrame->logInputEvents != 0; }
    int ResourceReportMinutes() override { return g_mainFrame ? int(g_mainFrame->resourceReportMinutes) : 0; }
    void SetCorrectionTime(const QString& text) override
    {
        if (g_mainFrame)
            g_mainFrame->correctionTime = text;
    }
    // Timer ids go to the main frame's timers; the frame shell's OnTimer hands ids back to
    // OnLinkTimer.
    void SetTimer(int id, int ms) override
    {
        if (g_mainFrame)
            g_mainFrame->SetTimer(id, ms);
    }
    void KillTimer(int id) override
    {
        if (g_mainFrame)
            g_mainFrame->KillTimer(id);
    }
    // The frame's Port command (once the application registered its commands).
    void RunPortDialog() override
    {
        if (g_mainFrame)
            g_mainFrame->OnCommand(ID_SETTING_PORT);
    }
    void StoreVersion(const QString& ctrId, const QString& versionText) override
    {
        // The parameters bind in the order of the question marks: the version text to CtrlVersion,
        // then the controller id to CtrId.
        theApp.ExecuteSql(QStringLiteral("update MachineTab set CtrlVersion=? where CtrId=?"),
                          {db::Value(versionText), db::Value(ctrId)});
    }
    QString ResourceName(std::uint8_t bus, std::uint8_t master, std::uint8_t slave, std::uint8_t resource) override
    {
        return theApp.GetResourceName(bus, master, slave, resource);
    }
    // The upgrade dialog's bus tree starts at the device tree's root text.
    QString DeviceTreeRootText() override
    {
        QString text;
        // The tree is read on the user-interface thread and waited for. With no frame, no tree or
        // an empty root text, the translated "Devices" is used.
        platform::Invoke([&] {
            if (g_mainFrame && g_mainFrame->classView && !g_mainFrame->classView->rootText.isEmpty())
                text = g_mainFrame->classView->rootText;
        });
        return text.isEmpty() ? CDeviceUpdataDlg::tr("Devices") : text;
    }
};

// The main frame's device tree pane, or null.
CClassView* Tree() { return g_mainFrame ? g_mainFrame->classView : nullptr; }

// ---------------------------------------------------------------- device tree and list

// The device windows' reach into the main frame's device tree pane, its resource pane, its
// command table and logs, the rights rule and the password dialogs.
class ProgramDeviceShell final : public DeviceShell {
public:
    CClassView* DeviceTree() override { return g_mainFrame ? g_mainFrame->classView : nullptr; }
    void ShowResourcePane() override
    {
        if (g_mainFrame && g_mainFrame->propertiesWnd)
            g_mainFrame->propertiesWnd->ShowPane(true, false, true);
    }
    void SetFrameCommandHandler(QWidget* parent, int id, std::function<void()> handler) override
    {
        // The handler is installed only when parent is a CMainFrame; for any other widget
        // qobject_cast gives null and the handler is dropped.
        if (auto* frame = qobject_cast<CMainFrame*>(parent))
            frame->SetCommandHandler(id, std::move(handler));
    }
    void LogOutput(int newLine, int text, int back, const QString& line) override
    {
        // The int colour codes are cast to LogColour, so callers must pass values of that enum.
        if (g_mainFrame)
            g_mainFrame->LogOutput(newLine, static_cast<LogColour>(text), static_cast<LogColour>(back), line);
    }
    void LogEvent(const QString& line) override
    {
        if (g_mainFrame)
            g_mainFrame->LogEvent(1, LOG_BLACK, LOG_WHITE, line, 1);
    }
    void DebugTrace(const QString& text) override
    {
        if (g_mainFrame)
            g_mainFrame->DebugTrace(text);
    }
    bool CheckAdministrator() override { return rights::CheckAdministrator(); }
    bool AskOwnPassword() override
    {
        // The request goes through the shared g_passwordRequest: it is set with an empty text and
        // the own-password purpose before the dialog runs. The check passes only when its text
        // afterwards equals PASSWORD_OK.
        g_passwordRequest = DialogRequest{QString(), PASSWORD_PURPOSE_OWN};
        CSerialNumberPassword dialog(MainWindow());
        dialog.exec();
        return g_passwordRequest.text == QLatin1String(PASSWORD_OK);
    }
    bool ConfirmAccessCode() override
    {
        // The same exchange as AskOwnPassword with purpose 320. Here the text is cleared after the
        // check, so a later request does not start with this one's OK text.
        g_passwordRequest = {QString(), 320};
        CSerialNumberPassword dialog(g_mainFrame);
        dialog.exec();
        const bool ok = g_passwordRequest.text == QLatin1String(PASSWORD_OK);
        g_passwordRequest.text.clear();
        return ok;
    }
};

// ---------------------------------------------------------------- properties pane

namespace {
// The pane's target and anchor row, as the devices' pages take them.
ResourcePageTarget PageTarget(CPropertiesWnd& pane)
{
    // Copies bus, master, address and resource from the pane's sheet target, and takes the text of
    // anchor column 0 as the id text.
    ResourcePageTarget t;
    t.bus = pane.sheetTarget.bus;
    t.master = pane.sheetTarget.master;
    t.address = pane.sheetTarget.address;
    t.resource = pane.sheetTarget.resource;
    t.idText = pane.AnchorText(0);
    return t;
}
template <typename Page>
Page* As(CPropertyPage* page)
{
    // Null when page is null or is not of class Page or a subclass; the hook wrappers below rely
    // on this to skip pages of another kind.
    return qobject_cast<Page*>(page);
}

// A page kind whose reply, time-out and closing each call one member of Page on an open page
// of that class (nullptr: the kind has none).
template <typename Page, typename Reply, typename Timeout = std::nullptr_t, typename Closing = std::nullptr_t>
ResourcePageKind PageKind(std::function<CPropertyPage*(CPropertiesWnd&)> make, Reply reply,
                          Timeout timeout = nullptr, Closing closing = nullptr)
{
    // Reply, Timeout and Closing are pointers to members of Page. A hook left out defaults to
    // nullptr, and its type std::nullptr_t makes the if constexpr below leave that slot unset. For
    // PageKind<CWifiSetting>(make, &CWifiSetting::OnDeviceReply), only make and reply are filled;
    // an explicit nullptr, as for the key page's time-out, does the same.
    ResourcePageKind k;
    k.make = std::move(make);
    // Each wrapper copies its member pointer and calls it only when the page handed in is of class
    // Page, so a hook called with another kind's page does nothing.
    k.reply = [reply](CPropertyPage* p, ReplyRecord* r) {
        if (auto* page = As<Page>(p))
            (page->*reply)(r);
    };
    if constexpr (!std::is_null_pointer_v<Timeout>)
        k.timeout = [timeout](CPropertyPage* p) {
            if (auto* page = As<Page>(p))
                (page->*timeout)();
        };
    if constexpr (!std::is_null_pointer_v<Closing>)
        k.closing = [closing](CPropertyPage* p) {
            if (auto* page = As<Page>(p))
                (page->*closing)();
        };
    return k;
}
} // namespace

void RegisterDevicePagesInRegistry()
{
    // Three kinds: the Wi-Fi page has a reply hook only, the Modbus master code page has all three
    // hooks, and the baud rate page has no closing hook. Each make builds a new page on the pane's
    // current target.
    RegisterResourcePage(589, PageKind<CWifiSetting>(
                                  [](CPropertiesWnd& pane) -> CPropertyPage* { return new CWifiSetting(PageTarget(pane)); },
                                  &CWifiSetting::OnDeviceReply));
    RegisterResourcePage(591, PageKind<CModbusMasterCode>(
                                  [](CPropertiesWnd& pane) -> CPropertyPage* {
                                      return new CModbusMasterCode(PageTarget(pane));
                                  },
                                  &CModbusMasterCode::OnDeviceReply, &CModbusMasterCode::OnDeviceTimeout,
                                  &CModbusMasterCode::StopSendThread));
    RegisterResourcePage(592, PageKind<CModbusBaudrate>(
                                  [](CPropertiesWnd& pane) -> CPropertyPage* {
                                      return new CModbusBaudrate(PageTarget(pane));
                                  },
                                  &CModbusBaudrate::OnDeviceReply, &CModbusBaudrate::OnDeviceTimeout));
}

// The key (495) and presence detector (590) pages, on the pane's target, anchor row and the
// device tree's selection; the detector's sheet also holds the scene page (415).
dali::InputPageTarget InputPageTargetOf(CPropertiesWnd& pane)
{
    dali::InputPageTarget t;
    t.bus = pane.sheetTarget.bus;
    t.master = pane.sheetTarget.master;
    t.address = pane.sheetTarget.address;
    t.resource = pane.sheetTarget.resource;
    t.idText = pane.AnchorText(0);
    QPointer<CPropertiesWnd> self(&pane);
    // The scene page is looked up when the lambda is called, not when it is made, so it sees
    // whichever page the pane has open then. The QPointer makes it return null once the pane is
    // gone.
    t.scenePage = [self]() -> CPropertyPage* { return self ? self->openPages.scenes415 : nullptr; };
    return t;
}

void RegisterDaliInputPages()
{
    // Neither input page has a time-out hook (explicit nullptr); their closing hooks call
    // StopWorker and StopThreads.
    RegisterResourcePage(PURPOSE_DALI_KEY, PageKind<CDALIKey>(
                                               [](CPropertiesWnd& pane) -> CPropertyPage* {
                                                   return new CDALIKey(InputPageTargetOf(pane));
                                               },
                                               &CDALIKey::OnDeviceReply, nullptr, &CDALIKey::StopWorker));
    RegisterResourcePage(PURPOSE_DALI_PIR, PageKind<CDaliPir>(
                                               [](CPropertiesWnd& pane) -> CPropertyPage* {
                                                   return new CDaliPir(InputPageTargetOf(pane));
                                               },
                                               &CDaliPir::OnDeviceReply, nullptr, &CDaliPir::StopThreads));
}

// The two DALI variable pages take the pane's resource, the device tree's level, the anchor
// row's ResId and, for the Chinese tab captions, the sheet's group page.
void RegisterDaliPagesInRegistry()
{
    // source builds each gear page's context from the pane at the moment that page is made.
    auto source = [](CPropertiesWnd& pane) {
        dali::GearPageSource s;
        s.context.bus = pane.sheetTarget.bus;
        s.context.master = pane.sheetTarget.master;
        s.context.gear = pane.sheetTarget.address;
        s.context.group = pane.sheetTarget.groupNumber;
        s.context.resource = pane.sheetTarget.resource;
        // toStdString gives the UTF-8 form of the path.
        s.context.ctrId = pane.devicePath.toStdString();
        // The level comes from the main frame's device tree selection; without that tree, the
        // installed project shell's device selection supplies it.
        if (CClassView* tree = Tree())
            s.context.level = tree->selection.level;
        else
            s.context.level = ProjectShell().DeviceSelection().target.level;
        s.idText = pane.AnchorText(0);
        QPointer<CPropertiesWnd> p(&pane);
        s.groupPage = [p]() -> CPropertyPage* { return p ? p->openPages.group342 : nullptr; };
        return s;
    };
    // The hooks cast the page to dali::CGearListPage, so both pages registered through kind are
    // reached through that class's members.
    auto kind = [](std::function<CPropertyPage*(CPropertiesWnd&)> make) {
        return PageKind<dali::CGearListPage>(std::move(make), &dali::CGearListPage::OnDeviceReply,
                                             &dali::CGearListPage::OnDeviceTimeout, &dali::CGearListPage::OnClosing);
    };
    RegisterResourcePage(PURPOSE_SLAVE_DT8_SCENE,
                         kind([source](CPropertiesWnd& pane) -> CPropertyPage* { return new CSlaveVerDT8Sence(source(pane)); }));
    RegisterResourcePage(PURPOSE_DT8_PAGE,
                         kind([source](CPropertiesWnd& pane) -> CPropertyPage* { return new ProperSlaveDt8Ver(source(pane)); }));
}

// The sensor page (497) and the sensor's and the presence detector's scene levels page (415).
void RegisterSensorAndScenePages()
{
    // The sensor page takes the same input target as the key and detector pages, including the
    // deferred scene page lookup.
    RegisterResourcePage(PURPOSE_DALI_SENSOR, PageKind<CDALI_Sensor>(
                                                  [](CPropertiesWnd& pane) -> CPropertyPage* {
                                                      return new CDALI_Sensor(InputPageTargetOf(pane));
                                                  },
                                                  &CDALI_Sensor::OnDeviceReply, nullptr, &CDALI_Sensor::Closing));
    RegisterResourcePage(PURPOSE_DALI_SCENES, PageKind<CDaliPropertyScene>(
                                                  [](CPropertiesWnd& pane) -> CPropertyPage* {
                                                      // The scene page's target is filled with bus,
                                                      // master, gear, group and id text; the pane's
                                                      // resource is not set on it.
                                                      ScenePageTarget t;
                                                      t.bus = pane.sheetTarget.bus;
                                                      t.master = pane.sheetTarget.master;
                                                      t.gear = pane.sheetTarget.address;
                                                      t.group = pane.sheetTarget.groupNumber;
                                                      t.idText = pane.AnchorText(0);
                                                      return new CDaliPropertyScene(t);
                                                  },
                                                  &CDaliPropertyScene::OnDeviceReply));
}

// ---------------------------------------------------------------- project windows

// The output list of the project view, looked up anew on every call.
CFromViewList* OutputList()
{
    // Null while no project view is open; the view's inner list may still be null, which
    // OutputListExists checks.
    return theApp.projectView ? theApp.projectView->outputList : nullptr;
}

// The project windows' reach into the main frame's panes and options, the device tree, the
// shell's menus, the DALI panes and the dialogs of other folders.
class ProgramProjectShell final : public ProjectShell {
public:
    // Each pane accessor returns null while no main frame exists.
    CFileView* ProjectTree() override { return g_mainFrame ? g_mainFrame->fileView : nullptr; }
    CPropertiesWnd* PropertiesPane() override { return g_mainFrame ? g_mainFrame->propertiesWnd : nullptr; }
    CViewTree* TimeTree() override
    {
        // The time tree needs both the frame and its time control view.
        return g_mainFrame && g_mainFrame->timeControlView ? g_mainFrame->timeControlView->tree : nullptr;
    }
    SelectedDevice DeviceSelection() override
    {
        SelectedDevice d;
        // Without a device tree, a default-constructed selection is returned.
        if (CClassView* tree = Tree()) {
            d.target = tree->selection;
            d.path = tree->selectedPath;
            d.rootText = tree->rootText;
        }
        return d;
    }
    int DeviceTreeItemCount() override
    {
        CClassView* tree = Tree();
        if (!tree || !tree->tree)
            return 0;
        int count = 0;
        // The iterator visits top-level items and all their descendants, so every node at every
        // depth is counted.
        for (QTreeWidgetItemIterator it(tree->tree); *it; ++it)
            ++count;
        return count;
    }
    QString DeviceTreeRootText() override
    {
        CClassView* tree = Tree();
        return tree && !tree->rootText.isEmpty() ? tree->rootText : CClassView::tr("Devices");
    }
    QVector<QIcon> DeviceTreeImages() override { return CClassView::Images(); }
    QMenu* LoadPopupMenu(int resource, QWidget* parent) override { return ::LoadPopupMenu(resource, parent); }
    bool HiColourIcons() override { return theApp.hiColourIcons != 0; }
    bool TimedReadsEnabled() override
    {
        // With a main frame, the frame's copy of the option, kept in step by CommOptionsLoaded,
        // answers; without one, the link's current options do.
        return (g_mainFrame ? g_mainFrame->timedReadsEnabled : CurrentCommOptions().timedReadsEnabled) != 0;
    }
    bool LogTimedReads() override
    {
        return (g_mainFrame ? g_mainFrame->logTimedReads : CurrentCommOptions().logTimedReads) != 0;
    }
    void DebugTrace(const QString& text) override
    {
        if (g_mainFrame)
            g_mainFrame->DebugTrace(text);
    }
    // Each of the four group calls below checks this and does nothing without the pane.
    bool GroupPaneExists() override { return g_mainFrame && g_mainFrame->daliGroupShow; }
    void ShowGroupPane() override
    {
        if (GroupPaneExists())
            g_mainFrame->daliGroupShow->ShowPane(true, false, true);
    }
    void ShowGroup(std::uint8_t bus, std::uint8_t master, std::uint8_t group, std::uint8_t resource) override
    {
        if (GroupPaneExists())
            g_mainFrame->daliGroupShow->ShowGroup(bus, master, group, resource);
    }
    void SetGroupTitle(const QString& title) override
    {
        if (GroupPaneExists())
            g_mainFrame->daliGroupShow->SetTitle(title);
    }
    void StartGroupRefresh() override
    {
        if (GroupPaneExists())
            g_mainFrame->daliGroupShow->StartRefreshTimer();
    }
    void LoadSceneNames() override
    {
        if (CDaliOutCtrl* pane = OutputControl())
            pane->LoadSceneNames();
    }
    void ShowControlPane() override
    {
        if (g_mainFrame && g_mainFrame->daliControlWnd)
            g_mainFrame->daliControlWnd->ShowPane(true, false, true);
    }
    void StopControlThread() override
    {
        if (CDaliOutCtrl* pane = OutputControl())
            pane->StopControlThread();
    }
    CSlaveSliderCon* CreateOutputPanel(const ResourceRowTarget& t) override
    {
        // Builds a new DALI slider panel on the row's bus, master, slave, resource and level,
        // returned as its base class.
        return new CDaliSlaveSliderCon(OutputPanelTarget{t.bus, t.master, t.slave, t.resource, t.level});
    }
    QString RunScenePicker(const QString& title, int purpose) override
    {
        return ::RunScenePicker(title, purpose, g_mainFrame);
    }
    bool RunLinkTemperature(LinkColourBlock& block) override;
    bool RunLinkRgbw(LinkColourBlock& block, std::uint32_t initialColour) override;
    // Runs the sheet modally and returns exec's result.
    int RunSheet(CPropertySheet& sheet) override { return sheet.exec(); }
    void RunResourceEdit(QWidget* parent, const QString& text, int purpose) override
    {
        RunResourceEditDialog(parent, text, purpose);
    }

private:
    static CDaliOutCtrl* OutputControl()
    {
        // Null unless the frame, its DALI control window and that window's output control all
        // exist; LoadSceneNames and StopControlThread are skipped then.
        return g_mainFrame && g_mainFrame->daliControlWnd ? g_mainFrame->daliControlWnd->outCtrl : nullptr;
    }
};

// ---------------------------------------------------------------- DALI panes

// The DALI windows' reach into the project view's output list and its panels, the project
// tree, the device tree's selection, the properties pane's device, the scene names dialog,
// the rights, the Output log and the device list.
class ProgramDaliShell final : public DaliShell {
public:
    // Both the project view's output list and its inner list control must exist; otherwise the row
    // calls below return 0, false or an empty text.
    bool OutputListExists() override { return OutputList() && OutputList()->list; }
    int OutputRowCount() override { return OutputListExists() ? OutputList()->list->GetItemCount() : 0; }
    // A row counts as checked when the checkbox in column 0 is non-zero.
    bool OutputRowChecked(int row) override { return OutputListExists() && OutputList()->list->GetCheckbox(row, 0) != 0; }
    QString OutputCellText(int row, int column) override
    {
        return OutputListExists() ? OutputList()->list->GetItemText(row, column) : QString();
    }
    // Only the output list is required here, because the count comes from the view's own
    // GetCheckedCount.
    int OutputCheckedCount() override { return OutputList() ? OutputList()->GetCheckedCount() : 0; }
    void UpdateResourceValue(int bus, int master, int slave, int resource, int value) override
    {
        if (CFromViewList* list = OutputList())
            list->UpdateResourceValue(bus, master, slave, resource, value);
    }
    void OpenControlPanel(int bus, int master, int slave, int resource, int level) override
    {
        // The ints are narrowed to uint8_t, which keeps the low eight bits: 257 arrives as 1.
        if (CFromViewList* list = OutputList())
            list->OpenControlPanel(static_cast<std::uint8_t>(bus), static_cast<std::uint8_t>(master),
                                   static_cast<std::uint8_t>(slave), static_cast<std::uint8_t>(resource),
                                   static_cast<std::uint8_t>(level));
    }
    void FreePanelSlot(int slot) override
    {
        // Slots outside 0 to PANEL_SLOT_COUNT - 1 are ignored; a valid slot is only marked unused.
        if (slot >= 0 && slot < PANEL_SLOT_COUNT)
            g_panelSlots[slot].used = 0;
    }
    int SelectedNodeId() override
    {
        return g_mainFrame && g_mainFrame->fileView ? g_mainFrame->fileView->GetSelectedNodeId() : -1;
    }
    int SelectedSlaveType() override
    {
        // Returns -1 unless the selection is at slave level and bus, master and slave all lie
        // inside the model's bounds. Only then is the model indexed; for example, bus 0, master 1,
        // slave 5 reads that slave's deviceType.
        const DeviceTarget s = ProjectShell().DeviceSelection().target;
        if (s.level != DEVICE_LEVEL_SLAVE || s.bus >= BUS_COUNT || s.master >= MASTER_COUNT || s.slave >= SLAVE_COUNT)
            return -1;
        return int(g_deviceModel.buses[s.bus].masters[s.master].slaves[s.slave].deviceType);
    }
    dali::GearPageContext PropertiesDevice() override
    {
        // Without a properties pane a default context is returned; unlike the gear pages' source,
        // no level is set here.
        dali::GearPageContext c;
        CPropertiesWnd* pane = g_mainFrame ? g_mainFrame->propertiesWnd : nullptr;
        if (!pane)
            return c;
        c.bus = pane->sheetTarget.bus;
        c.master = pane->sheetTarget.master;
        c.gear = pane->sheetTarget.address;
        c.group = pane->sheetTarget.groupNumber;
        c.resource = pane->sheetTarget.resource;
        c.ctrId = pane->devicePath.toStdString();
        return c;
    }
    void EditSceneNames() override
    {
        CEditSenceName dialog(g_mainFrame);
        dialog.exec();
    }
    bool CheckAdministrator() override { return rights::CheckAdministrator(); }
    bool IsAdministrator() override { return rights::IsAdministrator(); }
    void LogOutput(int newLine, int text, int back, const QString& line) override
    {
        if (g_mainFrame)
            g_mainFrame->LogOutput(newLine, static_cast<LogColour>(text), static_cast<LogColour>(back), line);
    }
    void StartDeviceRowRefresh() override
    {
        if (theApp.deviceListView)
            theApp.deviceListView->StartRowRefresh();
    }
};

// The group page of the resource settings sheet (342), on the pane's target and group.
void RegisterDaliGroupPage()
{
    RegisterResourcePage(PURPOSE_ADD_GROUP, PageKind<CAddGroupDlg>(
                                                [](CPropertiesWnd& pane) -> CPropertyPage* {
                                                    // The group page's target is filled with bus,
                                                    // master, address and group; the page has all three
                                                    // hooks.
                                                    GroupPageTarget t;
                                                    t.bus = pane.sheetTarget.bus;
                                                    t.master = pane.sheetTarget.master;
                                                    t.address = pane.sheetTarget.address;
                                                    t.group = pane.sheetTarget.groupNumber;
                                                    return new CAddGroupDlg(t);
                                                },
                                                &CAddGroupDlg::OnDeviceReply, &CAddGroupDlg::OnDeviceTimeout,
                                                &CAddGroupDlg::StopSaveThread));
}

// ---------------------------------------------------------------- time tree

// The timing windows' reach into the device tree, the rights rule, the name and download
// dialogs and the colour dialogs (those below, with the link editor's).
class ProgramTimeShell final : public TimeShell {
public:
    QString DeviceTreeRootText() override
    {
        // The time shell finds the device tree through CClassView::Current() instead of the main
        // frame, with the same translated fallback.
        CClassView* tree = CClassView::Current();
        return tree && !tree->rootText.isEmpty() ? tree->rootText : CClassView::tr("Devices");
    }
    // QVector::value gives a null QIcon for an index outside the image list.
    QIcon DeviceTreeImage(int i) override { return CClassView::Images().value(i); }
    bool HiColourIcons() override { return theApp.hiColourIcons != 0; }
    int DeviceTreeItemCount() override
    {
        CClassView* pane = CClassView::Current();
        int n = 0;
        if (pane && pane->tree)
            for (QTreeWidgetItemIterator it(pane->tree); *it; ++it)
                ++n;
        return n;
    }
    bool CheckAdministrator() override { return rights::CheckAdministrator(); }
    std::optional<QString> RunNameEdit(int purpose, const QString& text, const QString&) override
    {
        // The text and purpose go in through g_nameEditRequest. The edited text is read back from
        // it only when the dialog is accepted; otherwise nullopt is returned.
        g_nameEditRequest = {text, purpose};
        CResourceEdit dialog(g_mainFrame);
        if (dialog.DoModal() != QDialog::Accepted)
            return std::nullopt;
        return g_nameEditRequest.text;
    }
    void RunTimeDownload(CTimeDownload*& slot) override { CTimeDownload::RunModal(g_mainFrame, slot); }
    bool RunTcDialog(TimeEntryTcCall& call) override;
    bool RunRgbwDialog(TimeEntryRgbwCall& call) override;
};

// ---------------------------------------------------------------- main frame's closing

// The main frame's reach into the link (stop flag, port, threads, timers), the application's
// workers, the calendar and the start of a new instance.
class ProgramFrameShell final : public MainFrameShell {
public:
    // This only raises the stop flag; the port and the threads are stopped by the separate calls
    // below.
    void BeginLinkStop() override { g_linkStopping = 1; }
    bool IsPortOpen() override { return LinkSocket().IsOpen(); }
    void ClosePort() override { ::ClosePort(); }
    void StopLinkThreads() override { ::StopLinkThreads(); }
    void OnTimer(int id) override { OnLinkTimer(id); }
    bool TimersOnWallClock() override { return true; }
    void StopWorkerThreads() override { theApp.StopWorkerThreads(); }
    void SaveCalendar() override
    {
        if (theApp.timeControl)
            theApp.timeControl->SaveIfDirty();
    }
    bool StartProcess(const QString& program, const QString& folder) override
    {
        // Starts the program detached, with no arguments and with folder as its working directory;
        // returns true when it could be started.
        return QProcess::startDetached(program, {}, folder);
    }
};

} // namespace

// One frame shell serves the whole run and is made on the first call. The return type is spelled
// with class because the name MainFrameShell is also called as a function, as in the compaction
// hook below.
class MainFrameShell& ProgramMainFrameShell()
{
    static ProgramFrameShell shell;
    return shell;
}

// The shared layer's calls into the shell: main-window commands and the log flush, the
// calendar save before a compaction, the restart after it; the main window as the parent
// of the lower layers' dialogs.
static void WireSharedLayer()
{
    // The lambda reads g_mainFrame on each call, so lower layers get a null parent until the frame
    // exists.
    SetMainWindowSource([]() -> QWidget* { return g_mainFrame; });
    // Without a frame, commands return false and the log flush is skipped.
    SetMainWindowRoute({[](int command) { return g_mainFrame ? g_mainFrame->OnCommand(command) : false; },
                        [] {
                            if (g_mainFrame)
                                g_mainFrame->OnFlushLogTab();
                        }});
    SetMainFrameShell(&ProgramMainFrameShell());
    // Before a compaction, the calendar is saved through the installed frame shell.
    db::SetBeforeCompactionHook([] { MainFrameShell().SaveCalendar(); });
    db::SetFrameRestart([] {
        if (g_mainFrame)
            g_mainFrame->RestartProgram();
    });
}

// The link editor's colour dialogs, run modally without a parent (caller 408).
bool ProgramProjectShell::RunLinkTemperature(LinkColourBlock& block)
{
    // The link editor's dialogs go to the dali overloads taking a LinkColourBlock; the RGBW one
    // also gets the starting colour.
    return dali::RunTcDialog(block);
}

bool ProgramProjectShell::RunLinkRgbw(LinkColourBlock& block, std::uint32_t initialColour)
{
    return dali::RunRgbwDialog(block, initialColour);
}

// The entry editor's colour dialogs, run modally.
bool ProgramTimeShell::RunTcDialog(TimeEntryTcCall& call)
{
    return dali::RunTcDialog(call);
}

bool ProgramTimeShell::RunRgbwDialog(TimeEntryRgbwCall& call)
{
    // The entry editor's starting colour is taken from the call itself.
    return dali::RunRgbwDialog(call, call.initialColour);
}

void WireProgram()
{
    // The shared-layer hooks come first, then the device link and the shared-owned link shell. The
    // four other shells are function-local statics that live until the program ends, so the
    // registered pointers stay valid. The page kinds are registered last.
    WireSharedLayer();
    SetDeviceLink(&LiveDeviceLink());
    SetLinkShell(std::make_shared<ProgramLinkShell>());
    static ProgramDeviceShell deviceShell;
    SetDeviceShell(&deviceShell);
    static ProgramProjectShell projectShell;
    SetProjectShell(&projectShell);
    static ProgramDaliShell daliShell;
    SetDaliShell(&daliShell);
    static ProgramTimeShell timeShell;
    SetTimeShell(&timeShell);
    RegisterDevicePagesInRegistry();
    RegisterDaliGroupPage();
    RegisterDaliInputPages();
    RegisterDaliPagesInRegistry();
    RegisterSensorAndScenePages();
}

void CLightingApp::ResetDeviceModel()
{
    ResetDeviceModelState();
}

void AttachLinkToFrame(CMainFrame* frame)
{
    // From here on WithFrame calls reach this frame; a second attach replaces the first.
    g_linkFrame = frame;
}

void DetachLinkFromFrame(CMainFrame* frame)
{
    // Only the attached frame can detach, so a frame closing after a newer one was attached leaves
    // the newer one in place.
    if (g_linkFrame != frame)
        return;
    g_linkFrame = nullptr;
}

void RegisterDeviceResourcePages()
{
    // The same five page registrations WireProgram makes, in the same order, without installing
    // any shells.
    RegisterDevicePagesInRegistry();
    RegisterDaliGroupPage();
    RegisterDaliInputPages();
    RegisterDaliPagesInRegistry();
    RegisterSensorAndScenePages();
}
