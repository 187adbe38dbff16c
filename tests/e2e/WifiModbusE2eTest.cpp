// Wi-Fi access control and the RS485 pages as a new user meets them on the demo installation:
// the phone address list sent to both bus controllers with the filter on, the remote-access
// password of bus 0 changed (and refused with a wrong old password), two Modbus codes of B0M0
// downloaded and its serial settings read and saved. The password digits end up in no log
// list and no day file.
#include "app/LightingApp.h"
#include "app/commands/TestSeam.h"
#include "app/mainframe/MainFrame.h"
#include "app/output/OutputWnd.h"
#include "common/controls/PropertySheet.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/frame/CommandIds.h"
#include "common/output/XListBox.h"
#include "devices/ClassView.h"
#include "devices/modbus/ModbusPages.h"
#include "devices/wifi/WifiMacControl.h"
#include "devices/wifi/WifiSetting.h"
#include "link/Link.h"
#include "platform/MessageBox.h"
#include "project/PropertiesWnd.h"
#include "support/FakeProjectShell.h"

#include "PaneWalk.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace e2e;

// Adds log-list readers and a property-page finder to the pane walk.
class WifiModbusWalkTest : public PaneWalkFixture {
protected:
    // Reads every line of a log list in display order.
    static QStringList Lines(CXListBox* list)
    {
        QStringList lines;
        for (int i = 0; i < list->GetCount(); ++i)
            lines << list->GetLineText(i);
        return lines;
    }
    // Counts lines ending with the given text. Exact counts show that each step was logged once
    // and not repeated.
    static int OutputCount(const QString& ending)
    {
        int n = 0;
        for (const QString& line : Lines(g_mainFrame->outputWnd->outputList))
            n += line.endsWith(ending) ? 1 : 0;
        return n;
    }
    static bool OutputHas(const QString& ending) { return OutputCount(ending) > 0; }
    // Returns the first page of the sheet that is of type Page, and its index when asked. With no
    // such page it returns nullptr and leaves the index untouched.
    template <class Page>
    static Page* PageOf(CPropertySheet& sheet, int* index = nullptr)
    {
        for (int i = 0; i < sheet.PageCount(); ++i)
            if (auto* p = qobject_cast<Page*>(sheet.Page(i))) {
                if (index)
                    *index = i;
                return p;
            }
        return nullptr;
    }

};

TEST_F(WifiModbusWalkTest, AddressFilterPasswordCodesAndSerialSettings)
{
    ASSERT_NO_FATAL_FAILURE(StartDemo());
    // Written before StartUp. The final check that the capture list holds lines relies on capture
    // display being on.
    WriteSetting("CAPTUREDISPLAY", "1");
    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    ASSERT_NE(Pane(), nullptr);
    // Waits for the link socket, so that the sends below reach the simulator.
    ASSERT_TRUE(WaitFor([] { return LinkSocket().IsOpen(); }, 10000));

    // "Wifi Management Control...": two addresses, the filter on, Send.
    const QString macs[] = {QStringLiteral("12-34-56-78-9A-BC"), QStringLiteral("02:00:00:AB:CD:EF")};
    bool sent = false;
    // Runs once OnCommand has opened the management dialog and entered its loop. The inner timer,
    // tied to the dialog, handles the add dialog that addButton opens.
    QTimer::singleShot(0, [&] {
        CWifiMacControl* dialog = theApp.wifiMacDialog;
        ASSERT_NE(dialog, nullptr);
        QTimer::singleShot(0, dialog, [&macs] {
            CAddWifiMac* add = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<CAddWifiMac*>(w); d && d->isVisible())
                    add = d;
            ASSERT_NE(add, nullptr);
            for (const QString& mac : macs) {
                add->macEdit->setText(mac);
                add->remarkEdit->setText(QStringLiteral("phone"));
                add->addButton->click();
            }
            add->cancelButton->click();
        });
        // Blocks until the inner timer has added both addresses and cancelled the add dialog.
        dialog->addButton->click();
        EXPECT_EQ(dialog->list->GetItemCount(), 2);
        dialog->filterCheck->click();
        EXPECT_TRUE(dialog->filterCheck->isChecked());
        dialog->sendButton->click();
        // Sending goes to both bus controllers, so the wait allows up to 60 s.
        sent = WaitFor([dialog] { return !dialog->Sending(); }, 60000);
        // Closing the dialog lets OnCommand return, after which the application no longer holds
        // the dialog.
        dialog->reject();
    });
    ASSERT_TRUE(g_mainFrame->OnCommand(ID_WIFI_MANAGEMENT));
    EXPECT_TRUE(sent);
    EXPECT_EQ(theApp.wifiMacDialog, nullptr);
    for (int bus = 0; bus < 2; ++bus) {
        SCOPED_TRACE(bus);
        const QString b = QStringLiteral("B%1 >").arg(bus);
        // Each bus logs the filter, the clear and each address exactly once.
        EXPECT_EQ(OutputCount(b + QStringLiteral("Set mac filter...OK.")), 1);
        EXPECT_EQ(OutputCount(b + QStringLiteral("Clear mac ...OK.")), 1);
        for (const QString& mac : macs)
            EXPECT_EQ(OutputCount(b + QStringLiteral("Set mac: ") + mac + QStringLiteral(" ...OK.")), 1);
    }
    simulator_->WithInstallation([](devsim::Installation& i) {
        for (const devsim::GatewayState& g : i.Gateways()) {
            EXPECT_TRUE(g.wifiFilterOn);
            const std::vector<std::vector<std::uint8_t>> expected = {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC},
                                                                     {0x02, 0x00, 0x00, 0xAB, 0xCD, 0xEF}};
            EXPECT_EQ(g.wifiMacs, expected);
        }
    });

    // Bus B0's Wi-Fi resource: the password changed from 123456, then the old one refused.
    Select(QStringLiteral("Gateway 1#B0"));
    ASSERT_GE(Anchor(4, QStringLiteral("COM_WIFI")), 0);
    bool ran = false;
    // The fake shell replaces the running of property sheets. runSheet returns 0 without setting
    // ran when the wanted page is missing, so the EXPECT_TRUE(ran) check then fails.
    testshell::FakeProjectShell shell;
    shell.runSheet = [&](CPropertySheet& sheet) {
        sheet.show();
        CWifiSetting* page = PageOf<CWifiSetting>(sheet);
        if (!page)
            return 0;
        ran = true;
        EXPECT_EQ(page->oldEdit->echoMode(), QLineEdit::Password);
        EXPECT_EQ(page->newEdit->echoMode(), QLineEdit::Password);
        page->oldEdit->setText(QStringLiteral("123456"));
        page->newEdit->setText(QStringLiteral("654321"));
        page->setButton->click();
        // The first Set must be logged as OK before the second is clicked with the same old
        // password.
        EXPECT_TRUE(WaitFor([] { return OutputHas(QStringLiteral(">Set remote access password ... OK.")); }, 10000));
        page->setButton->click();  // 123456 is no longer the password
        EXPECT_TRUE(WaitFor(
            [] { return OutputHas(QStringLiteral(">Set remote access password ... Failure.The old password is error.")); },
            10000));
        sheet.accept();
        return 1;
    };
    // Opens the selected resource's property sheet through the shell's runSheet.
    Choose(32844);
    EXPECT_TRUE(ran);
    simulator_->WithInstallation(
        [](devsim::Installation& i) { EXPECT_EQ(i.Gateways()[0].spec.password, std::string("654321")); });

    // Controller B0M0's RS485 master resource: two codes sent, then the serial settings.
    Select(QStringLiteral("Controller 0-0#M0"));
    ASSERT_GE(Anchor(4, QStringLiteral("COM_MASTER_RS485")), 0);
    ran = false;
    shell.runSheet = [&](CPropertySheet& sheet) {
        sheet.show();
        int baudIndex = -1;
        CModbusMasterCode* codes = PageOf<CModbusMasterCode>(sheet);
        CModbusBaudrate* baud = PageOf<CModbusBaudrate>(sheet, &baudIndex);
        if (!codes || !baud)
            return 0;
        ran = true;
        EXPECT_EQ(sheet.Tabs()->tabText(0), QStringLiteral("Code List"));
        EXPECT_EQ(sheet.Tabs()->tabText(baudIndex), QStringLiteral("Baudrate"));
        const struct {
            const char *number, *data, *remark;
        } entries[] = {{"1", "01 03 00 00 00 0A", "read holding registers"}, {"2", "01 06 00 01 00 FF", "write one"}};
        for (const auto& e : entries) {
            codes->numberEdit->setText(QString::fromLatin1(e.number));
            codes->dataEdit->setText(QString::fromLatin1(e.data));
            codes->remarkEdit->setText(QString::fromLatin1(e.remark));
            codes->addButton->click();
        }
        EXPECT_EQ(codes->list->GetItemCount(), 2);
        codes->sendButton->click();
        EXPECT_TRUE(WaitFor([codes] { return !codes->Sending(); }, 20000));
        for (int row = 0; row < codes->list->GetItemCount(); ++row)
            EXPECT_EQ(codes->list->GetItemText(row, CModbusMasterCode::COL_STATUS), QStringLiteral("Send OK")) << row;

        // Switches to the Baudrate tab before using its buttons, as a user would.
        sheet.Tabs()->setCurrentIndex(baudIndex);
        baud->readButton->click();
        EXPECT_TRUE(WaitFor([] { return OutputHas(QStringLiteral(">Read baudrate ... OK.")); }, 10000));
        EXPECT_EQ(baud->baudCombo->currentText(), QStringLiteral("9600"));
        // A typed baud rate that names no item: Save says so and writes nothing.
        platform::TakeShownMessageBoxes();
        // "300" is not one of the combo's items, so Save refuses with a box and sends nothing.
        baud->baudCombo->setEditText(QStringLiteral("300"));
        baud->saveButton->click();
        const auto boxes = platform::TakeShownMessageBoxes();
        EXPECT_EQ(boxes.size(), 1u);
        if (!boxes.empty())
            EXPECT_EQ(boxes[0].text, QStringLiteral("The Baudrate can not be empty, save failure."));
        // The chosen indexes are stored as they are: baud index 5 becomes baudRate 5 and parity
        // index 1 becomes parity 1 in the simulator.
        baud->baudCombo->setCurrentIndex(5);
        baud->dataBitCombo->setCurrentIndex(0);
        baud->parityCombo->setCurrentIndex(1);
        baud->saveButton->click();
        EXPECT_TRUE(WaitFor([] { return OutputHas(QStringLiteral(">Save baudrate ... OK.")); }, 10000));
        int saves = 0;  // the refused Save wrote no line
        for (const QString& line : Lines(g_mainFrame->outputWnd->outputList))
            saves += line.contains(QStringLiteral(">Save baudrate")) ? 1 : 0;
        EXPECT_EQ(saves, 1);
        sheet.accept();
        return 1;
    };
    Choose(32844);
    EXPECT_TRUE(ran);
    // Once the sheet is closed, the pane keeps no open page.
    EXPECT_TRUE(Pane()->openPages.AllNull());
    // Sending first deletes all codes on B0M0R0, then adds numbers 1 and 2, replacing the whole
    // list.
    EXPECT_TRUE(OutputHas(QStringLiteral("B0M0R0>Delete all modbus code ... OK.")));
    EXPECT_TRUE(OutputHas(QStringLiteral("B0M0R0>Add modbus code number 1 ... OK.")));
    EXPECT_TRUE(OutputHas(QStringLiteral("B0M0R0>Add modbus code number 2 ... OK.")));
    simulator_->WithInstallation([](devsim::Installation& i) {
        devsim::ControllerState* c = i.FindController(0, 0, 0);
        ASSERT_NE(c, nullptr);
        // Each stored code starts with its number, followed by two more bytes and then the six
        // typed data bytes.
        const std::vector<std::vector<std::uint8_t>> expected = {{1, 0, 0x06, 0x01, 0x03, 0x00, 0x00, 0x00, 0x0A},
                                                                 {2, 0, 0x06, 0x01, 0x06, 0x00, 0x01, 0x00, 0xFF}};
        EXPECT_EQ(c->spec.device.modbusCodes, expected);
        ASSERT_TRUE(c->spec.device.modbus.count(0));
        EXPECT_EQ(c->spec.device.modbus.at(0).baudRate, 5);
        EXPECT_EQ(c->spec.device.modbus.at(0).parity, 1);
    });

    // Neither password in any log, as text or as the bytes of its frame, nor in a day file.
    const QStringList secrets = {QStringLiteral("123456"), QStringLiteral("654321"),
                                 QStringLiteral("31 32 33 34 35 36"), QStringLiteral("36 35 34 33 32 31")};
    COutputWnd* wnd = g_mainFrame->outputWnd;
    int captured = 0;
    for (CXListBox* list : {wnd->outputList, wnd->eventList, wnd->captureList})
        for (const QString& line : Lines(list)) {
            // Counts capture lines so the scan cannot pass on an empty capture list.
            captured += list == wnd->captureList ? 1 : 0;
            for (const QString& s : secrets)
                EXPECT_FALSE(line.contains(s)) << line.toStdString();
        }
    EXPECT_GT(captured, 0);
    // Flushing writes the three lists into day files in the log folder, which are scanned next.
    wnd->FlushEventLog(0);
    wnd->FlushOutputLog(0);
    wnd->FlushCaptureLog(0);
    const QStringList files = QDir(COutputWnd::LogFolder()).entryList({QStringLiteral("*.log")}, QDir::Files);
    EXPECT_GE(files.size(), 2);
    for (const QString& name : files) {
        QFile f(QDir(COutputWnd::LogFolder()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = f.readAll();
        for (const QString& s : secrets)
            EXPECT_FALSE(bytes.contains(s.toLatin1())) << name.toStdString() << ": " << s.toStdString();
    }
}

} // namespace
