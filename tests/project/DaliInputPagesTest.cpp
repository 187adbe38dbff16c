// The key (495) and presence detector (590) pages as the pane's sheet holds them: the real
// pages in place of the stand-ins, on the pane's target and anchor row, the key's colour
// temperatures by the device tree's selection; a reply reaches a page only while its sheet
// is open.
#include "PaneFixture.h"

#include "app/Wiring.h"
#include "dali/DaliKeyPage.h"
#include "dali/DaliPirPage.h"
#include "link/core/Commands.h"
#include "link/model/DeviceModel.h"
#include "platform/Dispatcher.h"
#include "support/FakeDaliShell.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

TEST_F(PaneTest, KeyAndPirPagesAreRegisteredAndTakeRepliesOnlyWhileTheirSheetIsOpen)
{
    // Registered first, so the sheet the pane opens is built from the real pages.
    RegisterDeviceResourcePages();
    // Restores the shared model's device type when the test ends, even after a failed ASSERT.
    struct Guard {
        std::uint8_t type = g_deviceModel.buses[0].masters[1].slaves[10].deviceType;
        ~Guard()
        {
            g_deviceModel.buses[0].masters[1].slaves[10].deviceType = type;
        }
    } guard;
    std::vector<QString> lines;
    testshell::FakeDaliShell daliShell;
    daliShell.logOutput = [&lines](int, int, int, const QString& s) { lines.push_back(s); };
    // The key page's coolestEdit check below depends on this device type.
    g_deviceModel.buses[0].masters[1].slaves[10].deviceType = 0xE4;
    // The selection names the same bus, master and address as the pane's sheet target.
    shell.deviceSelection = [] {
        SelectedDevice s;
        s.target = SlaveTarget(0, 1, 10);
        return s;
    };
    struct Case {
        const char *id, *type;
        int resource, purpose;
        const char* objectName;
    };
    // Each case pairs a row id and type with its resource number, reply purpose and expected page
    // object name.
    const Case cases[] = {{"B0M1A10R2", "DI_DALI_KEY", 2, 495, "page495"}, {"B0M1A10R0", "DI_DALI_PIR", 0, 590, "page590"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const int row = AddRow(QString::fromLatin1(c.id), c.resource, QStringLiteral("X"), QStringLiteral("DI"),
                               QString::fromLatin1(c.type), QStringLiteral("X"));
        // The anchored row is the one whose sheet OnSettingResource opens.
        Anchor(row);
        pane->sheetTarget.bus = 0;
        pane->sheetTarget.master = 1;
        pane->sheetTarget.address = 10;
        bool ran = false;
        // Stands in for running the sheet modally. It shows the sheet, checks its first page,
        // starts a read, waits for the request to be sent, delivers replies, then accepts and
        // returns 1.
        shell.runSheet = [&](CPropertySheet& sheet) -> int {
            ran = true;
            sheet.show();
            CPropertyPage* page = sheet.Page(0);
            EXPECT_EQ(page->objectName(), c.objectName);
            if (auto* key = qobject_cast<CDALIKey*>(page)) {
                // Resource 2 shows as "Key 3".
                EXPECT_EQ(key->keyNumberCombo->currentText(), "Key 3");
                EXPECT_TRUE(key->coolestEdit->isVisibleTo(key));  // the selected slave is a 0xE4 key
                key->OnRead();
            } else if (auto* pir = qobject_cast<CDaliPir*>(page)) {
                EXPECT_EQ(sheet.PageCount(), 2);
                pir->OnRead();
            }
            QElapsedTimer t;
            t.start();
            // Pumps Qt events and queued invokes until the read request goes out, for up to 20 s.
            while (link.Sent().empty() && t.elapsed() < 20000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                platform::ProcessInvokes();
            }
            const auto sent = link.Sent();
            EXPECT_FALSE(sent.empty());
            if (!sent.empty()) {
                EXPECT_EQ(sent[0].destination, 0x0001u);
                // The fourth byte carries the case's resource number.
                EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{0x80, 0xE4, 0xA3, std::uint8_t(c.resource), 0}));
                EXPECT_TRUE(QString::fromStdString(sent[0].log).startsWith(QString::fromLatin1(c.id) + ">"))
                    << sent[0].log;
            }
            lines.clear();
            // From controller 1: taken (a refusal appends "Failure."); from controller 2: not.
            EXPECT_TRUE(link.Deliver(c.purpose, 4, {'N'}, 0x0001, 0xA3));
            EXPECT_TRUE(link.Deliver(c.purpose, 4, {'N'}, 0x0002, 0xA3));
            // Exactly one line shows only controller 1's reply reached the page.
            EXPECT_EQ(lines, (std::vector<QString>{QStringLiteral("Failure.")}));
            sheet.accept();
            return 1;
        };
        pane->OnSettingResource();
        EXPECT_TRUE(ran);
        // Once the sheet is closed no page stays registered, so the later reply is not taken and
        // logs nothing.
        EXPECT_TRUE(pane->openPages.AllNull());
        lines.clear();
        EXPECT_FALSE(link.Deliver(c.purpose, 4, {'N'}, 0x0001, 0xA3));
        EXPECT_TRUE(lines.empty());
        // Removing the row and the sent log lets the next case start from an empty Sent list.
        pane->resourceList->DeleteItem(row);
        link.ClearSent();
    }
}

} // namespace
