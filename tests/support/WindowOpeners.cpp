/*
 * Lists, per program, how each dialog under test is brought up the way a user would bring it up.
 * Every opener takes a Look, queues it as the answer of the next dialog through AnswerNextDialog,
 * and only then takes the action that opens that dialog. AnswerNextDialog wraps each answer so
 * that the dialog is closed after the answer has run. Nested dialogs are reached by queuing the
 * parent's answer, and that answer queues the child's answer before clicking the control inside
 * the parent. The openers share theApp, g_mainFrame, g_connection and the platform's queue of
 * dialog answers.
 */
#include "support/WindowOpeners.h"

#include "app/LightingApp.h"
#include "app/commands/ProgramParts.h"
#include "app/commands/TestSeam.h"
#include "app/mainframe/MainFrame.h"
#include "app/users/SerialNumberPassword.h"
#include "app/users/SetUser.h"
#include "app/users/UserLogin.h"
#include "common/controls/PropertySheet.h"
#include "common/frame/CommandIds.h"
#include "common/db/Database.h"
#include "common/print/PreParent.h"
#include "common/print/PrintInfo.h"
#include "companion/BrivaneApp.h"
#include "companion/ScanDlg.h"
#include "dali/ColorPickerDlg.h"
#include "dali/DaliControlWnd.h"
#include "dali/DaliShell.h"
#include "dali/GearListPage.h"
#include "dali/ProperSlaveDt8Ver.h"
#include "dali/SlaveVerDT8Sence.h"
#include "devices/gateway/GatewayView.h"
#include "devices/mastscan/ScanMaster.h"
#include "devices/slavescan/ScanSlave.h"
#include "devices/wifi/WifiMacControl.h"
#include "platform/ModalDialogs.h"
#include "project/FileView.h"
#include "project/LinkView.h"
#include "project/FromViewList.h"
#include "project/PorjectView.h"
#include "project/ProjectShell.h"
#include "project/ProjectWindowsOpen.h"
#include "timecontrol/AddTime.h"
#include "timecontrol/SquCtrlView.h"
#include "timecontrol/TimeControlView.h"
#include "timecontrol/TimeListTab.h"
#include "timecontrol/TimeShell.h"
#include "timecontrol/TimeWindowsOpen.h"

#include "e2e/PaneWalk.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace openers {
namespace {

// The device tree and resource pane as the walks use them.
struct Walk : e2e::PaneWalkFixture {
    using PaneWalkFixture::Anchor;
    using PaneWalkFixture::Choose;
    using PaneWalkFixture::Select;
};

// A failure bound for a scan to end, not a timing the tests rely on.
constexpr int SCAN_WAIT_MS = 40000;
// Gear already in the project read "Exist" in this column of the gear scan list.
constexpr int GEAR_SCAN_STATUS_COLUMN = 4;

// If a subclass keeps the dialog open on reject, the qualified call still runs QDialog's own done
// and skips any override.
void Close(QDialog& d)
{
    d.reject();
    if (d.isVisible())
        d.QDialog::done(QDialog::Rejected);
}

// A frame command as the user chooses it: only when its menu entry is not greyed.
void Command(int id)
{
    // A failed ASSERT here returns only from Command, so its callers go on with the lines after
    // it.
    ASSERT_NE(g_mainFrame, nullptr);
    ASSERT_TRUE(g_mainFrame->UpdateCommandUi(id).enabled) << "command " << id << " is greyed";
    g_mainFrame->OnCommand(id);
}

// The answer must be queued before the command, because the command is what shows the dialog that
// takes the answer.
std::function<void(const Look&)> ByCommand(int id)
{
    return [id](const Look& look) {
        AnswerNextDialog(look);
        Command(id);
    };
}

// Runs `inside` on the dialog when it is a D; any other is reported and closed.
template <class D> void AsA(QDialog& d, const std::function<void(D&)>& inside)
{
    // qobject_cast needs D to carry its own meta-object. A dialog of another class gets no
    // `inside`, and the wrapper from AnswerNextDialog still closes it.
    if (auto* own = qobject_cast<D*>(&d))
        inside(*own);
    else
        platform::ReportWrongDialog(d, D::staticMetaObject.className());
}

// Queues the next dialog's answer for a D.
template <class D> void AnswerNext(std::function<void(D&)> inside)
{
    // The answer owns `inside` through the move, so the caller's function may go out of scope
    // before the dialog opens.
    AnswerNextDialog([inside = std::move(inside)](QDialog& d) { AsA<D>(d, inside); });
}

// The parent D opened through its call site; `inside` then opens the dialog looked at.
template <class D>
std::function<void(const Look&)> Within(std::function<void(const Look&)> openParent,
                                        std::function<void(D& parent, const Look& look)> inside)
{
    // The parent's answer casts the dialog to D and hands it to `inside` together with the Look.
    // `inside` queues the child's answer and opens the child while the parent is up, and the
    // parent is closed once `inside` returns.
    return [openParent = std::move(openParent), inside = std::move(inside)](const Look& look) {
        openParent([&](QDialog& parent) { AsA<D>(parent, [&](D& own) { inside(own, look); }); });
    };
}

// A command of a window's context menu, as the user picks it: only when it is not greyed.
void ChooseInMenu(QMenu& menu, int command)
{
    // Menu actions are found by their object name, "command" followed by the id.
    QAction* action = menu.findChild<QAction*>(QStringLiteral("command%1").arg(command));
    ASSERT_NE(action, nullptr) << "no command " << command << " in the menu";
    ASSERT_TRUE(action->isEnabled()) << "command " << command << " is greyed";
    action->trigger();
}

// Gives the first row whose cell equals the text, or -1 if none does. An empty QString matches a
// blank cell, which ControllerScan relies on.
int RowOf(CXListctrl* list, int column, const QString& text)
{
    for (int row = 0; row < list->GetItemCount(); ++row)
        if (list->GetItemText(row, column) == text)
            return row;
    return -1;
}

// "Setting Resource..." of the tree item `item`, on the resource row whose column `column`
// reads `text`.
std::function<void(const Look&)> ResourceSheet(const char* item, int column, const char* text)
{
    // Anchor returns a negative row when no resource row matches. The sheet's answer is queued
    // before the menu choice that opens it.
    return [item, column, text](const Look& look) {
        ASSERT_NO_FATAL_FAILURE(Walk::Select(QString::fromLatin1(item)));
        ASSERT_GE(Walk::Anchor(column, QString::fromLatin1(text)), 0);
        AnswerNextDialog(look);
        Walk::Choose(32844);
    };
}

// The value dialog of the DT8 page's row for `selector` in the resource sheet.
std::function<void(const Look&)> Dt8ValueDialog(const char* item, const char* resource, int selector)
{
    return Within<CPropertySheet>(
        ResourceSheet(item, 0, resource), [selector](CPropertySheet& sheet, const Look& look) {
            // The second tab is made current before its page is cast. The row is the one whose
            // column 0 reads the selector's number, so 128 finds the row reading "128". A missing
            // row gives -1, and ChooseOnPageRow's check rejects it.
            sheet.Tabs()->setCurrentIndex(1);
            auto* page = qobject_cast<ProperSlaveDt8Ver*>(sheet.Page(1));
            ASSERT_NE(page, nullptr);
            AnswerNextDialog(look);
            ChooseOnPageRow(page, RowOf(page->List(), 0, QString::number(selector)), dali::ID_VARIABLE_SETTING);
        });
}

// The controller scan of bus B1, run until it ends; then `inside` with the first controller
// the project does not have selected.
std::function<void(const Look&)> ControllerScan(std::function<void(CScanMaster&, const Look&)> inside)
{
    // The bus node is selected before the command, so the scan is about B1. The scan's own answer
    // starts the scan, waits until Scanning is false, and picks the first row with a blank status.
    return [inside = std::move(inside)](const Look& look) {
        ASSERT_NO_FATAL_FAILURE(Walk::Select(QStringLiteral("Gateway 2#B1")));
        AnswerNext<CScanMaster>([&](CScanMaster& scan) {
            scan.scanButton->click();
            ASSERT_TRUE(e2e::WaitFor([&scan] { return !scan.Scanning(); }, SCAN_WAIT_MS));
            // A blank status marks a controller the project does not have, unlike the rows of
            // controllers already in it.
            const int fresh = RowOf(scan.list, CScanMaster::COL_STATUS, QString());
            ASSERT_GE(fresh, 0);
            scan.list->SetSelectionMark(fresh);
            inside(scan, look);
        });
        Command(ID_SCAN_CONTROLLER);
    };
}

// The gear scan of controller B0M1, run until it ends; then `inside` with the first gear the
// project does not have selected.
std::function<void(const Look&)> GearScan(std::function<void(CScanSlave&, const Look&)> inside)
{
    // The end of this scan is read from the progress bar's text reaching "Completed", not from a
    // scanning flag.
    return [inside = std::move(inside)](const Look& look) {
        ASSERT_NO_FATAL_FAILURE(Walk::Select(QStringLiteral("Controller 0-1#M1")));
        AnswerNext<CScanSlave>([&](CScanSlave& scan) {
            scan.scanButton->click();
            ASSERT_TRUE(
                e2e::WaitFor([&scan] { return scan.progress->format() == QLatin1String("Completed"); }, SCAN_WAIT_MS));
            int fresh = -1;
            // The `fresh < 0` test stops the loop at the first row not reading "Exist".
            for (int row = 0; row < scan.list->GetItemCount() && fresh < 0; ++row)
                if (scan.list->GetItemText(row, GEAR_SCAN_STATUS_COLUMN) != QLatin1String("Exist"))
                    fresh = row;
            ASSERT_GE(fresh, 0);
            scan.list->selectRow(fresh);
            inside(scan, look);
        });
        Command(ID_SCAN_SLAVE);
    };
}

// The project view on the node "Demo links" with its output list filled.
void ShowDemoLinks()
{
    // If no project view is up, or the active view is of another kind, the selection change is run
    // again to bring one up. The wait then gives the view up to 30 s to list at least one output.
    ASSERT_GT(SelectProjectNode(QStringLiteral("Demo links")), 0);
    if (!theApp.projectView || theApp.activeViewKind != 1)
        theApp.OnProjectSelChanged();
    CPorjectView* view = ProjectWindowsOpen().projectView;
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitForOutputRows(1, 30000));
    view->setCurrentWidget(view->outputList);
}

void PrintPreview(const Look& look)
{
    // A fatal failure inside ShowDemoLinks ends this opener before any answer is queued.
    ASSERT_NO_FATAL_FAILURE(ShowDemoLinks());
    AnswerNextDialog(look);
    Command(ID_PRINT);
}

// The preview of a list longer than a page (its page commands are offered only then): the
// demo node holds outputs of more gear of B0M0 for as long as the preview runs, as a bigger
// project has.
void LongPrintPreview(const Look& look)
{
    // Gear numbers start at 20, and one more page's worth of rows plus 6 goes beyond a page. With
    // the first gear at 20, the controller ids run B0M0A20, B0M0A21 and on.
    constexpr int FIRST_EXTRA_GEAR = 20;
    constexpr int EXTRA_ROWS = PRINT_ROWS_PER_PAGE + 6;
    const int node = SelectProjectNode(QStringLiteral("Demo links"));
    ASSERT_GT(node, 0);
    // The guard is set up before the inserts, so rows left by an insert that failed part way are
    // deleted too. It runs on every exit of this function, including an ASSERT's early return, and
    // only after PrintPreview has returned.
    auto removeExtra = qScopeGuard([node] {
        for (int gear = FIRST_EXTRA_GEAR; gear < FIRST_EXTRA_GEAR + EXTRA_ROWS; ++gear)
            g_connection.Execute(QStringLiteral("DELETE FROM OutResourceTab WHERE NodeId=? AND ResId=?"),
                                 {node, QStringLiteral("B0M0A%1R0").arg(gear)});
        theApp.OnProjectSelChanged();
    });
    for (int gear = FIRST_EXTRA_GEAR; gear < FIRST_EXTRA_GEAR + EXTRA_ROWS; ++gear) {
        const QString ctrId = QStringLiteral("B0M0A%1").arg(gear);
        // Each extra row is bus 0, master 0, slave `gear`, resource 0. Its ResId is the controller
        // id with "R0" added, and it is filed under the demo node.
        ASSERT_TRUE(
            g_connection.Execute(QStringLiteral("INSERT INTO OutResourceTab (BusId, MasterId, SlaveId, ResourceId, "
                                                "CtrId, ResId, NodeId, CtrlTree) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                 {0, 0, gear, 0, ctrId, ctrId + QStringLiteral("R0"), node, 3}));
    }
    theApp.OnProjectSelChanged();
    // More rows than one page holds are needed before the preview offers its page commands. The
    // wait runs the selection change again on every poll.
    ASSERT_TRUE(WaitForOutputRows(PRINT_ROWS_PER_PAGE + 1, 20000));
    PrintPreview(look);
}

// Brivane's main window as its start runs it; `inside` runs in it.
void BrivaneMain(const Look& inside)
{
    // The main window is itself a dialog taken from the answer queue, so `inside` must be queued
    // before the window is run.
    AnswerNextDialog(inside);
    brivane::RunMainWindow();
}

// Brivane's main window scanned until it lists a gateway, that row selected.
std::function<void(const Look&)> BrivaneRow(std::function<void(CScanDlg&)> open)
{
    // The scan result is waited on for up to 10 s. The first row is then made current, so that the
    // opening action has a gateway to work on.
    return [open = std::move(open)](const Look& look) {
        BrivaneMain([&](QDialog& d) {
            AsA<CScanDlg>(d, [&](CScanDlg& main) {
                main.findChild<QPushButton*>(QStringLiteral("scanButton"))->click();
                ASSERT_TRUE(e2e::WaitFor([&main] { return main.RowCount() >= 1; }, 10000));
                main.findChild<QTableWidget*>(QStringLiteral("deviceList"))->setCurrentCell(0, 0);
                // The Look is queued only after the scan, so the scan itself opens no dialog that
                // would take it.
                AnswerNextDialog(look);
                open(main);
            });
        });
    };
}

} // namespace

// The row is both marked and selected before the menu is built, as a right-click on it would leave
// it. The menu is deleted when this function returns, after its action has been triggered.
void ChooseOnPageRow(dali::CGearListPage* page, int row, int command)
{
    ASSERT_NE(page, nullptr);
    ASSERT_GE(row, 0);
    page->List()->SetSelectionMark(row);
    page->List()->selectRow(row);
    std::unique_ptr<QMenu> menu(page->MakeContextMenu());
    ASSERT_TRUE(menu);
    // Page actions are named "variableCommand" followed by the id. A missing or greyed action
    // fails the test instead of being triggered.
    QAction* action = menu->findChild<QAction*>(QStringLiteral("variableCommand%1").arg(command));
    ASSERT_TRUE(action && action->isEnabled());
    action->trigger();
}

// Polls until the project view lists at least `rows` outputs. Each poll that falls short runs the
// selection change again to refill the list. The result is false once `ms` has run out.
bool WaitForOutputRows(int rows, int ms)
{
    return e2e::WaitFor(
        [rows] {
            CPorjectView* view = ProjectWindowsOpen().projectView;
            if (view && view->outputList->list->GetItemCount() >= rows)
                return true;
            theApp.OnProjectSelChanged();
            return false;
        },
        ms);
}

// The QPointer becomes null if the answer deleted the dialog. Only in that case is Close skipped;
// otherwise an answer that left the dialog open still ends its modal run.
void AnswerNextDialog(std::function<void(QDialog&)> inside)
{
    platform::QueueDialogAnswer([inside = std::move(inside)](QDialog& d) {
        QPointer<QDialog> guard(&d);
        inside(d);
        if (guard)
            Close(d);
    });
}

// Only the top-level nodes are searched, and the first one whose text matches exactly wins. The
// node is made current in the tree and set as the program's project node. The result is 0 when
// there is no tree or no match, and callers assert a value above 0.
int SelectProjectNode(const QString& name)
{
    CFileView* pane = ProjectShell().ProjectTree();
    if (!pane || !pane->rootItem)
        return 0;
    for (int i = 0; i < pane->rootItem->childCount(); ++i)
        if (pane->rootItem->child(i)->text(0) == name) {
            pane->tree->setCurrentItem(pane->rootItem->child(i));
            const int node = pane->rootItem->child(i)->data(0, CFileView::NodeIdRole).toInt();
            ProgramParts().SetProjectNode(node);
            return node;
        }
    return 0;
}

void ChooseInOutputPane(int command)
{
    // If either the frame or its control window is missing, the pane is null, and the ASSERT below
    // stops here.
    CDaliOutCtrl* pane = g_mainFrame && g_mainFrame->daliControlWnd ? g_mainFrame->daliControlWnd->outCtrl : nullptr;
    ASSERT_NE(pane, nullptr);
    // This checkbox is ticked before the menu is built, so the menu is built with it ticked.
    pane->findChild<QCheckBox*>(QStringLiteral("check1038"))->setChecked(true);
    std::unique_ptr<QMenu> menu(pane->BuildContextMenu());
    ASSERT_TRUE(menu);
    // Here commands are matched by the action's data, not by object name as in ChooseInMenu. The
    // first match is triggered; no match adds a non-fatal failure.
    for (QAction* action : menu->actions())
        if (action->data().toInt() == command) {
            action->trigger();
            return;
        }
    ADD_FAILURE() << "no command " << command << " in the menu";
}

// The table is built once, on the first call, as a function-local static. Each row holds the name,
// the program, the class of dialog expected and when it can be opened, followed by the opener.
const std::vector<WindowOpener>& OveltaDialogs()
{
    static const std::vector<WindowOpener> table = {
        {"About", "Ovelta", "CAboutDlg", When::Running, ByCommand(ID_APP_ABOUT)},
        {"Users", "Ovelta", "CSetUser", When::Running, ByCommand(ID_USER)},
        {"AddUser", "Ovelta", "CAddUser", When::Running,
         Within<CSetUser>(ByCommand(ID_USER), [](CSetUser& d, const Look& look) {
             AnswerNextDialog(look);
             d.addButton->click();
         })},
        {"ChangePassword", "Ovelta", "CUserChangePw", When::Running,
         Within<CSetUser>(ByCommand(ID_USER), [](CSetUser& users, const Look& look) {
             // The logged-in user's own row must appear exactly once before Edit is clicked.
             const auto own = users.userList->findItems(theApp.userName, Qt::MatchExactly);
             ASSERT_EQ(own.size(), 1);
             users.userList->setCurrentItem(own.first());
             AnswerNextDialog(look);
             users.editButton->click();
         })},
        {"Login", "Ovelta", "CUserLogin", When::AtStartUp,
         [](const Look& look) {
             // The user types the name and password the test names.
             const QString named = qEnvironmentVariable(TEST_LOGIN_VARIABLE);
             // The variable holds "name:password", and a colon at index 0 or none at all fails
             // here. For example, "op:1234" gives a colon at 2, the name "op" and the password
             // "1234".
             const qsizetype colon = named.indexOf(QLatin1Char(':'));
             ASSERT_GT(colon, 0) << TEST_LOGIN_VARIABLE << " names no user";
             // StartUp runs with the variable unset. It is put back afterwards, so later tests
             // still find it.
             qunsetenv(TEST_LOGIN_VARIABLE);
             // The Look sees the empty login dialog first, and only then are the name and password
             // typed and Login clicked.
             platform::QueueDialogAnswer<CUserLogin>([&](CUserLogin& login) {
                 look(login);
                 login.nameEdit->setText(named.left(colon));
                 login.passwordEdit->setText(named.mid(colon + 1));
                 login.loginButton->click();
             });
             const StartResult started = theApp.StartUp();
             qputenv(TEST_LOGIN_VARIABLE, named.toUtf8());
             EXPECT_EQ(started, StartResult::Continue);
         }},
        {"Properties", "Ovelta", "CPropertySheet", When::Running, ByCommand(ID_PROPERTIES)},
        {"GatewayManager", "Ovelta", "CGatewayView", When::Running, ByCommand(ID_SETTING_MANAGER)},
        {"AddGateway", "Ovelta", "CGatewaySetting", When::Running,
         Within<CGatewayView>(ByCommand(ID_SETTING_MANAGER), [](CGatewayView& d, const Look& look) {
             AnswerNextDialog(look);
             d.addButton->click();
         })},
        {"EditGateway", "Ovelta", "CGatewaySetting", When::Running,
         Within<CGatewayView>(ByCommand(ID_SETTING_MANAGER), [](CGatewayView& d, const Look& look) {
             // The gateway list must hold at least one row to be double-clicked.
             CXListctrl* list = d.list;
             ASSERT_GT(list->GetItemCount(), 0);
             AnswerNextDialog(look);
             // A double-click on the first gateway as the user makes it: a click, and the second press.
             const QPoint onTheRow = list->visualRect(list->model()->index(0, 1)).center();
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onTheRow);
             QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, onTheRow);
         })},
        {"ScanControllers", "Ovelta", "CScanMaster", When::Running, ByCommand(ID_SCAN_CONTROLLER)},
        {"AddController", "Ovelta", "CAddingMaster", When::Running,
         ControllerScan([](CScanMaster& scan, const Look& look) {
             AnswerNextDialog(look);
             scan.addButton->click();
         })},
        {"ChangeControllerId", "Ovelta", "CMasterChangeID", When::Running,
         ControllerScan([](CScanMaster& scan, const Look& look) {
             AnswerNextDialog(look);
             scan.changeIdButton->click();
         })},
        {"AccessCode", "Ovelta", "CSerialNumberPassword", When::Running,
         Within<CScanMaster>(ByCommand(ID_SCAN_CONTROLLER), [](CScanMaster& d, const Look& look) {
             AnswerNextDialog(look);
             QTest::mouseDClick(d.serialWriteEntry, Qt::LeftButton);
         })},
        {"WriteSerialNumber", "Ovelta", "CSerialNumbarWrite", When::Running,
         Within<CScanMaster>(ByCommand(ID_SCAN_CONTROLLER), [](CScanMaster& d, const Look& look) {
             // The access-code dialog opens first. Its answer types the code and queues the Look
             // for the write dialog that OK then brings up.
             AnswerNext<CSerialNumberPassword>([&look](CSerialNumberPassword& code) {
                 code.passwordEdit->setText(QStringLiteral("BRCTVELGM7305"));
                 AnswerNextDialog(look);
                 code.okButton->click();
             });
             QTest::mouseDClick(d.serialWriteEntry, Qt::LeftButton);
         })},
        {"ScanGear", "Ovelta", "CScanSlave", When::Running, ByCommand(ID_SCAN_SLAVE)},
        {"OwnPassword", "Ovelta", "CSerialNumberPassword", When::Running,
         Within<CScanSlave>(ByCommand(ID_SCAN_SLAVE), [](CScanSlave& d, const Look& look) {
             AnswerNextDialog(look);
             // The radio button, not a command, opens the password dialog.
             d.anewRadio->click();
         })},
        {"AddGear", "Ovelta", "CAddSlave", When::Running,
         GearScan([](CScanSlave& scan, const Look& look) {
             AnswerNextDialog(look);
             scan.addButton->click();
         })},
        {"ChangeGearAddress", "Ovelta", "CSlaveChangeID", When::Running,
         GearScan([](CScanSlave& scan, const Look& look) {
             AnswerNextDialog(look);
             scan.changeIdButton->click();
         })},
        {"SettingPort", "Ovelta", "CSetUdpPort", When::Running, ByCommand(ID_SETTING_PORT)},
        {"WifiManagement", "Ovelta", "CWifiMacControl", When::Running, ByCommand(ID_WIFI_MANAGEMENT)},
        {"AddMac", "Ovelta", "CAddWifiMac", When::Running,
         Within<CWifiMacControl>(ByCommand(ID_WIFI_MANAGEMENT), [](CWifiMacControl& d, const Look& look) {
             AnswerNextDialog(look);
             d.addButton->click();
         })},
        {"ControllerUpgrade", "Ovelta", "CDeviceUpdataDlg", When::Running, ByCommand(ID_CONTROLLER_UPDATE)},
        {"ExportProject", "Ovelta", "CImport", When::Running, ByCommand(ID_EXPORT_PROJECT_DATA)},
        {"ImportProject", "Ovelta", "CImport", When::Running, ByCommand(ID_IMPORT_PROJECT_DATA)},
        {"TestCommand", "Ovelta", "CTestDialog", When::Running,
         [](const Look& look) {
             // The command is offered only where the program folder's settings switch it on.
             const int before = theApp.ReadSettingInt("TESTCMD", 0);
             theApp.WriteSetting("TESTCMD", "1");
             AnswerNextDialog(look);
             Command(ID_TEST_COMMAND);
             theApp.WriteSetting("TESTCMD", QByteArray::number(before).constData());
         }},
        {"WindowList", "Ovelta", "platform::Dialog", When::Running,
         [](const Look& look) {
             ASSERT_NO_FATAL_FAILURE(ShowDemoLinks());
             AnswerNextDialog(look);
             Command(ID_WINDOW_MANAGER);
         }},
        {"PrintPreview", "Ovelta", "CPreParent", When::Running, PrintPreview},
        {"GoToPage", "Ovelta", "CPreGoto", When::Running,
         Within<CPreParent>(LongPrintPreview, [](CPreParent& d, const Look& look) {
             // The preview's go-to action is found by its object name, and it exists only in the
             // long preview.
             QAction* goTo = d.findChild<QAction*>(QStringLiteral("previewGoto"));
             ASSERT_NE(goTo, nullptr);
             AnswerNextDialog(look);
             goTo->trigger();
         })},
        {"SceneNames", "Ovelta", "CEditSenceName", When::Running,
         [](const Look& look) {
             // The output pane works on the selected project node, so the demo node is selected
             // first.
             ASSERT_GT(SelectProjectNode(QStringLiteral("Demo links")), 0);
             AnswerNextDialog(look);
             ChooseInOutputPane(ID_EDIT_SCENE_NAME);
         }},
        {"StoreScene", "Ovelta", "CSceneControl", When::Running,
         [](const Look& look) {
             ASSERT_GT(SelectProjectNode(QStringLiteral("Demo links")), 0);
             AnswerNextDialog(look);
             ChooseInOutputPane(ID_STORE_SCENE);
         }},
        {"LinkEditor", "Ovelta", "CListLinkDlg", When::Running,
         [](const Look& look) {
             ASSERT_GT(SelectProjectNode(QStringLiteral("Demo links")), 0);
             AnswerNextDialog(look);
             // The link view and output list of the project view are reached directly, with no
             // menu on the way.
             ProjectWindowsOpen().projectView->linkView->addButton->click();
         }},
        {"AddOutputResources", "Ovelta", "CAddResouce", When::Running,
         [](const Look& look) {
             ASSERT_GT(SelectProjectNode(QStringLiteral("Demo links")), 0);
             AnswerNextDialog(look);
             ProjectWindowsOpen().projectView->outputList->addButton->click();
         }},
        {"TimeEntry", "Ovelta", "CAddTime", When::Running,
         [](const Look& look) {
             ASSERT_NE(theApp.timeListTab, nullptr);
             // The menu is built as a right-click would build it, and it is deleted when the
             // opener returns.
             std::unique_ptr<QMenu> menu(theApp.timeListTab->BuildContextMenu());
             AnswerNextDialog(look);
             ChooseInMenu(*menu, ID_TIME_ENTRY_ADD);
         }},
        {"ColourTemperature", "Ovelta", "CDT8Tc", When::Running,
         [](const Look& look) {
             // The dialog is run for a default time-entry call, with no entry selected in the
             // list.
             TimeEntryTcCall call;
             AnswerNextDialog(look);
             TimeShell().RunTcDialog(call);
         }},
        {"RgbwColour", "Ovelta", "CColorPickerDlg", When::Running,
         [](const Look& look) {
             TimeEntryRgbwCall call;
             AnswerNextDialog(look);
             TimeShell().RunRgbwDialog(call);
         }},
        {"RgbwafControlType", "Ovelta", "CRGBWAF_ControlType", When::Running,
         [](const Look& look) {
             TimeEntryRgbwCall call;
             // The colour picker is answered first, and its control-type button then opens the
             // dialog the Look is queued for.
             AnswerNext<CColorPickerDlg>([&look](CColorPickerDlg& d) {
                 AnswerNextDialog(look);
                 d.ControlTypeButton()->click();
             });
             TimeShell().RunRgbwDialog(call);
         }},
        {"AddSequence", "Ovelta", "CSquCtrlSet", When::Running,
         [](const Look& look) {
             CSquCtrlView* view = TimeWindowsOpen().sequenceView;
             ASSERT_NE(view, nullptr);
             AnswerNextDialog(look);
             // (5,5) lies in the top-left corner of the sequence list's viewport.
             QTest::mouseDClick(view->list->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
         }},
        {"TimeDownload", "Ovelta", "CTimeDownload", When::Running,
         [](const Look& look) {
             ASSERT_NE(CTimeControlView::Current(), nullptr);
             std::unique_ptr<QMenu> menu(CTimeControlView::Current()->BuildContextMenu());
             AnswerNextDialog(look);
             ChooseInMenu(*menu, ID_SEND_TO_DEVICE);
         }},
        {"EditResource", "Ovelta", "CResourceEdit", When::Running,
         [](const Look& look) {
             ASSERT_NO_FATAL_FAILURE(Walk::Select(QStringLiteral("Light 0-0-2#A2")));
             // The resource row is found by its id in column 0.
             ASSERT_GE(Walk::Anchor(0, QStringLiteral("B0M0A2R0")), 0);
             AnswerNextDialog(look);
             Walk::Choose(32845);
         }},
        {"SensorSheet", "Ovelta", "CPropertySheet", When::Running,
         ResourceSheet("Sensor 0-1-12#A12", 4, "AI_DALI_SENSOR")},
        {"LightSheet", "Ovelta", "CPropertySheet", When::Running, ResourceSheet("Light 0-0-2#A2", 0, "B0M0A2R0")},
        {"GearVariable", "Ovelta", "SettingComVariable", When::Running,
         Within<CPropertySheet>(ResourceSheet("Light 0-0-2#A2", 0, "B0M0A2R0"),
                                [](CPropertySheet& d, const Look& look) {
             // The first page of the light's sheet must be the DT8 page, and the variable command
             // is chosen on its row 3.
             auto* page = qobject_cast<CSlaveVerDT8Sence*>(d.Page(0));
             ASSERT_NE(page, nullptr);
             AnswerNextDialog(look);
             ChooseOnPageRow(page, 3, dali::ID_VARIABLE_SETTING);
         })},
        {"KelvinToMirek", "Ovelta", "TcKelvinToMirek", When::Running,
         Dt8ValueDialog("Light 0-0-2#A2", "B0M0A2R0", 128)},
        {"AutoActive", "Ovelta", "CSetDt8AutoActive", When::Running, Dt8ValueDialog("Light 0-0-2#A2", "B0M0A2R0", 300)},
        {"ChannelColour", "Ovelta", "CSetRGBWColour", When::Running, Dt8ValueDialog("Light 0-0-3#A3", "B0M0A3R0", 303)},
        {"ControlPanel", "Ovelta", "CDaliSlaveSliderCon", When::Running,
         [](const Look& look) {
             // The flag lets the opener wait until the answer has run, since a floating window is
             // answered after OpenControlPanel returns.
             bool looked = false;
             AnswerNextDialog([&](QDialog& d) {
                 look(d);
                 looked = true;
             });
             DaliShell().OpenControlPanel(0, 0, 0, 0, 3);
             // A floating window: it is looked at once it is on screen.
             EXPECT_TRUE(e2e::WaitFor([&looked] { return looked; }, 10000));
         }},
    };
    return table;
}

// The Brivane main window is opened by every row. The other three rows reach their dialog through
// a gateway found by a scan of that window.
const std::vector<WindowOpener>& BrivaneDialogs()
{
    static const std::vector<WindowOpener> table = {
        {"BrivaneMain", "Brivane", "CScanDlg", When::Running, BrivaneMain},
        {"BrivaneSetting", "Brivane", "CNetParamDlg", When::Running,
         BrivaneRow([](CScanDlg& main) { main.findChild<QPushButton*>(QStringLiteral("settingButton"))->click(); })},
        {"BrivaneSettingByDoubleClick", "Brivane", "CNetParamDlg", When::Running, BrivaneRow([](CScanDlg& main) {
             // The double-click lands on the first row, which BrivaneRow has already made current.
             QTest::mouseDClick(main.findChild<QTableWidget*>(QStringLiteral("deviceList"))->viewport(), Qt::LeftButton,
                                {}, QPoint(5, 5));
         })},
        {"BrivaneUpdate", "Brivane", "CUploadDlg", When::Running,
         BrivaneRow([](CScanDlg& main) { main.findChild<QPushButton*>(QStringLiteral("updateButton"))->click(); })},
    };
    return table;
}

} // namespace openers
