/*
 * Builds and runs the main window: its menus, toolbar, five-pane status bar, docking panes and the
 * client area for view frames, plus the command, log and timer plumbing used through it. Each
 * command is a QAction kept in actions_ by id; triggering goes through TriggerCommand, which runs
 * the update handler and then the handler in handlers_. Two menu sets are built once and swapped
 * by ShowMenu depending on whether any view frame is open. Log and status calls run on the UI
 * thread through controls::OnUiThread. LoadFrame must succeed before the widgets are used.
 */
#include "app/mainframe/MainFrame.h"
#include "app/Wiring.h"

#include "app/LightingApp.h"
#include "common/controls/UiCall.h"
#include "common/controls/ViewTree.h"
#include "app/mainframe/AppLook.h"
#include "app/mainframe/AppRegistry.h"
#include "app/mainframe/ChildFrame.h"
#include "common/frame/CommandIds.h"
#include "app/mainframe/Icons.h"
#include "common/frame/MainFrameShell.h"
#include "common/output/LogClock.h"
#include "app/output/OutputWnd.h"
#include "common/output/XListBox.h"
#include "dali/DaliControlWnd.h"
#include "dali/DaliGroupShow.h"
#include "devices/ClassView.h"
#include "link/timers/LinkTimers.h"
#include "platform/ModalDialogs.h"
#include "platform/MessageBox.h"
#include "project/FileView.h"
#include "project/PropertiesWnd.h"
#include "timecontrol/TimeControlView.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using output::LogKind;

// Gives each action an object name built from its id; for example, id 215 gives "command215".
QString CommandObjectName(int id)
{
    return QStringLiteral("command%1").arg(id);
}

namespace {

// A status bar pane: as wide as given while the window has room, narrower when it has not.
class StatusPaneLabel : public QLabel {
public:
    // Reports the given width as its preferred size but accepts a minimum of 8 px, so the layout
    // can shrink the panes when the window is narrow.
    StatusPaneLabel(int width, QWidget* parent) : QLabel(parent), width_(width)
    {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setTextFormat(Qt::PlainText);
        setIndent(3);
    }
    QSize sizeHint() const override { return QSize(width_, QLabel::sizeHint().height()); }
    QSize minimumSizeHint() const override { return QSize(8, QLabel::minimumSizeHint().height()); }

private:
    int width_;
};

// Preferred widths of the five status panes; the last pane also gets stretch 1 and takes any extra
// room.
constexpr int kPaneWidths[5] = {350, 200, 200, 200, 800};

struct CommandText {
    int id;
    const char* text;
    const char* toolTip;
};

// Menu texts and tool tips of the commands (context CMainFrame).
constexpr CommandText kCommandTexts[] = {
    {ID_USER, QT_TRANSLATE_NOOP("CMainFrame", "User..."), QT_TRANSLATE_NOOP("CMainFrame", "User")},
    {ID_IMPORT_PROJECT_DATA, QT_TRANSLATE_NOOP("CMainFrame", "Import Project data..."),
     QT_TRANSLATE_NOOP("CMainFrame", "Import")},
    {ID_EXPORT_PROJECT_DATA, QT_TRANSLATE_NOOP("CMainFrame", "Export Project data..."),
     QT_TRANSLATE_NOOP("CMainFrame", "Export")},
    {ID_COMPACT_DATABASE, QT_TRANSLATE_NOOP("CMainFrame", "Compact Database"), nullptr},
    {ID_PRINT, QT_TRANSLATE_NOOP("CMainFrame", "Print..."), QT_TRANSLATE_NOOP("CMainFrame", "Print")},
    {ID_PROPERTIES, QT_TRANSLATE_NOOP("CMainFrame", "Properties..."), nullptr},
    {ID_APP_EXIT, QT_TRANSLATE_NOOP("CMainFrame", "Exit(&X)"), nullptr},
    {ID_SETTING_MANAGER, QT_TRANSLATE_NOOP("CMainFrame", "Setting Manager..."),
     QT_TRANSLATE_NOOP("CMainFrame", "Setting Manager")},
    {ID_SCAN_CONTROLLER, QT_TRANSLATE_NOOP("CMainFrame", "Scan Controller..."),
     QT_TRANSLATE_NOOP("CMainFrame", "Scan Controller")},
    {ID_SCAN_SLAVE, QT_TRANSLATE_NOOP("CMainFrame", "Scan Slave..."), QT_TRANSLATE_NOOP("CMainFrame", "Scan Slave")},
    {ID_SETTING_PORT, QT_TRANSLATE_NOOP("CMainFrame", "Setting Port..."), nullptr},
    {ID_WIFI_MANAGEMENT, QT_TRANSLATE_NOOP("CMainFrame", "Wifi Management Control..."), nullptr},
    {ID_CORRECTION_TIME, QT_TRANSLATE_NOOP("CMainFrame", "One Click Correction time"), nullptr},
    {ID_REFRESH_STATUS, QT_TRANSLATE_NOOP("CMainFrame", "One Click Refresh Status"), nullptr},
    {ID_CONTROLLER_UPDATE, QT_TRANSLATE_NOOP("CMainFrame", "Controller Update"), nullptr},
    {ID_TEST_COMMAND, QT_TRANSLATE_NOOP("CMainFrame", "Test cmd..."), nullptr},
    {ID_CLOSE_CONTROL_DIALOGS, QT_TRANSLATE_NOOP("CMainFrame", "Close Control Dialog"),
     QT_TRANSLATE_NOOP("CMainFrame", "Close Control Dialog")},
    {ID_SHOW_DEVICE_TREE_PANE, QT_TRANSLATE_NOOP("CMainFrame", "Device List"),
     QT_TRANSLATE_NOOP("CMainFrame", "Device List")},
    {ID_SHOW_PROJECT_TREE_PANE, QT_TRANSLATE_NOOP("CMainFrame", "Project View"),
     QT_TRANSLATE_NOOP("CMainFrame", "Project View")},
    {ID_SHOW_TIME_TREE_PANE, QT_TRANSLATE_NOOP("CMainFrame", "Timing Control"),
     QT_TRANSLATE_NOOP("CMainFrame", "Timing Control")},
    {ID_SHOW_OUTPUT_PANE, QT_TRANSLATE_NOOP("CMainFrame", "Output"), QT_TRANSLATE_NOOP("CMainFrame", "Output")},
    {ID_APP_ABOUT, QT_TRANSLATE_NOOP("CMainFrame", "About..."), QT_TRANSLATE_NOOP("CMainFrame", "About")},
    {ID_WINDOW_MANAGER, QT_TRANSLATE_NOOP("CMainFrame", "&Windows..."), nullptr},
    {ID_VIEW_CUSTOMIZE, QT_TRANSLATE_NOOP("CMainFrame", "..."), nullptr},
    {ID_VIEW_APPLOOK_WIN_XP, QT_TRANSLATE_NOOP("CMainFrame", "Classic Gray"), nullptr},
    {ID_VIEW_APPLOOK_OFF_2003, QT_TRANSLATE_NOOP("CMainFrame", "Classic Blue"), nullptr},
    {ID_VIEW_APPLOOK_VS_2005, QT_TRANSLATE_NOOP("CMainFrame", "Classic White"), nullptr},
    {ID_VIEW_APPLOOK_VS_2008, QT_TRANSLATE_NOOP("CMainFrame", "Classic Silver"), nullptr},
    {ID_VIEW_APPLOOK_OFF_2007_BLUE, QT_TRANSLATE_NOOP("CMainFrame", "Fashion Blue"), nullptr},
    {ID_VIEW_APPLOOK_OFF_2007_BLACK, QT_TRANSLATE_NOOP("CMainFrame", "Fashion Black"), nullptr},
    {ID_VIEW_APPLOOK_OFF_2007_SILVER, QT_TRANSLATE_NOOP("CMainFrame", "Fashion Silver"), nullptr},
    {ID_VIEW_APPLOOK_OFF_2007_AQUA, QT_TRANSLATE_NOOP("CMainFrame", "Fashion Gray"), nullptr},
};

// Accelerator table 128.
struct Accelerator {
    int id;
    QKeyCombination keys;
};
// Commands reached by shortcut only. They appear in no menu or toolbar, so CreateCommandActions
// adds them to the window itself.
const Accelerator kAccelerators[] = {
    {ID_FILE_NEW, Qt::CTRL | Qt::Key_N},
    {ID_FILE_OPEN, Qt::CTRL | Qt::Key_O},
    {ID_DEVICE_VIEW_OPEN, Qt::CTRL | Qt::ALT | Qt::Key_1},
    {ID_PROJECT_VIEW_OPEN, Qt::CTRL | Qt::ALT | Qt::Key_2},
    {ID_TIME_VIEW_OPEN, Qt::CTRL | Qt::ALT | Qt::Key_3},
    {ID_DEVICE_SEL_CHANGED, Qt::CTRL | Qt::ALT | Qt::Key_4},
    {ID_PROJECT_SEL_CHANGED, Qt::CTRL | Qt::ALT | Qt::Key_5},
    {ID_TIME_SEL_CHANGED, Qt::CTRL | Qt::ALT | Qt::Key_6},
    {ID_SCHEDULE_CALENDAR_SAVE, Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_1},
    {ID_EXPAND_PROJECT_NODE, Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_2},
};

// Toolbar 377; 0 is a separator.
constexpr int kToolbarButtons[] = {
    ID_USER, ID_IMPORT_PROJECT_DATA, ID_EXPORT_PROJECT_DATA, 0,
    ID_SETTING_MANAGER, ID_SCAN_CONTROLLER, ID_SCAN_SLAVE, 0,
    ID_SHOW_DEVICE_TREE_PANE, ID_SHOW_PROJECT_TREE_PANE, ID_SHOW_TIME_TREE_PANE, ID_SHOW_OUTPUT_PANE, 0,
    ID_CLOSE_CONTROL_DIALOGS, ID_PRINT, 0,
    ID_APP_ABOUT,
};

// Translated at each call, so changeEvent compares against the title in the current language.
QString FrameTitle()
{
    return CMainFrame::tr("Ovelta Control Software");
}

} // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainFrame"));
    // The stored look is read here, before OnCreate applies theApp.appLook; DEFAULT_APP_LOOK 216
    // is used when the file has no value.
    theApp.appLook = appreg::ReadRegistryInt("ApplicationLook", DEFAULT_APP_LOOK);
    correctionTime.clear();
    // The caption never changes (no document name is added to it).
    setWindowTitle(FrameTitle());
    setWindowIcon(AppIcon());
    // Paired with DetachLinkFromFrame in the destructor.
    AttachLinkToFrame(this);
}

CMainFrame::~CMainFrame()
{
    // The client area reports its windows going while the base class tears them down.
    if (mdiArea)
        disconnect(mdiArea, nullptr, this, nullptr);
    // The link is told to stop before OnDestroy stops the timers and the link threads.
    MainFrameShell().BeginLinkStop();
    // OnDestroy may already have run from closeEvent; destroyed_ keeps its stops from being
    // repeated.
    if (!destroyed_)
        OnDestroy();
    DetachLinkFromFrame(this);
    // Cleared only if it still points here, so the routing functions see null once this frame is
    // gone.
    if (g_mainFrame == this)
        g_mainFrame = nullptr;
}

bool CMainFrame::LoadFrame()
{
    // A second call returns true without rebuilding anything. A failed OnCreate leaves created_
    // false, so UpdatePaneCaptions stays a no-op.
    if (created_)
        return true;
    if (!OnCreate())
        return false;
    created_ = true;
    return true;
}

QAction* CMainFrame::AddCommand(int id, const QString& text, const QString& toolTip)
{
    auto* a = new QAction(text, this);
    a->setObjectName(CommandObjectName(id));
    // The commandId property is how UpdateMenuCommands, the toolbar timer and UpdateCommandUi map
    // an action back to its id.
    a->setProperty("commandId", id);
    if (!toolTip.isEmpty())
        a->setToolTip(toolTip);
    const QIcon icon = CommandIcon(id);
    if (!icon.isNull())
        a->setIcon(icon);
    // Triggering goes through TriggerCommand, so a command that its update handler reports
    // disabled is refused even from a shortcut or a stale button.
    connect(a, &QAction::triggered, this, [this, id] { TriggerCommand(id); });
    actions_[id] = a;
    return a;
}

void CMainFrame::CreateCommandActions()
{
    for (const CommandText& c : kCommandTexts) {
        // A null toolTip becomes an empty string, which AddCommand skips.
        AddCommand(c.id, QCoreApplication::translate("CMainFrame", c.text),
                   c.toolTip ? QCoreApplication::translate("CMainFrame", c.toolTip) : QString());
    }
    // The language entries read the same in both languages.
    AddCommand(ID_LANGUAGE_CHINESE, QString::fromUtf8("中文"));
    AddCommand(ID_LANGUAGE_ENGLISH, QStringLiteral("English"));
    for (const Accelerator& acc : kAccelerators) {
        QAction* a = AddCommand(acc.id, QString());
        a->setShortcut(QKeySequence(acc.keys));
        // Added to the window, since these actions sit in no menu or toolbar and their shortcuts
        // need a widget that holds them.
        addAction(a);
    }
    auto* looks = new QActionGroup(this);
    looks->setExclusive(true);
    // Each id from ID_VIEW_APPLOOK_FIRST to ID_VIEW_APPLOOK_LAST that has an action joins one
    // exclusive group, so checking one look unchecks the others. Ids without an entry in
    // kCommandTexts are skipped.
    for (int id = ID_VIEW_APPLOOK_FIRST; id <= ID_VIEW_APPLOOK_LAST; ++id) {
        if (QAction* a = CommandAction(id)) {
            a->setCheckable(true);
            looks->addAction(a);
        }
    }
    // The two language entries are checkable but belong to no exclusive group.
    for (int id : {ID_LANGUAGE_CHINESE, ID_LANGUAGE_ENGLISH})
        CommandAction(id)->setCheckable(true);
}

void CMainFrame::BuildMenus()
{
    // Each menu refreshes the enabled and checked state of its actions just before it opens.
    auto menu = [this](const QString& title, const char* name) {
        auto* m = new QMenu(title, this);
        m->setObjectName(QLatin1String(name));
        connect(m, &QMenu::aboutToShow, this, [this, m] { UpdateMenuCommands(m); });
        return m;
    };
    auto add = [this](QMenu* m, std::initializer_list<int> ids) {
        for (int id : ids) {
            // 0 in an id list stands for a separator, as in kToolbarButtons.
            if (id == 0)
                m->addSeparator();
            else
                m->addAction(CommandAction(id));
        }
    };

    // The document menu (130, Chinese 452).
    QMenu* project = menu(tr("Project"), "menuProject");
    // BuildMenus relies on CreateCommandActions having run first; for an id with no action,
    // CommandAction returns null.
    add(project, {ID_USER, ID_IMPORT_PROJECT_DATA, ID_EXPORT_PROJECT_DATA, ID_COMPACT_DATABASE, 0, ID_PRINT,
                  ID_PROPERTIES, 0, ID_APP_EXIT});
    QMenu* tools = menu(tr("Tools"), "menuTools");
    add(tools, {ID_SETTING_MANAGER, ID_SCAN_CONTROLLER, ID_SCAN_SLAVE, 0, ID_SETTING_PORT, ID_WIFI_MANAGEMENT, 0,
                ID_CORRECTION_TIME, ID_REFRESH_STATUS, 0, ID_CONTROLLER_UPDATE});
    QMenu* view = menu(tr("View"), "menuView");
    add(view, {ID_TEST_COMMAND});
    QMenu* language = menu(tr("Language"), "menuLanguage");
    add(language, {ID_LANGUAGE_CHINESE, ID_LANGUAGE_ENGLISH});
    view->addMenu(language);
    add(view, {ID_CLOSE_CONTROL_DIALOGS});
    QMenu* style = menu(tr("Application Style"), "menuApplicationStyle");
    // The document menu's style list leaves out ID_VIEW_APPLOOK_VS_2005; only the frame menu below
    // offers it.
    add(style, {ID_VIEW_APPLOOK_WIN_XP, ID_VIEW_APPLOOK_OFF_2003, ID_VIEW_APPLOOK_VS_2008, ID_VIEW_APPLOOK_OFF_2007_BLUE,
                ID_VIEW_APPLOOK_OFF_2007_BLACK, ID_VIEW_APPLOOK_OFF_2007_SILVER, ID_VIEW_APPLOOK_OFF_2007_AQUA});
    view->addMenu(style);
    QMenu* help = menu(tr("Help"), "menuHelp");
    add(help, {ID_APP_ABOUT});
    // Both menu sets are children of the frame and stay alive; ShowMenu only moves them on and off
    // the bar.
    documentMenus_ = {project, tools, view, help};

    // The frame menu (128), shown while no view is open.
    QMenu* frameProject = menu(tr("Project"), "frameMenuProject");
    add(frameProject, {ID_APP_EXIT});
    QMenu* frameView = menu(tr("View"), "frameMenuView");
    QMenu* frameStyle = menu(tr("Application Style"), "frameMenuApplicationStyle");
    add(frameStyle, {ID_VIEW_APPLOOK_WIN_XP, ID_VIEW_APPLOOK_OFF_2003, ID_VIEW_APPLOOK_VS_2005, ID_VIEW_APPLOOK_VS_2008,
                     ID_VIEW_APPLOOK_OFF_2007_BLUE, ID_VIEW_APPLOOK_OFF_2007_BLACK, ID_VIEW_APPLOOK_OFF_2007_SILVER,
                     ID_VIEW_APPLOOK_OFF_2007_AQUA});
    frameView->addMenu(frameStyle);
    QMenu* frameHelp = menu(tr("Help"), "frameMenuHelp");
    add(frameHelp, {ID_APP_ABOUT});
    frameMenus_ = {frameProject, frameView, frameHelp};
}

void CMainFrame::ShowMenu(int resource)
{
    // Repeated calls for the same resource return at once; currentMenu_ records the resource id
    // now shown.
    if (currentMenu_ == resource)
        return;
    currentMenu_ = resource;
    frameMenuBar->clear();
    // IDR_MAINFRAME shows the frame menus. Both document ids, English and Chinese, show the same
    // document menus, whose texts come from translation.
    for (QMenu* m : resource == IDR_MAINFRAME ? frameMenus_ : documentMenus_)
        frameMenuBar->addMenu(m);
}

void CMainFrame::UpdateMenuForViews()
{
    // Any open view frame switches the bar to the document menu. When the last frame is gone, the
    // queued call from CreateChildFrame finds an empty list and shows IDR_MAINFRAME.
    const bool views = mdiArea && !mdiArea->subWindowList().isEmpty();
    ShowMenu(views ? (g_chineseUi ? IDR_LIGHTING_MENU_CN : IDR_LIGHTING_MENU) : IDR_MAINFRAME);
}

void CMainFrame::UpdateMenuCommands(QMenu* menu)
{
    for (QAction* a : menu->actions()) {
        const QVariant id = a->property("commandId");
        if (id.isValid())
            UpdateCommandUi(id.toInt());
    }
}

// Builds the window in a fixed order: look, client area, actions and handlers, menus (which need
// the actions), toolbar, status bar, panes, then timers. It returns false only when a pane fails
// to create.
bool CMainFrame::OnCreate()
{
    // The look.
    ApplyApplicationLook(theApp.appLook);

    // The look is already applied at this point, so the widgets below are created under the final
    // style and palette.
    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);
    // The menu set is chosen again on every activation change.
    connect(mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { UpdateMenuForViews(); });

    CreateCommandActions();
    // Commands of this window.
    SetCommandHandler(ID_WINDOW_MANAGER, [this] { OnWindowManager(); });
    SetCommandHandler(ID_VIEW_CUSTOMIZE, [this] { OnViewCustomize(); });
    SetCommandHandler(ID_APP_EXIT, [this] { close(); });
    // OnRefreshStatus and OnCorrectionTime are free functions, so these lambdas capture nothing.
    SetCommandHandler(ID_REFRESH_STATUS, [] { OnRefreshStatus(); });
    SetCommandHandler(ID_CORRECTION_TIME, [] { OnCorrectionTime(); });
    for (int id = ID_VIEW_APPLOOK_FIRST; id <= ID_VIEW_APPLOOK_LAST; ++id) {
        SetCommandHandler(id, [this, id] { OnApplicationLook(id); });
        // The update handler marks the current look as the radio choice in both style menus.
        SetUpdateHandler(id, [this](CCmdUI& ui) { OnUpdateApplicationLook(ui); });
    }

    // Menu bar.
    frameMenuBar = new QMenuBar(this);
    frameMenuBar->setObjectName(QStringLiteral("menuBar"));
    setMenuBar(frameMenuBar);
    BuildMenus();
    UpdateMenuForViews();

    // Toolbar 377.
    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setProperty("controlId", IDR_MAIN_TOOLBAR);
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (int id : kToolbarButtons) {
        if (id == 0)
            toolBar->addSeparator();
        else
            toolBar->addAction(CommandAction(id));
    }
    addToolBar(Qt::TopToolBarArea, toolBar);
    toolBar->setWindowTitle(tr("Toolbar"));
    frameMenuBar->setWindowTitle(tr("Menu bar"));

    // Status bar with five panes.
    frameStatusBar = new QStatusBar(this);
    frameStatusBar->setObjectName(QStringLiteral("statusBar"));
    frameStatusBar->setProperty("controlId", ID_STATUS_BAR);
    frameStatusBar->setSizeGripEnabled(true);
    // Pane 4 gets stretch 1 and the others 0, so any extra width goes to the last pane.
    for (int i = 0; i < 5; ++i) {
        auto* pane = new StatusPaneLabel(kPaneWidths[i], frameStatusBar);
        pane->setObjectName(QStringLiteral("statusPane%1").arg(i));
        frameStatusBar->addWidget(pane, i == 4 ? 1 : 0);
        panes_[i] = pane;
    }
    panes_[0]->setText(tr("Ready"));
    // Pane 2 shows the port state, in red while it is closed. The event filter turns a left
    // double-click on it into ID_SETTING_PORT.
    panes_[2]->setText(QStringLiteral("Port close"));
    SetPaneTextColour(2, QColor(255, 0, 0));
    panes_[2]->installEventFilter(this);
    setStatusBar(frameStatusBar);

    // Docking.
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);

    // The panes.
    if (!CreateDockingWindows())
        return false;
    // The file, class and time control views share one tabbed group on the left, with the file
    // view raised to the front.
    addDockWidget(Qt::LeftDockWidgetArea, fileView);
    tabifyDockWidget(fileView, classView);
    tabifyDockWidget(fileView, timeControlView);
    fileView->raise();
    addDockWidget(Qt::BottomDockWidgetArea, outputWnd);
    addDockWidget(Qt::LeftDockWidgetArea, propertiesWnd);
    addDockWidget(Qt::BottomDockWidgetArea, daliGroupShow);
    addDockWidget(Qt::RightDockWidgetArea, daliControlWnd);
    // These are starting sizes only; the docking may still adjust them to fit.
    resizeDocks({fileView, propertiesWnd, daliControlWnd}, {200, 200, 200}, Qt::Horizontal);
    resizeDocks({outputWnd, daliGroupShow}, {100, 200}, Qt::Vertical);
    outputWnd->SetFontSource(fileView->tree);

    // The frame's copies of the link options, until the link loads them.
    logInputEvents = 0;
    logTimedReads = 0;
    timedReadsEnabled = 0;
    resourceReportMinutes = 1;

    // Toolbar buttons follow their update handlers.
    auto* idle = new QTimer(this);
    idle->setObjectName(QStringLiteral("commandUiTimer"));
    // The toolbar actions are polled every 250 ms because toolbar buttons, unlike menus, have no
    // moment just before they show to refresh their state.
    connect(idle, &QTimer::timeout, this, [this] {
        for (QAction* a : toolBar->actions()) {
            const QVariant id = a->property("commandId");
            if (id.isValid())
                UpdateCommandUi(id.toInt());
        }
    });
    idle->start(250);

    // The link's timers.
    SetTimer(1, 50);
    // Timer 1 ticks every 50 ms and timer 3 every second. Both reach MainFrameShell::OnTimer only
    // while TimersOnWallClock is true.
    SetTimer(3, 1000);
    return true;
}

bool CMainFrame::CreateDockingWindows()
{
    daliControlWnd = new CDaliControlWnd(this);
    classView = new CClassView(this);
    fileView = new CFileView(this);
    outputWnd = new COutputWnd(this);
    propertiesWnd = new CPropertiesWnd(this);
    daliGroupShow = new CDaliGroupShow(this);
    timeControlView = new CTimeControlView(this);
    const CDockablePane* panes[] = {daliControlWnd, classView, fileView, outputWnd,
                                    propertiesWnd, daliGroupShow, timeControlView};
    // Every pane must create successfully; the first failure stops the loop and makes OnCreate
    // fail.
    for (const CDockablePane* p : panes)
        if (!const_cast<CDockablePane*>(p)->Create())
            return false;
    SetDockingWindowIcons(theApp.hiColourIcons != 0);
    return true;
}

void CMainFrame::SetDockingWindowIcons(bool hiColourIcons)
{
    auto icon = [hiColourIcons](int normal, bool hasHiColour) {
        // For example, IDI_CLASS_VIEW with hiColourIcons set uses IDI_CLASS_VIEW + 1, while a pane
        // passed hasHiColour false always uses its normal number.
        return PaneIcon(hiColourIcons && hasHiColour ? normal + 1 : normal);
    };
    daliControlWnd->setWindowIcon(icon(IDI_DALI_CONTROL_WND, false));
    classView->setWindowIcon(icon(IDI_CLASS_VIEW, true));
    fileView->setWindowIcon(icon(IDI_FILE_VIEW, false));
    outputWnd->setWindowIcon(icon(IDI_OUTPUT_WND, true));
    propertiesWnd->setWindowIcon(icon(IDI_PROPERTIES_WND, true));
    // The group pane reuses the properties pane's icon.
    daliGroupShow->setWindowIcon(icon(IDI_PROPERTIES_WND, true));
    timeControlView->setWindowIcon(icon(IDI_TIME_CONTROL_VIEW, false));
}

void CMainFrame::UpdatePaneCaptions()
{
    // There is nothing to retitle before OnCreate has finished.
    if (!created_)
        return;
    toolBar->setWindowTitle(tr("Toolbar"));
    frameMenuBar->setWindowTitle(tr("Menu bar"));
    classView->SetCaption(CClassView::tr("Devices List"));
    fileView->SetCaption(CFileView::tr("Project View"));
    timeControlView->SetCaption(CTimeControlView::tr("Timing Control"));
    outputWnd->SetCaption(COutputWnd::tr("Output"));
    for (QWidget* w : std::initializer_list<QWidget*>{toolBar, frameMenuBar, classView, fileView, timeControlView,
                                                      outputWnd, daliControlWnd, propertiesWnd, daliGroupShow})
        w->update();
    // Captions may change length with the language, so the tab widths are refitted.
    FitPaneTabs();
}

QList<QTabBar*> CMainFrame::PaneTabBars() const
{
    // The docking keeps its tab bars as the frame's own children; the tab bars inside the
    // panes and the client area belong to those.
    return findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
}

void CMainFrame::FitPaneTabs()
{
    if (!fileView || !layout())
        return;
    // Activating the layout first gives the tab bars their current sizes before they are measured.
    layout()->activate();
    const QString caption = fileView->windowTitle();
    for (QTabBar* bar : PaneTabBars()) {
        bool holdsTrees = false;
        // A bar is recognised by a tab whose text equals the file view's title, that is, the bar
        // of the left tabbed group.
        for (int i = 0; i < bar->count() && !holdsTrees; ++i)
            holdsTrees = bar->tabText(i) == caption;
        if (!holdsTrees)
            continue;
        bar->setElideMode(Qt::ElideNone);
        // If the whole tab row is wider than the file view, the dock is widened to the row so that
        // no caption is cut. For example, a 240 px row in a 200 px pane widens it to 240.
        const int wanted = bar->sizeHint().width();
        if (fileView->width() < wanted)
            resizeDocks({fileView}, {wanted}, Qt::Horizontal);
    }
}

CChildFrame* CMainFrame::CreateChildFrame(QWidget* view, const QString& title)
{
    auto* frame = new CChildFrame(view);
    frame->SetTitle(title);
    mdiArea->addSubWindow(frame);
    // Queued, so the menu is chosen again only after the destruction has finished.
    connect(frame, &QObject::destroyed, this, [this] { UpdateMenuForViews(); }, Qt::QueuedConnection);
    frame->ActivateFrame();
    // The menu is also chosen at once, since the area now holds at least one frame.
    UpdateMenuForViews();
    return frame;
}

// ---- status bar

QLabel* CMainFrame::StatusPane(int pane) const
{
    // An out-of-range pane number gives null, which every caller here checks.
    return pane >= 0 && pane < 5 ? panes_[pane] : nullptr;
}

void CMainFrame::SetPaneText(int pane, const QString& text)
{
    // Status changes may come from other threads; the label is touched only on the UI thread.
    controls::OnUiThread([&] {
        if (QLabel* l = StatusPane(pane))
            l->setText(text);
    });
}

QString CMainFrame::GetPaneText(int pane) const
{
    return controls::OnUiThread(
        [&]() -> QString {
            QLabel* l = StatusPane(pane);
            // An unknown pane number gives an empty string.
            return l ? l->text() : QString();
        },
        QString());
}

void CMainFrame::SetPaneTextColour(int pane, const QColor& colour)
{
    controls::OnUiThread([&] {
        QLabel* l = StatusPane(pane);
        if (!l)
            return;
        if (!colour.isValid()) {
            l->setPalette(QPalette());  // the normal colour: the status bar's, on whichever look follows
            return;
        }
        // Only WindowText changes; the rest of the label's palette is kept.
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, colour);
        l->setPalette(p);
    });
}

// ---- log API

void CMainFrame::LogOutput(int newLine, LogColour text, LogColour back, const QString& line)
{
    // The time is taken on the calling thread, before the hop to the UI thread, so the stamp shows
    // when the line was logged rather than when it was shown.
    const QDateTime now = output::LogNow();
    controls::OnUiThread([&] {
        if (outputWnd)
            outputWnd->AddLogLine(LogKind::Output, newLine, text, back, line, now);
        // Unlike AddOutputLine, LogOutput also brings the output tab (0) forward.
        OnShowLogTab(0, 1);
    });
}

void CMainFrame::AddOutputLine(int newLine, LogColour text, LogColour back, const QString& line)
{
    const QDateTime now = output::LogNow();
    controls::OnUiThread([&] {
        if (outputWnd)
            outputWnd->AddLogLine(LogKind::Output, newLine, text, back, line, now);
    });
}

void CMainFrame::LogEvent(int newLine, LogColour text, LogColour back, const QString& line, int show)
{
    const QDateTime now = output::LogNow();
    controls::OnUiThread([&] {
        if (outputWnd)
            outputWnd->AddLogLine(LogKind::Event, newLine, text, back, line, now);
        // show is passed through as is: 0 adds the event line without switching tabs.
        OnShowLogTab(1, show);
    });
}

void CMainFrame::LogCapture(const QString& line)
{
    const QDateTime now = output::LogNow();
    controls::OnUiThread([&] {
        if (outputWnd)
            outputWnd->AddLogLine(LogKind::Capture, 1, LOG_BLACK, LOG_WHITE, line, now);
    });
}

void CMainFrame::OnShowLogTab(int tab, int bringToFront)
{
    // Only the low byte counts; for example, 0x101 becomes tab 1. Tab 0 is the output log, tab 1
    // the event log, and values from 3 up are ignored.
    tab &= 0xFF;
    if (tab >= 3 || !bringToFront || !outputWnd || !outputWnd->tabs || !outputWnd->isVisible())
        return;
    QTabWidget* tabs = outputWnd->tabs;
    // With any tab count other than three nothing is switched. The tab is found by its label, so
    // the match holds whatever order the tabs are in.
    if (tabs->count() != 3)
        return;
    const QString wanted = COutputWnd::TabLabel(tab);
    for (int i = 0; i < 3; ++i) {
        if (tabs->tabText(i) == wanted) {
            tabs->setCurrentIndex(i);
            break;
        }
    }
    // Brought to the front without taking the keyboard focus from where the user works.
    outputWnd->ShowPane(true, false, false);
}

void CMainFrame::OnFlushLogTab()
{
    if (!outputWnd || !outputWnd->tabs)
        return;
    const QString label = outputWnd->tabs->tabText(outputWnd->tabs->currentIndex());
    // The current tab is identified by its label; any label other than the event and output labels
    // is treated as the capture log.
    if (label == COutputWnd::TabLabel(1))
        outputWnd->FlushEventLog(0);
    else if (label == COutputWnd::TabLabel(0))
        outputWnd->FlushOutputLog(0);
    else
        outputWnd->FlushCaptureLog(0);
}

// ---- commands

void CMainFrame::SetCommandHandler(int id, CommandHandler handler)
{
    // An empty handler removes the id, so UpdateCommandUi then builds CCmdUI with false for it.
    if (handler)
        handlers_.insert(id, std::move(handler));
    else
        handlers_.remove(id);
}

void CMainFrame::SetUpdateHandler(int id, UpdateHandler handler)
{
    if (handler)
        updateHandlers_.insert(id, std::move(handler));
    else
        updateHandlers_.remove(id);
}

bool CMainFrame::OnCommand(int id)
{
    // Returns false when no handler is registered, which SendMainWindowCommand passes on to its
    // caller.
    auto it = handlers_.constFind(id);
    if (it == handlers_.constEnd())
        return false;
    CommandHandler handler = *it; // the handler may replace itself
    handler();
    return true;
}

CCmdUI CMainFrame::UpdateCommandUi(int id)
{
    // The starting state depends on whether a handler exists; an update handler may then change
    // enabled or set a check.
    CCmdUI ui(id, handlers_.contains(id));
    auto it = updateHandlers_.constFind(id);
    if (it != updateHandlers_.constEnd())
        (*it)(ui);
    if (QAction* a = CommandAction(id)) {
        a->setEnabled(ui.enabled);
        // The check is touched only when the update handler set one; otherwise the action keeps
        // its current checkable state.
        if (ui.checkSet) {
            a->setCheckable(true);
            a->setChecked(ui.check != 0);
        }
    }
    return ui;
}

void CMainFrame::TriggerCommand(int id)
{
    // A command is refused when the update step reports it disabled, even if its button or menu
    // entry had not yet been refreshed.
    if (!UpdateCommandUi(id).enabled)
        return;
    OnCommand(id);
}

QAction* CMainFrame::CommandAction(int id) const
{
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

// ---- looks, settings, windows

void CMainFrame::OnApplicationLook(int id)
{
    // The wait cursor covers restyling the whole application.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    theApp.appLook = id;
    ApplyApplicationLook(id);
    update();
    // Saved so that the constructor reads it back at the next start.
    appreg::WriteRegistryInt("ApplicationLook", id);
    QApplication::restoreOverrideCursor();
}

void CMainFrame::OnUpdateApplicationLook(CCmdUI& ui)
{
    // Only the action whose id equals the stored look is checked.
    ui.SetRadio(theApp.appLook == ui.m_nID);
}

void CMainFrame::OnPowerBroadcast()
{
    // Re-reads the stored look instead of using theApp.appLook, then applies it again.
    theApp.appLook = appreg::ReadRegistryInt("ApplicationLook", DEFAULT_APP_LOOK);
    ApplyApplicationLook(theApp.appLook);
}

void CMainFrame::OnSettingChange()
{
    if (outputWnd)
        outputWnd->UpdateFonts();
}

void CMainFrame::OnWindowManager()
{
    platform::Dialog dialog(this);
    dialog.setObjectName(QStringLiteral("windowManager"));
    dialog.setWindowTitle(tr("Windows"));
    // A simple list of the open view frames. The list order matches subWindowList, so the chosen
    // row indexes windows directly.
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    const QList<QMdiSubWindow*> windows = mdiArea->subWindowList();
    for (QMdiSubWindow* w : windows)
        list->addItem(w->windowTitle());
    // indexOf gives -1 when no frame is active, which leaves no row selected.
    list->setCurrentRow(windows.indexOf(mdiArea->activeSubWindow()));
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    // A row outside the list, for example -1 when nothing was chosen, is ignored.
    if (dialog.exec() == QDialog::Accepted && list->currentRow() >= 0 && list->currentRow() < windows.size()) {
        if (auto* child = qobject_cast<CChildFrame*>(windows[list->currentRow()]))
            child->ActivateFrame();
    }
}

QMenu* CMainFrame::createPopupMenu()
{
    QMenu* menu = QMainWindow::createPopupMenu();
    // QMainWindow gives null when it has no docks or toolbars, so an empty menu is made to hold
    // the customise entry.
    if (!menu)
        menu = new QMenu(this);
    menu->addSeparator();
    // A plain entry with the command's text, routed to OnCommand directly rather than through
    // TriggerCommand, so no update check runs.
    QAction* customize = menu->addAction(CommandAction(ID_VIEW_CUSTOMIZE)->text());
    connect(customize, &QAction::triggered, this, [this] { OnCommand(ID_VIEW_CUSTOMIZE); });
    return menu;
}

// ---- timers

void CMainFrame::SetTimer(int id, int ms)
{
    // The map slot is created on first use; later calls for the same id restart the existing timer
    // with the new interval.
    QTimer*& t = timers_[id];
    if (!t) {
        t = new QTimer(this);
        t->setObjectName(QStringLiteral("timer%1").arg(id));
        // The link's polls and broadcasts are re-armed to the millisecond (6000 - 100 x n,
        // the 50 ms tick): a coarse timer would round them to whole seconds.
        t->setTimerType(Qt::PreciseTimer);
        connect(t, &QTimer::timeout, this, [this, id] {
            // Timeouts are dropped while MainFrameShell reports that the timers are not on the
            // wall clock.
            if (MainFrameShell().TimersOnWallClock())
                OnTimer(id);
        });
    }
    t->start(ms);
}

void CMainFrame::KillTimer(int id)
{
    auto it = timers_.find(id);
    // Stopping an unknown id does nothing; a stopped timer object stays in the map for a later
    // SetTimer.
    if (it != timers_.end())
        it->second->stop();
}

bool CMainFrame::IsTimerActive(int id) const
{
    auto it = timers_.find(id);
    return it != timers_.end() && it->second->isActive();
}

void CMainFrame::OnTimer(int id)
{
    MainFrameShell().OnTimer(id);
}

// ---- closing

bool CMainFrame::OnClose()
{
    // The question is skipped while a restart is pending.
    if (!theApp.restartPending) {
        const platform::MbAnswer answer = platform::ShowMessageBox(
            tr("Are you sure to exit?"), std::nullopt, platform::MbIcon::Warning, platform::MbButtons::YesNo);
        if (answer != platform::MbAnswer::Yes)
            return false;
    }
    class MainFrameShell& shell = MainFrameShell();
    shell.BeginLinkStop();
    shell.StopWorkerThreads();
    shell.StopWorkerThreads();
    // The port is closed before its link threads are stopped.
    if (shell.IsPortOpen()) {
        shell.ClosePort();
        shell.StopLinkThreads();
        shell.StopLinkThreads();
    }
    // The first argument 1 starts a new line and 0 continues it, so "finish." ends the "Saving"
    // line.
    LogEvent(1, LOG_BLACK, LOG_WHITE, tr("Saving project data , please wait..."), 1);
    shell.SaveCalendar();
    LogEvent(0, LOG_BLACK, LOG_WHITE, tr("finish.") + QStringLiteral("\r\n"), 1);
    LogEvent(1, LOG_BLACK, LOG_WHITE, tr("Ovelta close success.") + QStringLiteral("\r\n"), 1);
    if (outputWnd) {
        // All three logs are flushed last, so the closing lines are written too.
        outputWnd->FlushEventLog(0);
        outputWnd->FlushOutputLog(0);
        outputWnd->FlushCaptureLog(0);
    }
    return true;
}

void CMainFrame::OnDestroy()
{
    if (destroyed_)
        return;
    // Set first, so that closeEvent and the destructor do not stop things a second time.
    destroyed_ = true;
    for (auto& [id, timer] : timers_)
        timer->stop();
    MainFrameShell().StopLinkThreads();
    MainFrameShell().StopLinkThreads();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Once the frame is destroyed, any further close is accepted without asking.
    if (destroyed_) {
        event->accept();
        return;
    }
    if (!OnClose()) {
        event->ignore();
        return;
    }
    // Every dialog still open (the close came from outside it), parent or not, and every
    // floating panel ends first; a running one is left to its runner rather than freed with
    // the frame under its own exec.
    platform::EndAllDialogs();
    OnDestroy();
    event->accept();
}

void CMainFrame::RestartProgram()
{
    // Queued: the close runs on a later turn of the event loop, after StartProcess below has
    // launched the new instance.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    const QString program = QCoreApplication::applicationFilePath();
    // The new instance starts in the base path, or in the current folder when no base path is set.
    const QString folder = theApp.basePath.isEmpty() ? QDir::currentPath() : theApp.basePath;
    MainFrameShell().StartProcess(program, folder);
}

// ---- events

bool CMainFrame::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::StatusTip:
        if (panes_[0]) {
            const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
            // Status tips from the menus and toolbar go to pane 0; an empty tip restores "Ready".
            panes_[0]->setText(tip.isEmpty() ? tr("Ready") : tip);
        }
        // The event is taken here, so QMainWindow does not also show the tip as a status bar
        // message over the panes.
        return true;
    case QEvent::ChildPolished:
        // Tabbed pane groups show their captions whole (the docking elides them otherwise).
        if (auto* bar = qobject_cast<QTabBar*>(static_cast<QChildEvent*>(event)->child()))
            bar->setElideMode(Qt::ElideNone);
        break;
    case QEvent::ApplicationFontChange:
    case QEvent::ThemeChange:
        OnSettingChange();
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

void CMainFrame::changeEvent(QEvent* event)
{
    // Keeps the caption fixed: any other title is put back, and the event still reaches the base
    // class.
    if (event->type() == QEvent::WindowTitleChange && windowTitle() != FrameTitle())
        setWindowTitle(FrameTitle());
    QMainWindow::changeEvent(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left double-click on the port pane is consumed; every other event goes to the base
    // filter.
    if (watched == panes_[2] && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        OnCommand(ID_SETTING_PORT);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
