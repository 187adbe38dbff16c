// The Wi-Fi and RS485 pages as the pane's sheet holds them: a reply or time-out reaches a page
// only while its sheet is open; after the sheet closed, none reaches any page.
#include "PaneFixture.h"

#include "app/Wiring.h"
#include "support/FakeDeviceShell.h"
#include "link/core/Commands.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

namespace {

// The test registers the device resource pages, then for each case opens the sheet through
// OnSettingResource and checks each reply twice: once while its page is shown, and once after the
// sheet has been accepted.
TEST_F(PaneTest, WifiAndRs485PagesTakeRepliesOnlyWhileTheirSheetIsOpen)
{
    RegisterDeviceResourcePages();
    // The pages' log lines (the main frame's Output in the program).
    testshell::FakeDeviceShell deviceShell;
    // Every log call from the pages lands in output, so the size and last line of output show what
    // one delivered reply did.
    deviceShell.logOutput = [this](int n, int t, int b, const QString& s) { output.push_back({n, t, b, s}); };
    struct Reply {
        int purpose, command, kind;
        std::vector<std::uint8_t> data;
    };
    const Reply password{589, CMD_SET_REMOTE_PASSWORD, 101, {'Y', 0}};
    const Reply code{591, CMD_MODBUS_MASTER_CODES, 90, {'Y'}};
    const Reply serial{592, CMD_WRITE_MODBUS_SERIAL, 88, {'Y'}};
    struct Case {
        const char *id, *type;
        std::uint8_t master;
        std::vector<Reply> replies;  // in tab order
    };
    // Each case gives a resource id and type plus the master put into sheetTarget; replies holds
    // one entry per page the sheet must show, which the PageCount check confirms.
    const Case cases[] = {{"B0R0", "COM_WIFI", 0x7E, {password}},
                          {"B0M1R0", "COM_MASTER_RS485", 1, {code, serial}},
                          {"B0M1R1", "COM_SLAVE_RS485", 1, {serial}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const QString id = QString::fromLatin1(c.id);
        const int row = AddRow(id, id.right(1).toInt(), QStringLiteral("X"), QStringLiteral("COM"),
                               QString::fromLatin1(c.type), QStringLiteral("X"));
        Anchor(row);
        pane->sheetTarget.bus = 0;
        pane->sheetTarget.master = c.master;
        // With bus 0 the source address is the master value alone.
        const std::uint32_t source = c.master;  // bus 0
        bool ran = false;
        // runSheet stands in for the modal run: it shows the sheet, switches to each tab before
        // delivering that tab's reply, expects exactly one log line ending in "OK.", then accepts.
        shell.runSheet = [&](CPropertySheet& sheet) -> int {
            ran = true;
            EXPECT_EQ(sheet.PageCount(), static_cast<int>(c.replies.size()));
            sheet.show();
            for (int tab = 0; tab < static_cast<int>(c.replies.size()); ++tab) {
                const Reply& r = c.replies[static_cast<std::size_t>(tab)];
                sheet.Tabs()->setCurrentIndex(tab);
                output.clear();
                EXPECT_TRUE(link.Deliver(r.purpose, r.command, r.data, source, r.kind)) << r.purpose;
                EXPECT_EQ(output.size(), 1u) << r.purpose;
                if (!output.empty())
                    EXPECT_TRUE(output[0].line.endsWith(QStringLiteral("OK."))) << output[0].line.toStdString();
            }
            sheet.accept();
            return 1;
        };
        pane->OnSettingResource();
        EXPECT_TRUE(ran);
        // Once the sheet has closed every open-page pointer must be null, so below no page takes a
        // reply, Expire must report 0, nothing is logged and no message box is shown.
        EXPECT_TRUE(pane->openPages.AllNull());
        output.clear();
        platform::TakeShownMessageBoxes();
        for (const Reply& r : c.replies) {
            EXPECT_FALSE(link.Deliver(r.purpose, r.command, r.data, source, r.kind)) << r.purpose;
            link.Send(MakeRequest(0, source, static_cast<std::uint8_t>(r.command), std::vector<std::uint8_t>{0},
                                  r.purpose, 100));
        }
        EXPECT_EQ(link.Expire(), 0);
        EXPECT_TRUE(output.empty());
        EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
        // The row goes so the next case starts from the same list.
        pane->resourceList->DeleteItem(row);
    }
}

} // namespace
