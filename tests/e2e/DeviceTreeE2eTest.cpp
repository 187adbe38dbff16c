// The device tree and the device list as a new user meets them: the demo installation played
// by the simulator, its devices entered into a fresh program folder, the administrator logged
// in; a bus and a controller selected, a gear deleted, a controller with gear refused, the
// device list printed from its preview into a PDF file.
#include "app/LightingApp.h"
#include "app/commands/DocTemplate.h"
#include "app/commands/TestSeam.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "app/mainframe/AppRegistry.h"
#include "common/frame/CommandIds.h"
#include "app/mainframe/MainFrame.h"
#include "app/output/OutputWnd.h"
#include "app/users/SerialNumberPassword.h"
#include "common/output/LogPalette.h"
#include "common/output/XListBox.h"
#include "common/print/PreParent.h"
#include "common/print/PreView.h"
#include "devices/ClassView.h"
#include "devices/DriverListView.h"
#include "link/core/Levels.h"
#include "platform/Dispatcher.h"
#include "platform/MessageBox.h"
#include "platform/ProfileFile.h"
#include "platform/WindowLookup.h"

#include "DemoFixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace e2e;

class DemoWalkTest : public DemoFixture {
protected:
    void BeforeDemoCleanUp() override
    {
        CPreView::SetPrintDialogHook(nullptr);
    }

    // The demo as the read-me starts it: the program folder, the demo devices in its
    // database, the simulator on a port of this test's own.

    static CClassView* Tree() { return g_mainFrame ? g_mainFrame->classView : nullptr; }
    static CXListctrl* List() { return theApp.deviceListView ? theApp.deviceListView->listCtrl : nullptr; }

    // A click on the tree item: the selection-changed command does the rest.
    static void Select(const QString& text)
    {
        const auto items = Tree()->tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        Tree()->tree->setCurrentItem(items.first());
        QCoreApplication::processEvents();
    }

    static QStringList Column(int column)
    {
        QStringList texts;
        for (int row = 0; row < List()->GetItemCount(); ++row)
            texts << List()->GetItemText(row, column);
        return texts;
    }

    static bool StatusColoured()
    {
        for (int row = 0; row < List()->GetItemCount(); ++row) {
            const XListCellData* cell = List()->CellData(row, 4);
            if (!cell || (cell->backColour != g_okColour && cell->backColour != g_failColour &&
                          cell->backColour != g_lampFailColour))
                return false;
        }
        return List()->GetItemCount() > 0;
    }

};

TEST_F(DemoWalkTest, BrowseDeleteAndPrintTheDemoInstallation)
{
    StartDemo();
    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    ASSERT_EQ(theApp.userRights, 0);
    ASSERT_NE(Tree(), nullptr);
    ASSERT_NE(List(), nullptr);

    // The bold root with the two buses of the demo, and the list of its bus controllers.
    QTreeWidgetItem* root = Tree()->rootItem;
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->font(0).bold());
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), "Gateway 1#B0");
    EXPECT_EQ(root->child(1)->text(0), "Gateway 2#B1");
    Select(QStringLiteral("Devices"));
    EXPECT_EQ(Column(0), QStringList({"B0", "B1"}));

    // A bus: its controllers, each status on its colour.
    Select(QStringLiteral("Gateway 1#B0"));
    EXPECT_EQ(Tree()->selectedPath, "B0");
    EXPECT_EQ(List()->GetColumnHeading(3), "SlaveTotal");
    EXPECT_EQ(Column(0), QStringList({"B0M0", "B0M1", "B0M2", "B0M3"}));
    EXPECT_EQ(Column(3), QStringList({"4", "4", "1", "0"}));  // B0M1: a lamp, a key, a PIR detector, a sensor
    EXPECT_TRUE(StatusColoured());

    // A controller: its gear, the groups following from the worker.
    Select(QStringLiteral("Controller 0-0#M0"));
    EXPECT_EQ(List()->GetColumnHeading(3), "Join Group");
    EXPECT_EQ(Column(0), QStringList({"B0M0A0", "B0M0A1", "B0M0A2", "B0M0A3"}));
    EXPECT_TRUE(StatusColoured());
    EXPECT_TRUE(WaitFor([] { return Column(3) == QStringList({"G0", "G0", "G1", "G1"}); }, 10000))
        << Column(3).join(',').toStdString();

    // A gear deleted; the controller that still has gear is refused.
    Select(QStringLiteral("Light 0-0-2#A2"));
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    Tree()->OnDeleteDevice();
    EXPECT_EQ(Tree()->tree->findItems("Light 0-0-2#A2", Qt::MatchExactly | Qt::MatchRecursive).size(), 0);
    EXPECT_EQ(Column(0), QStringList({"B0M0A0", "B0M0A1", "B0M0A3"}));
    {
        db::Recordset rs;
        ASSERT_TRUE(rs.Open(QStringLiteral("SELECT * FROM MachineTab WHERE CtrId=?"), {QStringLiteral("B0M0A2")}));
        EXPECT_TRUE(rs.IsEOF());
    }
    Select(QStringLiteral("Controller 0-0#M0"));
    platform::TakeShownMessageBoxes();
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    Tree()->OnDeleteDevice();
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Please,Delete child node first.");
    EXPECT_EQ(Tree()->tree->findItems("Controller 0-0#M0", Qt::MatchExactly | Qt::MatchRecursive).size(), 1);

    // Print: the preview of the device list, its Print into a PDF file, Exit.
    ASSERT_EQ(theApp.activeViewKind, 0);
    const QString pdf = dir_.path() + QStringLiteral("/devices.pdf");
    CPreView::SetPrintDialogHook([pdf](QPrinter& printer, int, CPreView::PrintChoice&) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    int pages = 0;
    QTimer::singleShot(0, [&pages] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<CPreParent*>(w); preview && preview->isVisible()) {
                pages = preview->PageCount();

                preview->OnPrint();
                preview->OnExit();
            }
    });
    g_mainFrame->OnCommand(ID_PRINT);
    EXPECT_EQ(pages, 1);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    EXPECT_GT(file.size(), 1000);
}

// The device list's commands on the demo installation, as the read-me's user runs them.
TEST_F(DemoWalkTest, DeviceCommandsOnTheDemoInstallation)
{
    StartDemo();
    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    ASSERT_EQ(theApp.userRights, 0);
    ASSERT_NE(List(), nullptr);
    ASSERT_TRUE(WaitFor([] { return LinkSocket().IsOpen(); }, 10000));
    CDriverListView* view = theApp.deviceListView;
    CXListBox* output = g_mainFrame->outputWnd->outputList;

    auto choose = [view](int id) {
        std::unique_ptr<QMenu> menu(view->BuildContextMenu());
        QAction* action = menu->findChild<QAction*>(QStringLiteral("command%1").arg(id));
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        const int before = g_mainFrame->outputWnd->outputList->GetCount();
        action->trigger();
        ASSERT_TRUE(WaitFor([view] { return !view->commandWorker.IsActive(); }, 60000));
        ASSERT_GT(g_mainFrame->outputWnd->outputList->GetCount(), before);
    };
    auto lineOf = [output](const QString& start) {
        for (int i = output->GetCount() - 1; i >= 0; --i)
            if (output->GetLineText(i).contains(start))
                return i;
        return -1;
    };

    // The root, Ctrl+A, "Read Version": each bus answers 12.
    Select(QStringLiteral("Devices"));
    QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(List()->GetSelectedRows().size(), 2);
    choose(32796);
    for (const char* bus : {"B0", "B1"}) {
        const int line = lineOf(QString::fromLatin1(bus) + ">Read vertion ... ");
        ASSERT_GE(line, 0) << bus;
        EXPECT_TRUE(output->GetLineText(line).endsWith("OK.Version=12")) << output->GetLineText(line).toStdString();
    }

    // Controller B0M0, Ctrl+A, "Check Status": two lights OK, the third with its lamp failure.
    Select(QStringLiteral("Controller 0-0#M0"));
    QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
    choose(32960);
    auto cell = [](int row) {
        const XListCellData* c = List()->CellData(row, 4);
        return std::make_pair(List()->GetItemText(row, 4), c ? c->backColour : 0xFFFFFFFFu);
    };
    EXPECT_EQ(cell(0), std::make_pair(QStringLiteral("OK"), COLORREF(g_okColour)));
    EXPECT_EQ(cell(1), std::make_pair(QStringLiteral("Lamp Failure"), COLORREF(g_lampFailColour)));
    EXPECT_EQ(cell(2), std::make_pair(QStringLiteral("OK"), COLORREF(g_okColour)));
    const int lampLine = lineOf(QStringLiteral("B0M0A1>Read status... "));
    ASSERT_GE(lampLine, 0);
    EXPECT_EQ(output->GetLineBackColour(lampLine), LOG_FUCHSIA);
    EXPECT_TRUE(output->GetLineText(lampLine).contains("/Lamp failure?=YES."));

    // "Query Group": the groups of each light.
    choose(33148);
    EXPECT_TRUE(output->GetLineText(lineOf("B0M0A0>Read group... ")).endsWith("OK.Join group : G0 "));
    EXPECT_TRUE(output->GetLineText(lineOf("B0M0A2>Read group... ")).endsWith("OK.Join group : G1 "));

    // Bus B0, controller B0M0, "Reset Device": the question, the password, "OK.".
    Select(QStringLiteral("Gateway 1#B0"));
    List()->clearSelection();
    List()->selectRow(0);
    ASSERT_EQ(List()->GetItemText(0, 0), "B0M0");
    platform::TakeShownMessageBoxes();
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    QTimer typer;
    QObject::connect(&typer, &QTimer::timeout, [&typer] {
        if (auto* dialog = qobject_cast<CSerialNumberPassword*>(QApplication::activeModalWidget())) {
            typer.stop();
            dialog->passwordEdit->setText(QStringLiteral("vurlo"));
            dialog->okButton->click();
        }
    });
    typer.start(10);
    QTimer::singleShot(20000, [] {  // never hangs
        if (auto* dialog = qobject_cast<CSerialNumberPassword*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    choose(32956);
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Are you sure to reset device?");
    EXPECT_TRUE(output->GetLineText(lineOf("B0M0>Reset ... ")).endsWith("OK."));
    bool reset = false;
    for (const devsim::ReceivedRequest& r : simulator_->Requests())
        reset = reset || (r.frame.command == CMD_RESET_DEVICE && r.frame.destination == 0x0000);
    EXPECT_TRUE(reset);
}

} // namespace
