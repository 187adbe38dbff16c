// A new user's first buses, in this process on a program folder as "make run" prepares it: log
// in as the first administrator, the port opens on loopback, the gateway list adds the
// simulated gateways, the tree shows their buses and the device list shows them online.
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
#include "common/output/XListBox.h"
#include "devices/ClassView.h"
#include "devices/DriverListView.h"
#include "devices/gateway/GatewaySetting.h"
#include "devices/gateway/GatewayView.h"
#include "link/Link.h"
#include "link/core/Levels.h"
#include "platform/MessageBox.h"
#include "platform/ProfileFile.h"
#include "platform/WindowLookup.h"
#include "tools/devsim/Simulator.h"

#include "ProgramFolderFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace e2e;

class FirstBusTest : public ProgramFolderFixture {
protected:
    // The folder of "make run", with ports of its own so that tests can run side by side.
    void Prepare()
    {
        ASSERT_NO_FATAL_FAILURE(PrepareRunFolder());
        WritePorts();
    }
};

TEST_F(FirstBusTest, AddedGatewayShowsInTheTreeAndOnlineInTheDeviceList)
{
    ASSERT_NO_FATAL_FAILURE(Prepare());
    // One gateway on the folder's DESPORT.
    auto scenario = devsim::ParseScenario(R"({"gateways": [{"address": "127.0.0.2", "bus": 0, "version": 7}]})");
    ASSERT_TRUE(scenario);
    devsim::Simulator sim(*scenario);
    std::string error;
    ASSERT_TRUE(sim.Start(0, &error)) << error;
    WriteSetting("DESPORT", std::to_string(sim.Port()));

    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    ASSERT_NE(g_mainFrame, nullptr);
    EXPECT_EQ(theApp.userRights, 0);
    // The shipped settings name the loopback adapter: the port opens without the port dialog.
    ASSERT_TRUE(WaitFor([] { return LinkSocket().IsOpen(); }, 10000));
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());

    // The gateway list, its Add with the gateway's address, then OK.
    int rowsAfterAdd = -1;
    QTimer::singleShot(0, [&rowsAfterAdd] {
        CGatewayView* view = theApp.gatewayView;
        ASSERT_NE(view, nullptr);
        QTimer::singleShot(0, view, [view] {
            CGatewaySetting* dialog = view->settingDlg;
            ASSERT_NE(dialog, nullptr);
            dialog->ipEdit->setText(QStringLiteral("127.0.0.2"));
            dialog->OnOkButton();
            QTimer::singleShot(20000, dialog, [dialog] { dialog->reject(); });  // never hangs
        });
        view->OnAdd();
        rowsAfterAdd = view->list->GetItemCount();
        view->OnOk();
    });
    ASSERT_TRUE(g_mainFrame->OnCommand(ID_SETTING_MANAGER));
    EXPECT_EQ(rowsAfterAdd, 1);
    CXListBox* output = g_mainFrame->outputWnd->outputList;
    bool addLineOk = false;
    for (int i = 0; i < output->GetCount(); ++i)
        addLineOk = addLineOk || output->GetLineText(i).endsWith(QStringLiteral("B0>Add Manager...OK."));
    EXPECT_TRUE(addLineOk);

    // The bus in the tree; selecting it and then the root lists it online.
    CViewTree* tree = g_mainFrame->classView->tree;
    const auto items = tree->findItems(QStringLiteral("Link#B0"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(items.size(), 1);
    tree->setCurrentItem(items.first());
    EXPECT_EQ(g_mainFrame->classView->selectedPath, "B0");
    tree->setCurrentItem(g_mainFrame->classView->rootItem);
    CDriverListView* list = theApp.deviceListView;
    ASSERT_NE(list, nullptr);
    auto busRowOk = [list] {
        const XListCellData* status = list->listCtrl->CellData(0, 4);
        return list->listCtrl->GetItemCount() == 1 && list->listCtrl->GetItemText(0, 0) == "B0" &&
               list->listCtrl->GetItemText(0, 4) == "OK" && status && status->backColour == g_okColour;
    };
    EXPECT_TRUE(WaitFor(busRowOk, 5000));
    EXPECT_TRUE(sim.WaitForRequests(CMD_SET_CLOCK, 1, 2000));
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());

    QPointer<CMainFrame> frame = g_mainFrame;
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(WaitFor([&] { return frame.isNull(); }, 5000));
    EXPECT_EQ(theApp.ExitInstance(), 0);
    sim.Stop();
}

TEST_F(FirstBusTest, GatewaysOfTheDemoInstallationTakeTheBusNumbersChosenInTheList)
{
    ASSERT_NO_FATAL_FAILURE(Prepare());
    // The demo installation: gateway 0 on 127.0.0.2, gateway 1 on 127.0.0.3, on the folder's DESPORT.
    std::string error;
    auto scenario = devsim::LoadScenarioFile((kSource + QStringLiteral("/tools/devsim/scenarios/demo.json")).toStdString(),
                                             &error);
    ASSERT_TRUE(scenario) << error;
    scenario->port = 0;  // the system chooses a free one
    devsim::Simulator sim(*scenario);
    ASSERT_TRUE(sim.Start(0, &error)) << error;
    WriteSetting("DESPORT", std::to_string(sim.Port()));

    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    ASSERT_NE(g_mainFrame, nullptr);
    ASSERT_TRUE(WaitFor([] { return LinkSocket().IsOpen(); }, 10000));

    // In one session of the gateway list: bus 0 on the first gateway, bus 3 on the second.
    struct Add {
        const char* bus;
        const char* ip;
        int gateway;  // the simulator's
    };
    const Add adds[] = {{"0", "127.0.0.2", 0}, {"3", "127.0.0.3", 1}};
    std::vector<int> rowsAfterAdd;
    QTimer::singleShot(0, [&] {
        CGatewayView* view = theApp.gatewayView;
        ASSERT_NE(view, nullptr);
        for (const Add& add : adds) {
            QTimer::singleShot(0, view, [view, add] {
                CGatewaySetting* dialog = view->settingDlg;
                ASSERT_NE(dialog, nullptr);
                dialog->busCombo->setCurrentIndex(dialog->busCombo->findText(QString::fromLatin1(add.bus)));
                dialog->ipEdit->setText(QString::fromLatin1(add.ip));
                dialog->OnOkButton();
                QTimer::singleShot(20000, dialog, [dialog] { dialog->reject(); });  // never hangs
            });
            view->OnAdd();
            rowsAfterAdd.push_back(view->list->GetItemCount());
        }
        view->OnOk();
    });
    ASSERT_TRUE(g_mainFrame->OnCommand(ID_SETTING_MANAGER));
    EXPECT_EQ(rowsAfterAdd, (std::vector<int>{1, 2}));
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());

    CXListBox* output = g_mainFrame->outputWnd->outputList;
    CViewTree* tree = g_mainFrame->classView->tree;
    for (const Add& add : adds) {
        SCOPED_TRACE(add.bus);
        const QString bus = QStringLiteral("B") + QString::fromLatin1(add.bus);
        bool addLineOk = false;
        for (int i = 0; i < output->GetCount(); ++i)
            addLineOk = addLineOk || output->GetLineText(i).endsWith(bus + QStringLiteral(">Add Manager...OK."));
        EXPECT_TRUE(addLineOk);
        EXPECT_EQ(tree->findItems(QStringLiteral("Link#") + bus, Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
        // The gateway took the bus number; the set-up command went to its own address.
        sim.WithInstallation([&](devsim::Installation& i) {
            EXPECT_EQ(i.Gateways()[static_cast<std::size_t>(add.gateway)].bus, std::stoi(add.bus));
        });
        bool setupToGateway = false;
        for (const devsim::ReceivedRequest& r : sim.Requests())
            setupToGateway = setupToGateway || (r.frame.command == CMD_GATEWAY_SETUP && r.gateway == add.gateway &&
                                                !r.viaBroadcast && r.frame.data.size() == 7 &&
                                                r.frame.data[0] == std::stoi(add.bus));
        EXPECT_TRUE(setupToGateway);
        db::Recordset rs;
        ASSERT_TRUE(rs.Open(QStringLiteral("SELECT CtrlMAC FROM MachineTab WHERE CtrId=?"), {db::Value(bus)}));
        ASSERT_FALSE(rs.IsEOF());
        EXPECT_EQ(rs.GetString(QStringLiteral("CtrlMAC")), QString::fromLatin1(add.ip));
    }

    // Selecting a bus and then the root lists both buses online.
    tree->setCurrentItem(tree->findItems(QStringLiteral("Link#B3"), Qt::MatchExactly | Qt::MatchRecursive).value(0));
    EXPECT_EQ(g_mainFrame->classView->selectedPath, "B3");
    tree->setCurrentItem(g_mainFrame->classView->rootItem);
    CDriverListView* list = theApp.deviceListView;
    ASSERT_NE(list, nullptr);
    auto rowOnline = [list](int row, const char* id) {
        const XListCellData* status = list->listCtrl->CellData(row, 4);
        return list->listCtrl->GetItemText(row, 0) == QLatin1String(id) && list->listCtrl->GetItemText(row, 4) == "OK" &&
               status && status->backColour == g_okColour;
    };
    EXPECT_TRUE(WaitFor([&] { return list->listCtrl->GetItemCount() == 2 && rowOnline(0, "B0") && rowOnline(1, "B3"); },
                        5000));

    QPointer<CMainFrame> frame = g_mainFrame;
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(WaitFor([&] { return frame.isNull(); }, 5000));
    EXPECT_EQ(theApp.ExitInstance(), 0);
    sim.Stop();
}

} // namespace
