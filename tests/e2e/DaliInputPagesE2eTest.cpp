// The key and presence detector pages as a new user meets them on the demo installation: the
// key device on B0M1 selected in the device tree, "Setting Resource..." on its first key, Read
// showing the key's settings with "OK.", the target changed to Group 3 and saved; the PIR
// detector's settings read the same way.
#include "app/LightingApp.h"
#include "app/commands/TestSeam.h"
#include "app/mainframe/MainFrame.h"
#include "app/output/OutputWnd.h"
#include "common/controls/PropertySheet.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/output/XListBox.h"
#include "dali/DaliKeyPage.h"
#include "dali/DaliPirPage.h"
#include "devices/ClassView.h"
#include "link/Link.h"
#include "project/PropertiesWnd.h"
#include "support/FakeProjectShell.h"
#include "tools/devsim/Installation.h"

#include "PaneWalk.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace e2e;

class DaliInputPagesWalkTest : public PaneWalkFixture {
protected:
    // Chooses an item of a combo box as the user does.
    static void Pick(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

};

TEST_F(DaliInputPagesWalkTest, KeyReadAndSaveAndPirRead)
{
    StartDemo();
    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    ASSERT_NE(Pane(), nullptr);
    ASSERT_TRUE(WaitFor([] { return LinkSocket().IsOpen(); }, 10000));

    Select(QStringLiteral("Key 0-1-10#A10"));
    EXPECT_EQ(Pane()->GetCaption(), QStringLiteral("Resources -B0M1A10"));
    ASSERT_GE(Anchor(0, QStringLiteral("B0M1A10R0")), 0);
    bool ran = false;
    // runSheet stands in for running the property sheet. The callback returns 0 without any checks
    // when the first page is not a key page, and ran then stays false for the check after Choose.
    testshell::FakeProjectShell shell;
    shell.runSheet = [&](CPropertySheet& sheet) {
        sheet.show();
        auto* page = qobject_cast<CDALIKey*>(sheet.Page(0));
        if (!page)
            return 0;
        ran = true;
        EXPECT_TRUE(page->coolestEdit->isVisible());  // a key of type 0xE4
        page->readButton->click();
        EXPECT_TRUE(WaitFor([] { return OutputHas(QStringLiteral("B0M1A10R0>Read Key1 Variables ... OK.")); }, 20000));
        EXPECT_EQ(page->targetTypeCombo->currentText(), "Group");
        EXPECT_EQ(page->targetNumberCombo->currentText(), "6");
        EXPECT_EQ(page->onValueCombo->currentText(), "Goto Scene 4");
        EXPECT_EQ(page->reportCombo->currentText(), "Enable");
        EXPECT_EQ(page->coolestEdit->text(), "153");
        EXPECT_EQ(page->warmestEdit->text(), "370");
        // Group 3, saved.
        Pick(page->targetTypeCombo, dali::KEY_TARGET_GROUP);
        Pick(page->targetNumberCombo, 3);
        page->saveButton->click();
        EXPECT_TRUE(WaitFor([] { return OutputHas(QStringLiteral("B0M1A10R0>Save Key1 Variables ... OK.")); }, 20000));
        sheet.accept();
        return 1;
    };
    Choose(32844);
    // Fails if the sheet never reached the callback, or its first page was another type.
    EXPECT_TRUE(ran);
    // Closing the sheet must leave no page recorded as open in the pane.
    EXPECT_TRUE(Pane()->openPages.AllNull());
    simulator_->WithInstallation([](devsim::Installation& in) {
        for (const devsim::ControllerState& c : in.Gateways()[0].controllers)
            for (const devsim::GearState& g : c.gear)
                if (c.spec.address == 1 && g.shortAddress == 10)
                    EXPECT_EQ(g.input->keys.at(0).target, 67);
    });

    Select(QStringLiteral("PIR 0-1-11#A11"));
    ASSERT_GE(Anchor(0, QStringLiteral("B0M1A11R0")), 0);
    // The same shell is reused with a new callback, so ran is reset for the PIR pass.
    ran = false;
    shell.runSheet = [&](CPropertySheet& sheet) {
        sheet.show();
        auto* page = qobject_cast<CDaliPir*>(sheet.Page(0));
        if (!page)
            return 0;
        ran = true;
        EXPECT_EQ(sheet.PageCount(), 2);
        page->readButton->click();
        EXPECT_TRUE(WaitFor([] { return OutputHas(QStringLiteral("B0M1A11R0>Read Variables ... OK.")); }, 20000));
        EXPECT_EQ(page->maxLevelCombo->currentText(), "200");
        EXPECT_EQ(page->fadeTimeCombo->currentText(), "6");
        sheet.accept();
        return 1;
    };
    Choose(32844);
    EXPECT_TRUE(ran);
}

} // namespace
