// The gear scan as a new user meets it on the demo installation: the administrator logged in,
// controller B0M1 selected, "Scan Slave..." and Scan; the three gear listed with B0M1A0
// "Exist"; the test install on B0M1A1 seen in the simulator's gear levels; B0M1A2 given
// address 5; B0M1A1 added with a name, then Add all; the gear found under B0M1 in the tree and
// in the device list with their groups.
#include "app/LightingApp.h"
#include "app/commands/TestSeam.h"
#include "app/mainframe/MainFrame.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/frame/CommandIds.h"
#include "devices/ClassView.h"
#include "devices/DriverListView.h"
#include "devices/slavescan/AddSlave.h"
#include "devices/slavescan/ScanSlave.h"
#include "devices/slavescan/SlaveChangeID.h"
#include "link/DeviceLink.h"
#include "link/Purposes.h"
#include "platform/MessageBox.h"

#include "DemoFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QScopeGuard>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

using namespace e2e;

class GearScanWalkTest : public DemoFixture {
protected:
    void StartDemo()
    {
        ASSERT_NO_FATAL_FAILURE(DemoFixture::StartDemo());
        simulator_->WithInstallation([this](devsim::Installation& i) {
            i.levelLog = [this](const std::string& line) {
                std::lock_guard<std::mutex> lock(levelsMutex_);
                levels_.push_back(line);
            };
        });
    }

    bool LevelSeen(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(levelsMutex_);
        return std::find(levels_.begin(), levels_.end(), line) != levels_.end();
    }

    static CClassView* Tree() { return g_mainFrame ? g_mainFrame->classView : nullptr; }
    static QTreeWidgetItem* Item(const QString& text)
    {
        const auto items = Tree()->tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.size() == 1 ? items.first() : nullptr;
    }

    std::mutex levelsMutex_;
    std::vector<std::string> levels_;
};

TEST_F(GearScanWalkTest, ScanTestInstallReaddressAndAddTheDemoGear)
{
    StartDemo();
    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    ASSERT_EQ(theApp.userRights, 0);
    ASSERT_TRUE(WaitFor([] { return Link().PortOpen(); }, 10000));  // the frame opens the port a second after start
    QTreeWidgetItem* controller = Item(QStringLiteral("Controller 0-1#M1"));
    ASSERT_NE(controller, nullptr);
    Tree()->tree->setCurrentItem(controller);
    QCoreApplication::processEvents();

    bool walked = false;
    QTimer::singleShot(0, [&] {
        CScanSlave* scan = theApp.scanSlave;
        ASSERT_NE(scan, nullptr);
        auto close = qScopeGuard([scan] { scan->okButton->click(); });
        EXPECT_EQ(scan->controllerBox->currentText(), "B0M1");
        scan->scanButton->click();
        ASSERT_TRUE(WaitFor([scan] { return scan->progress->format() == "Completed"; }, 30000));
        ASSERT_EQ(scan->list->GetItemCount(), 3);
        EXPECT_EQ(scan->list->GetItemText(0, 0), "B0M1A0");
        EXPECT_EQ(scan->list->GetItemText(0, 4), "Exist");
        EXPECT_EQ(scan->list->GetItemText(1, 0), "B0M1A1");
        EXPECT_EQ(scan->list->GetItemText(2, 0), "B0M1A2");

        // The test install on B0M1A1, 0.5 s steps.
        scan->list->selectRow(1);
        scan->intervalBox->setCurrentIndex(0);
        scan->offMaxCheck->click();
        EXPECT_TRUE(WaitFor([this] { return LevelSeen("B0M1A1 level 254") && LevelSeen("B0M1A1 level 0"); }, 15000));
        scan->offMaxCheck->click();
        EXPECT_TRUE(WaitFor([scan] { return !scan->TimerActive(CScanSlave::TIMER_TEST); }, 15000));

        // B0M1A2 to address 5.
        scan->list->selectRow(2);
        QTimer::singleShot(0, [scan] {
            CSlaveChangeID* change = scan->changeIdDlg;
            ASSERT_NE(change, nullptr);
            change->addressList->setCurrentIndex(5);
            change->changeButton->click();
        });
        scan->changeIdButton->click();
        EXPECT_EQ(scan->list->GetItemText(2, 0), "B0M1A5");

        // B0M1A1 with a name, then Add all.
        scan->list->selectRow(1);
        QTimer::singleShot(0, [scan] {
            CAddSlave* add = scan->addSlaveDlg;
            ASSERT_NE(add, nullptr);
            add->nameEdit->setText(QStringLiteral("Desk"));
            add->locationEdit->setText(QStringLiteral("Office"));
            add->okButton->click();
        });
        scan->addButton->click();
        EXPECT_EQ(scan->list->GetItemText(1, 4), "Exist");
        scan->addAllCheck->click();
        EXPECT_TRUE(WaitFor([scan] { return !scan->AddingAll(); }, 20000));
        walked = true;
    });
    g_mainFrame->OnCommand(ID_SCAN_SLAVE);
    ASSERT_TRUE(walked);
    EXPECT_EQ(theApp.scanSlave, nullptr);
    QCoreApplication::processEvents();

    // Under B0M1 in the tree, and in the device list with their groups.
    ASSERT_NE(Item(QStringLiteral("Desk#A1")), nullptr);
    ASSERT_NE(Item(QStringLiteral("DALI-COLOUR#A5")), nullptr);
    EXPECT_EQ(Item(QStringLiteral("Desk#A1"))->parent(), controller);
    Tree()->tree->setCurrentItem(controller);
    QCoreApplication::processEvents();
    CDriverListView* list = theApp.deviceListView;
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(WaitFor([list] {
        const int a1 = list->FindRowById(QStringLiteral("B0M1A1"));
        const int a5 = list->FindRowById(QStringLiteral("B0M1A5"));
        return a1 >= 0 && a5 >= 0 && list->listCtrl->GetItemText(a1, 3) == "G0\\G2" &&
               list->listCtrl->GetItemText(a5, 3) == "G2\\G8";
    }, 15000));
}

} // namespace
