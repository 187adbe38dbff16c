// The time entry editor's and the link editor's colour runners as the program wires them: the
// dialogs run modally and the call gets values only when the close box handed them back.
#include "dali/ColorPickerDlg.h"
#include "dali/DT8Tc.h"
#include "project/ListLinkDlg.h"
#include "project/ProjectShell.h"
#include "timecontrol/AddTime.h"
#include "timecontrol/TimeShell.h"
#include "support/FakeLink.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

namespace {

// Ends the modal dialog of type D once it runs: with its close box, or with Esc.
template <class D>
void EndWhenShown(bool closeBox)
{
    QTimer::singleShot(0, [closeBox] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        if (closeBox)
            d->close();
        else
            d->reject();
    });
}

TEST(TimeEntryColourRunners, TheCloseBoxHandsBackAndEscNothing)
{
    testlink::FakeLink link;
    TimeEntryTcCall tc;
    tc.level = 254;
    tc.mirek = 250;
    EndWhenShown<CDT8Tc>(false);
    EXPECT_FALSE(TimeShell().RunTcDialog(tc));
    EndWhenShown<CDT8Tc>(true);
    EXPECT_TRUE(TimeShell().RunTcDialog(tc));
    EXPECT_EQ(tc.mirek, 250u);
    EXPECT_EQ(tc.level, 254);

    TimeEntryRgbwCall rgbw;
    rgbw.red = 127;
    rgbw.initialColour = 127;
    EndWhenShown<CColorPickerDlg>(false);
    EXPECT_FALSE(TimeShell().RunRgbwDialog(rgbw));
    EXPECT_EQ(rgbw.red, 127) << "Esc leaves the linear value it was given";
    EndWhenShown<CColorPickerDlg>(true);
    EXPECT_TRUE(TimeShell().RunRgbwDialog(rgbw));
    EXPECT_EQ(rgbw.red, 228) << "the close box hands back the arc level";
    EXPECT_TRUE(link.Sent().empty()) << "the time entry callers never send";
}

TEST(LinkEditorColourRunners, TheCloseBoxHandsBackAndEscNothing)
{
    testlink::FakeLink link;
    LinkColourBlock tc;
    tc.level = 254;
    tc.mirek = 250;
    EndWhenShown<CDT8Tc>(false);
    EXPECT_FALSE(ProjectShell().RunLinkTemperature(tc));
    EXPECT_EQ(tc.mirek, 250u);
    EndWhenShown<CDT8Tc>(true);
    EXPECT_TRUE(ProjectShell().RunLinkTemperature(tc));
    EXPECT_EQ(tc.mirek, 250u);
    EXPECT_EQ(tc.level, 254);

    LinkColourBlock rgbw;
    rgbw.red = 127;
    EndWhenShown<CColorPickerDlg>(false);
    EXPECT_FALSE(ProjectShell().RunLinkRgbw(rgbw, 127));
    EXPECT_EQ(rgbw.red, 127) << "Esc leaves the colour it was given";
    EndWhenShown<CColorPickerDlg>(true);
    EXPECT_TRUE(ProjectShell().RunLinkRgbw(rgbw, 127));
    EXPECT_EQ(rgbw.red, 228) << "the close box hands back the arc level";
    EXPECT_TRUE(link.Sent().empty()) << "the link editor's dialogs never send";
}

}  // namespace
