// The controller scan as a new user walks it on the demo installation of the read-me: log in as
// administrator, select bus B1, scan, give the new controller a free number, add it, see it in
// the tree and the device list, then write a serial number into the grounded controller B1M2.
#include "app/LightingApp.h"
#include "app/commands/TestSeam.h"
#include "app/mainframe/MainFrame.h"
#include "app/users/SerialNumberPassword.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/frame/CommandIds.h"
#include "devices/ClassView.h"
#include "devices/DriverListView.h"
#include "devices/mastscan/AddingMaster.h"
#include "devices/mastscan/MasterChangeID.h"
#include "devices/mastscan/ScanMaster.h"
#include "devices/mastscan/SerialNumbarWrite.h"
#include "link/Link.h"
#include "platform/MessageBox.h"

#include "DemoFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace e2e;

class ControllerScanWalk : public DemoFixture {
protected:
    // Null before the main frame exists or after it is gone.
    static CClassView* Tree() { return g_mainFrame ? g_mainFrame->classView : nullptr; }
    static QTreeWidgetItem* Item(const QString& text)
    {
        // Returns the first item whose text matches exactly, searching every level of the tree, or
        // null when none does.
        const auto items = Tree()->tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }
    // Runs fn inside the next modal dialog's own loop.
    static void InNextModal(std::function<void()> fn) { QTimer::singleShot(0, std::move(fn)); }

};

TEST_F(ControllerScanWalk, ScanRenumberAddAndWriteASerialNumber)
{
    StartDemo();
    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    ASSERT_TRUE(WaitFor([] { return LinkSocket().IsOpen(); }, 10000));
    QTreeWidgetItem* bus = Item(QStringLiteral("Gateway 2#B1"));
    ASSERT_NE(bus, nullptr);
    Tree()->tree->setCurrentItem(bus);
    QCoreApplication::processEvents();
    // Message boxes are scripted from here on, so any box the scan raises does not wait for a
    // click.
    platform::SetMessageBoxScripted(true);

    QStringList rows;
    QString changedId;
    // The walk is queued before OnCommand at 357 opens the scan dialog modally. It runs inside
    // that dialog's loop, and OnCommand returns only after the OK click at 355 closes it.
    InNextModal([&] {
        CScanMaster* scan = theApp.scanMaster;
        ASSERT_NE(scan, nullptr);
        // The bus combo follows the tree selection made at 309.
        EXPECT_EQ(scan->busCombo->currentText(), "B1");
        scan->scanButton->click();
        // About ten seconds: the scan window, then the numbers, types and versions.
        ASSERT_TRUE(WaitFor([scan] { return !scan->Scanning(); }, 40000));
        // The rows are copied out for the comparison after OnCommand, since a failed ASSERT inside
        // this lambda only leaves the lambda.
        for (int row = 0; row < scan->list->GetItemCount(); ++row) {
            QStringList cells;
            for (int c = 0; c <= CScanMaster::COL_STATUS; ++c)
                cells << scan->list->GetItemText(row, c);
            rows << cells.join('|');
        }
        // A row with an empty status is a controller not yet in the project. The last such row is
        // taken; B1M1 is expected to be that row.
        int fresh = -1;
        for (int row = 0; row < scan->list->GetItemCount(); ++row)
            if (scan->list->GetItemText(row, CScanMaster::COL_STATUS).isEmpty())
                fresh = row;
        ASSERT_GE(fresh, 0);
        scan->list->SetSelectionMark(fresh);

        // Change ID to a free number.
        InNextModal([&] {
            CMasterChangeID* change = scan->changeIdDlg;
            ASSERT_NE(change, nullptr);
            change->numberList->setCurrentIndex(change->numberList->findText(QStringLiteral("B1M6")));
            change->okButton->click();
            EXPECT_TRUE(WaitFor([change] { return change->okButton->isEnabled(); }, 10000));
            change->reject();
        });
        scan->changeIdButton->click();
        // Read after the Change ID dialog has closed; the fresh row is then expected to show B1M6.
        changedId = scan->list->GetItemText(fresh, CScanMaster::COL_ID);

        // Add it with a name.
        InNextModal([&] {
            CAddingMaster* add = scan->addDlg;
            ASSERT_NE(add, nullptr);
            add->nameEdit->setText(QStringLiteral("Porch"));
            add->okButton->click();
        });
        scan->addButton->click();
        // Closing the scan dialog ends its loop and lets OnCommand return.
        scan->okButton->click();
    });
    ASSERT_TRUE(g_mainFrame->OnCommand(ID_SCAN_CONTROLLER));
    EXPECT_EQ(theApp.scanMaster, nullptr);
    // Column 1 of each expected row is copied from the row itself, so only the other columns are
    // compared.
    EXPECT_EQ(rows, QStringList({"B1M0|" + rows.value(0).section('|', 1, 1) + "|2A0003|07|Exist",
                                 "B1M2|" + rows.value(1).section('|', 1, 1) + "|2A0004|06|Exist",
                                 "B1M4|" + rows.value(2).section('|', 1, 1) + "|2A0007|05|Exist",
                                 "B1M3|" + rows.value(3).section('|', 1, 1) + "|2A0005|07|Exist",
                                 "B1M1|" + rows.value(4).section('|', 1, 1) + "|2A0006|03|"}))
        << rows.join('\n').toStdString();
    EXPECT_EQ(changedId, "B1M6");
    // The added controller appears under bus B1 with the name and number given in the dialogs.
    QTreeWidgetItem* porch = Item(QStringLiteral("Porch#M6"));
    ASSERT_NE(porch, nullptr);
    EXPECT_EQ(porch->parent(), Item(QStringLiteral("Gateway 2#B1")));
    // Selecting the bus again fills the device list, which may take up to 5 s to show B1M6.
    Tree()->tree->setCurrentItem(Item(QStringLiteral("Gateway 2#B1")));
    QCoreApplication::processEvents();
    CXListctrl* list = theApp.deviceListView->listCtrl;
    EXPECT_TRUE(WaitFor(
        [list] {
            for (int row = 0; row < list->GetItemCount(); ++row)
                if (list->GetItemText(row, 0) == "B1M6")
                    return true;
            return false;
        },
        5000));

    // Again: the hidden corner, the access code, a serial number into B1M2.
    QString log;
    InNextModal([&] {
        CScanMaster* scan = theApp.scanMaster;
        ASSERT_NE(scan, nullptr);
        // The nesting follows the dialogs. The double click at 401 opens the password dialog.
        // Inside its loop, the serial-write step is queued before OK, so it runs once the write
        // dialog opens.
        InNextModal([&] {
            auto* password = qobject_cast<CSerialNumberPassword*>(QApplication::activeModalWidget());
            ASSERT_NE(password, nullptr);
            password->passwordEdit->setText(QStringLiteral("BRCTVELGM7305"));
            InNextModal([&] {
                CSerialNumbarWrite* write = scan->serialWriteDlg;
                ASSERT_NE(write, nullptr);
                write->numberEdit->setText(QStringLiteral("1193046"));
                write->writeButton->click();
                EXPECT_TRUE(WaitFor([write] { return write->logText.contains("OK."); }, 5000));
                log = write->logText;
                write->reject();
            });
            password->okButton->click();
        });
        QTest::mouseDClick(scan->serialWriteEntry, Qt::LeftButton);
        // Reached after the nested dialogs have closed; this closes the scan dialog, so OnCommand
        // at 404 returns.
        scan->okButton->click();
    });
    ASSERT_TRUE(g_mainFrame->OnCommand(ID_SCAN_CONTROLLER));
    const QString written_line = QString::fromUtf8(">Write the serial number\xef\xbc\x9a" "123456...OK.");
    // The log shows 123456 for the number typed as 1193046; 0x123456 equals 1193046.
    EXPECT_TRUE(log.contains(written_line)) << log.toStdString();
    bool written = false;
    // Looks at every controller on the second gateway, bus B1, for the written serial number.
    simulator_->WithInstallation([&](devsim::Installation& i) {
        for (const auto& c : i.Gateways()[1].controllers)
            written = written || c.spec.device.serial == 1193046;
    });
    EXPECT_TRUE(written);
    // Empties the message boxes recorded while scripted.
    platform::TakeShownMessageBoxes();

    QPointer<CMainFrame> frame = g_mainFrame;
    EXPECT_TRUE(frame->close());
    // The frame deletes itself after closing; the QPointer shows when that has happened.
    EXPECT_TRUE(WaitFor([&] { return frame.isNull(); }, 5000));
    EXPECT_EQ(theApp.ExitInstance(), 0);
}

} // namespace
