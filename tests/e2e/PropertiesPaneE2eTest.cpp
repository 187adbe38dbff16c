// The properties pane as a new user meets it on the demo installation: a controller's
// resources, hand switching of a light, the input parameters of an analogue input read and
// saved, and a resource without settings.
#include "app/LightingApp.h"
#include "app/commands/TestSeam.h"
#include "app/mainframe/MainFrame.h"
#include "app/output/OutputWnd.h"
#include "common/controls/PropertySheet.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/output/XListBox.h"
#include "devices/ClassView.h"
#include "link/Link.h"
#include "platform/MessageBox.h"
#include "project/InputParameterPages.h"
#include "project/PropertiesWnd.h"
#include "project/ResourceEdit.h"
#include "support/FakeProjectShell.h"

#include "PaneWalk.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace e2e;

// Adds nothing to the walk's helpers; the demo start and the clean-up come from the fixture chain.
class PropertiesWalkTest : public PaneWalkFixture {};

TEST_F(PropertiesWalkTest, ResourcesSwitchingAndInputParameters)
{
    StartDemo();
    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    ASSERT_NE(Pane(), nullptr);
    // The switching and the Read/Save further down go over the link, so the test waits up to 10 s
    // for its socket before driving the pane.
    ASSERT_TRUE(WaitFor([] { return LinkSocket().IsOpen(); }, 10000));

    // A controller's resources under its path.
    Select(QStringLiteral("Controller 0-1#M1"));
    EXPECT_EQ(Pane()->GetCaption(), QStringLiteral("Resources -B0M1"));
    EXPECT_EQ(Pane()->resourceList->GetItemCount(), 24);
    EXPECT_EQ(Pane()->resourceList->GetItemText(3, 0), QStringLiteral("B0M1R3"));
    EXPECT_EQ(Pane()->resourceList->GetItemText(3, 2), QStringLiteral("DALI_GROUP0"));

    // One renamed in the name dialog.
    ASSERT_GE(Anchor(0, QStringLiteral("B0M1R3")), 0);
    bool renamed = false;
    // renamed is checked right after Choose returns, so the test relies on the command showing the
    // dialog in a nested event loop, inside which this zero-delay timer fires and finds the
    // visible dialog among the top-level widgets.
    QTimer::singleShot(0, [&renamed] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<CResourceEdit*>(w); dialog && dialog->isVisible()) {
                dialog->nameEdit->setText(QStringLiteral("Hall lights"));
                dialog->okButton->click();
                renamed = true;
            }
    });
    Choose(32845);
    EXPECT_TRUE(renamed);
    // The row is searched for again rather than reused, so the name check holds even if the rename
    // refills or reorders the list.
    const int hall = Anchor(0, QStringLiteral("B0M1R3"));
    ASSERT_GE(hall, 0);
    EXPECT_EQ(Pane()->resourceList->GetItemText(hall, 2), QStringLiteral("Hall lights"));

    // A light to its maximum.
    Select(QStringLiteral("Light 0-0-0#A0"));
    ASSERT_GE(Anchor(0, QStringLiteral("B0M0A0R0")), 0);
    Choose(32918);
    EXPECT_TRUE(WaitFor([] { return OutputHas(QStringLiteral("B0M0A0R0> Setting output 254 ...OK.")); }, 10000));

    // The analogue input of controller 1-4: Read, then Save.
    Select(QStringLiteral("Controller 1-4#M4"));
    // This time the row is found by its column 4 text, not by its resource id.
    ASSERT_GE(Anchor(4, QStringLiteral("AI_0-10V")), 0);
    bool ran = false;
    testshell::FakeProjectShell shell;
    // The fake shell stays alive to the end of the test, and the sheet is run through this
    // callback; it returns 1 after accepting the sheet and 0 when the first page is not an input
    // parameter page.
    shell.runSheet = [&](CPropertySheet& sheet) {
        sheet.show();
        auto* page = qobject_cast<CInputParameterPage*>(sheet.Page(0));
        // Returning here leaves ran false, so the EXPECT_TRUE(ran) after Choose fails.
        if (!page)
            return 0;
        ran = true;
        page->readButton->click();
        // Each click waits for its own Output line, so Save is not sent while Read is still in
        // progress.
        EXPECT_TRUE(WaitFor([] { return OutputHas(QStringLiteral("B1M4R0>Read Variables ... OK.")); }, 10000));
        page->saveButton->click();
        EXPECT_TRUE(WaitFor([] { return OutputHas(QStringLiteral("B1M4R0>Set Variables ... OK.")); }, 10000));
        sheet.accept();
        return 1;
    };
    Choose(32844);
    EXPECT_TRUE(ran);
    // Closing the sheet must leave no page pointer behind in the pane.
    EXPECT_TRUE(Pane()->openPages.AllNull());

    // A resource without settings.
    Select(QStringLiteral("Controller 0-0#M0"));
    ASSERT_GE(Anchor(4, QStringLiteral("AO_CONTROL")), 0);
    // Boxes from the earlier steps are thrown away, so that the single box counted below is the
    // one this command shows.
    platform::TakeShownMessageBoxes();
    Choose(32844);
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("The resources are not parameters can be set."));
}

} // namespace
