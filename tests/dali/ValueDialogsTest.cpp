// The four small value dialogs: the gear variable dialog (loading a row, the MASK boxes,
// the colour pickers it runs, what OK writes), the RGBWAF control type, the auto-active bit
// and the channel colour. Only OK writes, and only OK ends a dialog as accepted.
#include "common/AppSettings.h"
#include "dali/ColorPickerDlg.h"
#include "dali/DT8Tc.h"
#include "dali/DialogValue.h"
#include "dali/RgbwafControlType.h"
#include "dali/SetDt8AutoActive.h"
#include "dali/SetRGBWColour.h"
#include "dali/SettingComVariable.h"
#include "link/core/Levels.h"
#include "platform/Language.h"
#include "support/FakeDaliShell.h"
#include "support/FakeLink.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <functional>
#include <string>

namespace {

using dali::GearVariableRow;

// Runs act on the modal dialog of type D as soon as it runs (act ends it).
template <class D>
void WhenShown(std::function<void(D*)> act)
{
    // The zero-delay shot runs only once the event loop turns, which happens inside the exec() the
    // caller starts next. So WhenShown must be queued before the call that runs the dialog, and
    // the modal widget seen then is that dialog. The lambda holds its own copy of act, so it
    // outlives this call. ASSERT_NE only returns from the lambda, so act is skipped when no dialog
    // of type D is modal.
    QTimer::singleShot(0, [act] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        act(d);
    });
}

// How a dialog is ended.
enum class End { Ok, Esc, CloseBox };
// Gives SCOPED_TRACE a readable label for each way of ending.
const char* EndName(End e) { return e == End::Ok ? "OK" : e == End::Esc ? "Esc" : "close box"; }
// End::Ok clicks the child named "button1", so the dialog's own OK path runs rather than a direct
// accept(). Esc and the close box go through reject() and close(), which the tests below expect to
// end the dialog as not accepted.
void EndDialog(QDialog* d, End how)
{
    switch (how) {
    case End::Ok: static_cast<QPushButton*>(d->findChild<QPushButton*>(QStringLiteral("button1")))->click(); break;
    case End::Esc: d->reject(); break;
    case End::CloseBox: d->close(); break;
    }
}

// Compares all eight fields of the row, so any stray write to a channel, mirek or control byte
// fails a comparison.
bool operator==(const GearVariableRow& a, const GearVariableRow& b)
{
    return a.level == b.level && a.colourType == b.colourType && a.mirek == b.mirek && a.red == b.red &&
           a.green == b.green && a.blue == b.blue && a.white == b.white && a.rgbwafControl == b.rgbwafControl;
}
// Spells out every field in the comparison's order, for the failure message of a row comparison.
std::string Describe(const GearVariableRow& r)
{
    return "level " + std::to_string(r.level) + " type " + std::to_string(r.colourType) + " mirek " +
           std::to_string(r.mirek) + " rgbw " + std::to_string(r.red) + "," + std::to_string(r.green) + "," +
           std::to_string(r.blue) + "," + std::to_string(r.white) + " control " + std::to_string(r.rgbwafControl);
}

// Positional builder in field order: level, colour type, mirek, red, green, blue, white, control
// byte.
GearVariableRow Row(std::uint8_t level, std::uint8_t type, std::uint32_t mirek, std::uint8_t r, std::uint8_t g,
                    std::uint8_t b, std::uint8_t w, std::uint8_t control)
{
    return GearVariableRow{level, type, mirek, r, g, b, w, control};
}

class ValueDialogTest : public ::testing::Test {
protected:
    // Every dialog here reads its device context from the shell. Bus 0, master 1, gear 7 and id
    // "B0M1A7" are the values that titles and handed-over parameter blocks are checked against
    // below.
    void SetUp() override
    {
        daliShell_.propertiesDevice = [] {
            dali::GearPageContext c;
            c.bus = 0;
            c.master = 1;
            c.gear = 7;
            c.resource = 2;
            c.ctrId = "B0M1A7";
            return c;
        };
        // The dialogs read and write these globals, so they are reset before each test to keep one
        // test's values out of the next.
        g_tcDialogParams = TcDialogParams{};
        g_rgbwDialogParams = RgbwDialogParams{};
        g_dialogValue = 0;
    }

    testshell::FakeDaliShell daliShell_;
    // Only inspected for what was sent; each test expects it to stay empty.
    testlink::FakeLink link_;
};

TEST(ValueDialogLogic, ValueListsByRow)
{
    // Rows 0 and 19 give 256 level texts: 0 is OFF, 255 is MASK, and 1 to 254 carry a percentage
    // (1 is 0.100%, 254 is 100.000%). Row 20 gives 16 fade times, row 21 gives 16 fade rates whose
    // first entry is "(None)". Row 22 and negative rows give nothing.
    const QStringList levels = dali::VariableValueTexts(0);
    ASSERT_EQ(levels.size(), 256);
    EXPECT_EQ(levels[0], QStringLiteral("0 (OFF)"));
    EXPECT_EQ(levels[1], QStringLiteral("1 (0.100%)"));
    EXPECT_EQ(levels[254], QStringLiteral("254 (100.000%)"));
    EXPECT_EQ(levels[255], QStringLiteral("255 (MASK)"));
    EXPECT_EQ(dali::VariableValueTexts(19).size(), 256);
    const QStringList fadeTimes = dali::VariableValueTexts(20);
    ASSERT_EQ(fadeTimes.size(), 16);
    EXPECT_EQ(fadeTimes[0], QStringLiteral("0 (No fade)"));
    EXPECT_EQ(fadeTimes[15], QStringLiteral("15 (90.5s)"));
    const QStringList fadeRates = dali::VariableValueTexts(21);
    ASSERT_EQ(fadeRates.size(), 16);
    EXPECT_EQ(fadeRates[0], QStringLiteral("(None)"));
    EXPECT_EQ(fadeRates[5], QStringLiteral("5 (89.4steps/s)"));
    EXPECT_TRUE(dali::VariableValueTexts(22).isEmpty());
    EXPECT_TRUE(dali::VariableValueTexts(-1).isEmpty());

    // A mirek value with a Kelvin part shows 1000000 / mirek rounded down: 250 gives 4000K, and
    // 153 gives 6535K from 6535.9. Neither 65535 nor 0 gets a Kelvin part.
    const std::pair<std::uint32_t, const char*> tc[] = {
        {250, "250(4000K)"}, {153, "153(6535K)"}, {65535, "65535"}, {0, "0"}};
    for (const auto& [mirek, text] : tc)
        EXPECT_EQ(dali::VariableTcText(mirek), QString::fromLatin1(text)) << mirek;
}

// Opening a row and pressing OK at once: what the dialog shows and what it writes.
TEST_F(ValueDialogTest, OpeningAndOkWriteTheRow)
{
    // Each case opens the dialog on a row number with an input row. It then checks the opening
    // state (value list index, colour type list shown or not, colour mode, the five edits and MASK
    // boxes) and the row that OK alone writes.
    struct Case {
        const char* name;
        int row;
        GearVariableRow in;
        int listIndex;          // the value list's selection
        bool colourTypeShown;
        int mode;               // the colour type list's selection
        std::array<const char*, 5> texts;
        std::array<bool, 5> masks;
        GearVariableRow out;
    };
    const GearVariableRow tc250 = Row(100, 0x20, 250, 10, 20, 30, 40, 0x4F);
    // Rows 18 to 21 hide the colour type and OK writes the colour fully masked: type 0xFF, mirek
    // 0xFFFF, channels 255. Type 0x20 opens in mode 0, 0x80 in mode 1, any other type in mode 2,
    // the mask. The control byte 0x4F is shown as "79". A TC row with mirek 0xFFFF has box 0
    // ticked and OK writes red 255 too.
    const Case cases[] = {
        {"fade rate 0 becomes 1", 21, Row(0, 0xFF, 0xFFFF, 255, 255, 255, 255, 255), 1, false, 2,
         {"255", "255", "255", "255", "255"}, {true, true, true, true, true}, Row(1, 0xFF, 0xFFFF, 255, 255, 255, 255, 255)},
        {"maximum level masks the colour", 18, tc250, 100, false, 2,
         {"255", "255", "255", "255", "255"}, {true, true, true, true, true}, Row(100, 0xFF, 0xFFFF, 255, 255, 255, 255, 255)},
        {"minimum level masks the colour", 19, Row(5, 0x80, 250, 1, 2, 3, 4, 0x4F), 5, false, 2,
         {"255", "255", "255", "255", "255"}, {true, true, true, true, true}, Row(5, 0xFF, 0xFFFF, 255, 255, 255, 255, 255)},
        {"fade time masks the colour", 20, Row(7, 0x20, 300, 1, 2, 3, 4, 0), 7, false, 2,
         {"255", "255", "255", "255", "255"}, {true, true, true, true, true}, Row(7, 0xFF, 0xFFFF, 255, 255, 255, 255, 255)},
        {"fade rate masks the colour", 21, Row(9, 0x80, 300, 1, 2, 3, 4, 0), 9, false, 2,
         {"255", "255", "255", "255", "255"}, {true, true, true, true, true}, Row(9, 0xFF, 0xFFFF, 255, 255, 255, 255, 255)},
        {"fade time 255 matches no entry", 20, Row(255, 0xFF, 0xFFFF, 255, 255, 255, 255, 255), -1, false, 2,
         {"255", "255", "255", "255", "255"}, {true, true, true, true, true}, Row(255, 0xFF, 0xFFFF, 255, 255, 255, 255, 255)},
        {"a colour temperature", 3, tc250, 100, true, 0,
         {"250(4000K)", "", "", "", ""}, {false, false, false, false, false}, tc250},
        {"a masked colour temperature", 3, Row(100, 0x20, 0xFFFF, 10, 20, 30, 40, 0x4F), 100, true, 0,
         {"65535", "", "", "", ""}, {true, false, false, false, false}, Row(100, 0x20, 0xFFFF, 255, 20, 30, 40, 0x4F)},
        {"mirek 0 without Kelvin", 16, Row(254, 0x20, 0, 1, 2, 3, 4, 0x4F), 254, true, 0,
         {"0", "", "", "", ""}, {false, false, false, false, false}, Row(254, 0x20, 0, 1, 2, 3, 4, 0x4F)},
        {"an RGBWAF colour with red masked", 5, Row(0, 0x80, 250, 255, 10, 20, 30, 0x4F), 0, true, 1,
         {"255", "10", "20", "30", "79"}, {true, false, false, false, false}, Row(0, 0x80, 0xFFFF, 255, 10, 20, 30, 0x4F)},
        {"no colour type", 17, Row(255, 0x10, 250, 1, 2, 3, 4, 0x4F), 255, true, 2,
         {"255", "255", "255", "255", "255"}, {true, true, true, true, true}, Row(255, 0xFF, 0xFFFF, 255, 255, 255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GearVariableRow entry = c.in;
        // The dialog keeps a pointer to entry, so entry must outlive it; entry is written only on
        // OK.
        SettingComVariable d(&entry, c.row);
        // Queued before exec(), so the checks run while the dialog is modal and end it with OK.
        WhenShown<SettingComVariable>([&](SettingComVariable* s) {
            EXPECT_EQ(s->windowTitle(), QStringLiteral("B0M1A7 setting variables"));
            EXPECT_EQ(s->ValueList()->currentIndex(), c.listIndex);
            EXPECT_EQ(s->ColourTypeList()->isVisibleTo(s), c.colourTypeShown);
            EXPECT_EQ(s->ColourTypeLabel()->isVisibleTo(s), c.colourTypeShown);
            EXPECT_EQ(s->ColourTypeList()->currentIndex(), c.mode);
            EXPECT_EQ(s->GetColourButton()->isVisibleTo(s), c.mode != SettingComVariable::ModeMask);
            for (int n = 0; n < 5; ++n) {
                EXPECT_EQ(s->ValueEdit(n)->text(), QString::fromLatin1(c.texts[static_cast<std::size_t>(n)])) << n;
                EXPECT_EQ(s->MaskBox(n)->isChecked(), c.masks[static_cast<std::size_t>(n)]) << n;
            }
            EXPECT_TRUE(entry == c.in) << "nothing written before OK";
            EndDialog(s, End::Ok);
        });
        EXPECT_EQ(d.exec(), QDialog::Accepted);
        EXPECT_TRUE(entry == c.out) << Describe(entry);
    }
    // Checked once after all cases: none of them may have sent anything.
    EXPECT_TRUE(link_.Sent().empty()) << "the dialog talks to no device";
}

TEST_F(ValueDialogTest, WhatIsShownPerColourType)
{
    // Row 0 with type 0x80 opens in RGBWAF mode, with all five labels, MASK boxes and read-only
    // edits shown.
    GearVariableRow entry = Row(10, 0x80, 250, 1, 2, 3, 4, 0x4F);
    SettingComVariable d(&entry, 0);
    d.show();
    const QString rgbwLabels[5] = {QStringLiteral("Red Value:"), QStringLiteral("Green Value:"),
                                   QStringLiteral("Blue Value:"), QStringLiteral("White Value:"),
                                   QStringLiteral("Control type:")};
    for (int n = 0; n < 5; ++n) {
        EXPECT_TRUE(d.ValueLabel(n)->isVisibleTo(&d));
        EXPECT_EQ(d.ValueLabel(n)->text(), rgbwLabels[n]);
        EXPECT_TRUE(d.MaskBox(n)->isVisibleTo(&d));
        EXPECT_TRUE(d.ValueEdit(n)->isReadOnly());
    }
    // The selection is changed and then the handler is called directly, so the checks do not
    // depend on signal wiring.
    d.ColourTypeList()->setCurrentIndex(SettingComVariable::ModeTc);
    d.OnColourTypeChange();
    EXPECT_EQ(d.ColourType(), 0x20);
    EXPECT_EQ(d.ValueLabel(0)->text(), QStringLiteral("TC Value:"));
    EXPECT_EQ(d.ValueEdit(0)->text(), QStringLiteral("250(4000K)"));
    for (int n = 1; n < 5; ++n)
        EXPECT_FALSE(d.MaskBox(n)->isVisibleTo(&d)) << n;
    // Mask mode sets colour type 0xFF and hides the Get Colour button and every edit.
    d.ColourTypeList()->setCurrentIndex(SettingComVariable::ModeMask);
    d.OnColourTypeChange();
    EXPECT_EQ(d.ColourType(), 0xFF);
    EXPECT_FALSE(d.GetColourButton()->isVisibleTo(&d));
    for (int n = 0; n < 5; ++n)
        EXPECT_FALSE(d.ValueEdit(n)->isVisibleTo(&d)) << n;
    d.ValueList()->setCurrentIndex(77);
    d.OnValueChange();
    EXPECT_EQ(d.Level(), 77);
    // accept() alone writes the row, so the write sits on the accept path. Mask mode turns mirek
    // into 0xFFFF and all channels into 255, while the level keeps the list's 77.
    d.accept();
    EXPECT_TRUE(entry == Row(77, 0xFF, 0xFFFF, 255, 255, 255, 255, 255)) << Describe(entry);
}

// Clicking a MASK box: the text it shows, whether it is ticked again, and what OK writes.
TEST_F(ValueDialogTest, MaskBoxes)
{
    // Each case clicks one MASK box in a row opened on row 1 and checks the edit's text, whether
    // the box ends ticked, and the row after accept().
    struct Case {
        const char* name;
        GearVariableRow in;
        int box;
        bool tick;              // the click ticks (true) or clears (false) the box
        const char* text;
        bool tickedAfter;
        GearVariableRow out;
    };
    // Clearing a box whose value already is the mask (65535 or 255) leaves it ticked again. In TC,
    // masking box 0 also writes red 255. In RGBWAF, a masked red writes mirek 0xFFFF, while
    // masking green leaves mirek 250.
    const Case cases[] = {
        {"Tc 65535 cleared is ticked again", Row(10, 0x20, 0xFFFF, 1, 2, 3, 4, 0), 0, false, "65535", true,
         Row(10, 0x20, 0xFFFF, 255, 2, 3, 4, 0)},
        {"Tc 250 masked", Row(10, 0x20, 250, 1, 2, 3, 4, 0), 0, true, "65535", true,
         Row(10, 0x20, 0xFFFF, 255, 2, 3, 4, 0)},
        {"red 255 cleared is ticked again", Row(10, 0x80, 250, 255, 2, 3, 4, 0), 0, false, "255", true,
         Row(10, 0x80, 0xFFFF, 255, 2, 3, 4, 0)},
        {"green masked", Row(10, 0x80, 250, 1, 2, 3, 4, 0), 1, true, "255", true,
         Row(10, 0x80, 250, 1, 255, 3, 4, 0)},
        {"control masked", Row(10, 0x80, 250, 1, 2, 3, 4, 0), 4, true, "255", true,
         Row(10, 0x80, 250, 1, 2, 3, 4, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GearVariableRow entry = c.in;
        SettingComVariable d(&entry, 1);
        d.show();
        QCheckBox* box = d.MaskBox(c.box);
        // The box must start in the opposite state, so that the click really ticks or clears it as
        // the case says.
        ASSERT_NE(box->isChecked(), c.tick);
        box->click();
        EXPECT_EQ(d.ValueEdit(c.box)->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(box->isChecked(), c.tickedAfter);
        d.accept();
        EXPECT_TRUE(entry == c.out) << Describe(entry);
    }
    // Masked and cleared again: the working value comes back, without the Kelvin part.
    GearVariableRow entry = Row(10, 0x20, 250, 1, 2, 3, 4, 0);
    SettingComVariable d(&entry, 1);
    d.show();
    // Two clicks: the first masks and shows 65535, the second clears it again.
    d.MaskBox(0)->click();
    d.MaskBox(0)->click();
    EXPECT_EQ(d.ValueEdit(0)->text(), QStringLiteral("250"));
    EXPECT_FALSE(d.MaskBox(0)->isChecked());
    EXPECT_EQ(d.Mirek(), 250u) << "the working values do not change";
}

// Every way of closing but OK leaves the value and ends the dialog as not accepted.
TEST_F(ValueDialogTest, OnlyOkWrites)
{
    // OK is run last; each inner block destroys its dialog before the next one opens.
    for (End how : {End::Esc, End::CloseBox, End::Ok}) {
        SCOPED_TRACE(EndName(how));
        const bool ok = how == End::Ok;
        {
            // On row 21 OK raises level 0 to 1, as in the opening cases; any other ending keeps 0.
            GearVariableRow entry = Row(0, 0x20, 250, 1, 2, 3, 4, 0);
            SettingComVariable d(&entry, 21);
            WhenShown<SettingComVariable>([how](SettingComVariable* s) { EndDialog(s, how); });
            EXPECT_EQ(d.exec() == QDialog::Accepted, ok);
            EXPECT_EQ(entry.level, ok ? 1 : 0);
        }
        {
            std::uint8_t control = 0x4F;
            // 0x4F holds channels 0 to 3 in bits 0 to 3, so clearing channel 0 makes OK write
            // 0x4E.
            CRGBWAF_ControlType d(&control);
            d.ChannelBox(0)->setChecked(false);
            WhenShown<CRGBWAF_ControlType>([how](CRGBWAF_ControlType* s) { EndDialog(s, how); });
            EXPECT_EQ(d.exec() == QDialog::Accepted, ok);
            EXPECT_EQ(control, ok ? 0x4E : 0x4F);
        }
        {
            // Opens on 1; only OK stores the chosen index 0 back into g_dialogValue.
            g_dialogValue = 1;
            CSetDt8AutoActive d;
            d.List()->setCurrentIndex(0);
            WhenShown<CSetDt8AutoActive>([how](CSetDt8AutoActive* s) { EndDialog(s, how); });
            EXPECT_EQ(d.exec() == QDialog::Accepted, ok);
            EXPECT_EQ(g_dialogValue, ok ? 0 : 1);
        }
        {
            // Opens on 2; only OK stores the chosen index 5.
            g_dialogValue = 2;
            CSetRGBWColour d;
            d.List()->setCurrentIndex(5);
            WhenShown<CSetRGBWColour>([how](CSetRGBWColour* s) { EndDialog(s, how); });
            EXPECT_EQ(d.exec() == QDialog::Accepted, ok);
            EXPECT_EQ(g_dialogValue, ok ? 5 : 2);
        }
    }
}

TEST_F(ValueDialogTest, ControlTypeByte)
{
    struct ByteCase {
        std::array<bool, 6> linked;
        int type;
        int byte;
    };
    // Linked channels fill the low six bits and the type the top two. For example, channels 0, 2
    // and 4 give 0x15, and type 2 adds 0x80, which makes 0x95. Channel 5 alone is 0x20, and type 3
    // alone is 0xC0.
    const ByteCase bytes[] = {
        {{true, true, true, true, false, false}, 1, 0x4F},
        {{false, false, false, false, false, false}, 3, 0xC0},
        {{false, false, false, false, false, true}, 0, 0x20},
        {{true, false, true, false, true, false}, 2, 0x95},
    };
    for (const ByteCase& c : bytes)
        EXPECT_EQ(dali::RgbwafControlByte(c.linked, c.type), c.byte) << c.byte;

    // 0x4F opens with channels 0 to 3 ticked and type 1, shown as "ColourControl".
    std::uint8_t control = 0x4F;
    CRGBWAF_ControlType d(&control);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Setting rgbwaf control type"));
    for (int n = 0; n < 6; ++n)
        EXPECT_EQ(d.ChannelBox(n)->isChecked(), n < 4) << n;
    EXPECT_EQ(d.TypeList()->currentText(), QStringLiteral("ColourControl"));
    d.accept();
    EXPECT_EQ(control, 0x4F) << "OK without changes keeps the byte";

    // All channels cleared with type 3 gives 0xC0, so no channel bit survives from 0x4F.
    CRGBWAF_ControlType reserved(&control);
    for (int n = 0; n < 6; ++n)
        reserved.ChannelBox(n)->setChecked(false);
    reserved.TypeList()->setCurrentIndex(3);
    EXPECT_EQ(reserved.TypeList()->currentText(), QStringLiteral("(Reserved)"));
    reserved.accept();
    EXPECT_EQ(control, 0xC0);
}

TEST_F(ValueDialogTest, AutoActiveAndChannelColourLists)
{
    struct Case {
        int value;
        int shown;      // the selection at opening
        int written;    // g_dialogValue after OK without choosing
    };
    // Values 0 and 1 select their own entry; 2 and -1 select nothing. OK then writes the list's
    // index, -1, even though nothing was chosen, and still ends as accepted.
    const Case autoActive[] = {{0, 0, 0}, {1, 1, 1}, {2, -1, -1}, {-1, -1, -1}};
    for (const Case& c : autoActive) {
        g_dialogValue = c.value;
        CSetDt8AutoActive d;
        EXPECT_EQ(d.List()->count(), 2);
        EXPECT_EQ(d.List()->currentIndex(), c.shown) << c.value;
        d.OkButton()->click();
        EXPECT_EQ(g_dialogValue, c.written) << c.value;
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // Seven colours, 0 to 6; 7, 9 and -1 select nothing, and OK writes -1.
    const Case colour[] = {{0, 0, 0}, {3, 3, 3}, {6, 6, 6}, {7, -1, -1}, {9, -1, -1}, {-1, -1, -1}};
    for (const Case& c : colour) {
        g_dialogValue = c.value;
        CSetRGBWColour d;
        EXPECT_EQ(d.List()->count(), 7);
        EXPECT_EQ(d.List()->currentIndex(), c.shown) << c.value;
        d.OkButton()->click();
        EXPECT_EQ(g_dialogValue, c.written) << c.value;
    }
    g_dialogValue = 3;
    CSetRGBWColour d;
    EXPECT_EQ(d.List()->currentText(), QStringLiteral("3 (Blue)"));
    // The title is checked exactly as the dialog spells it.
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Setting RGBW cnannel colour"));
}

// "Get Colour Value" in TC: the colour-temperature dialog as a picker; level and mirek come
// back from the block however the dialog ended.
TEST_F(ValueDialogTest, GetColourTemperature)
{
    // Set beforehand to show that opening the picker leaves the block's resource byte alone.
    g_tcDialogParams.resource = 9;
    GearVariableRow entry = Row(200, 0x20, 250, 1, 2, 3, 4, 0);
    SettingComVariable d(&entry, 4);
    d.show();
    TcDialogParams handed;
    // The block is copied while the TC dialog is open, because that is when it holds what was
    // handed over.
    WhenShown<CDT8Tc>([&handed](CDT8Tc* tc) {
        handed = g_tcDialogParams;
        tc->reject();
    });
    d.OnGetColourValue();
    EXPECT_EQ(handed.callerId, TC_CALLER_GEAR_VARIABLE);
    EXPECT_EQ(handed.bus, 0);
    EXPECT_EQ(handed.master, 1);
    EXPECT_EQ(handed.gear, 7);
    EXPECT_EQ(handed.resource, 9) << "the block's resource byte is left as it was";
    EXPECT_EQ(handed.resourceName, QStringLiteral("B0M1A7"));
    EXPECT_TRUE(handed.resourceType.isEmpty());
    EXPECT_EQ(handed.arcLevel, 200);
    EXPECT_EQ(handed.mirek, 250u);
    EXPECT_EQ(d.Level(), 200) << "Esc: the block as it was handed over";
    EXPECT_EQ(d.Mirek(), 250u);

    // The close box hands back the dialog's mirek and level.
    std::uint32_t shownMirek = 0;
    // Preset 3 moves the mirek away from 250 (asserted below), so the hand-back through the close
    // box can be seen.
    WhenShown<CDT8Tc>([&shownMirek](CDT8Tc* tc) {
        tc->OnPreset(3);
        shownMirek = tc->Mirek();
        tc->close();
    });
    d.OnGetColourValue();
    ASSERT_NE(shownMirek, 250u);
    EXPECT_EQ(d.Mirek(), shownMirek);
    // The level comes back through a percentage round trip, arc to percent and back to arc, so it
    // need not be 200. The value list and the TC edit follow the returned values.
    const std::uint8_t level = g_percentToArc[ArcLevelToPercent(200)];
    EXPECT_EQ(d.Level(), level);
    EXPECT_EQ(d.ValueList()->currentIndex(), level);
    EXPECT_EQ(d.ValueEdit(0)->text(), dali::VariableTcText(shownMirek));
    d.accept();
    EXPECT_EQ(entry.mirek, shownMirek);
    EXPECT_EQ(entry.level, level);
    EXPECT_TRUE(link_.Sent().empty()) << "the gear variable caller never sends";
}

// "Get Colour Value" in RGBWAF: the picker gets linear values (255 as 254) and its arcs are
// taken back only when its close box handed them back.
TEST_F(ValueDialogTest, GetRgbwafColour)
{
    // Red 255 is the mask value, so it is handed over as arc 254 converted to linear. Green and
    // white are converted as they are, blue 0 is expected as 0, and the control byte passes
    // unchanged.
    GearVariableRow entry = Row(100, 0x80, 250, 255, 200, 0, 30, 0x4F);
    SettingComVariable d(&entry, 2);
    d.show();
    RgbwDialogParams handed;
    WhenShown<CColorPickerDlg>([&handed](CColorPickerDlg* p) {
        handed = g_rgbwDialogParams;
        p->reject();
    });
    d.OnGetColourValue();
    EXPECT_EQ(handed.callerId, RGBW_CALLER_GEAR_VARIABLE);
    EXPECT_EQ(handed.address, 7);
    EXPECT_EQ(handed.resourceName, QStringLiteral("B0M1A7"));
    EXPECT_EQ(handed.red, ArcLevelToLinear(254)) << "red 255 goes as arc 254";
    EXPECT_EQ(handed.green, ArcLevelToLinear(200));
    EXPECT_EQ(handed.blue, 0);
    EXPECT_EQ(handed.white, ArcLevelToLinear(30));
    EXPECT_EQ(handed.control, 0x4F);
    EXPECT_EQ((d.Channels()), (std::array<std::uint8_t, 5>{255, 200, 0, 30, 0x4F}))
        << "Esc: the linear values left in the block are not taken";

    // Enter ends the picker, since OnGetColourValue returns, but it hands nothing back, so the
    // channels keep their values.
    WhenShown<CColorPickerDlg>([](CColorPickerDlg* p) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(p, &enter);
    });
    d.OnGetColourValue();
    EXPECT_EQ((d.Channels()), (std::array<std::uint8_t, 5>{255, 200, 0, 30, 0x4F})) << "Enter hands nothing back";

    std::array<int, 4> arcs{};
    // After preset 0 the close box hands back the picker's four arcs. They replace channels 0 to 3
    // and show as plain numbers, while the control byte stays 0x4F.
    WhenShown<CColorPickerDlg>([&arcs](CColorPickerDlg* p) {
        p->OnPreset(0);
        arcs = p->Arcs();
        p->close();
    });
    d.OnGetColourValue();
    EXPECT_EQ((d.Channels()), (std::array<std::uint8_t, 5>{static_cast<std::uint8_t>(arcs[0]),
                                                            static_cast<std::uint8_t>(arcs[1]),
                                                            static_cast<std::uint8_t>(arcs[2]),
                                                            static_cast<std::uint8_t>(arcs[3]), 0x4F}));
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(d.ValueEdit(n)->text(), QString::number(arcs[static_cast<std::size_t>(n)])) << n;
    EXPECT_TRUE(link_.Sent().empty());
}

TEST_F(ValueDialogTest, GetColourValueInMaskModeOpensNothing)
{
    // Colour type 0xFF opens in mask mode, where Get Colour does nothing and the type is
    // unchanged.
    GearVariableRow entry = Row(100, 0xFF, 250, 1, 2, 3, 4, 0x4F);
    SettingComVariable d(&entry, 2);
    d.show();
    d.OnGetColourValue();  // a modal dialog here would never end
    EXPECT_EQ(d.ColourType(), 0xFF);
}

// The picker's control type button runs this dialog over the picker.
TEST_F(ValueDialogTest, ThePickerOpensTheControlTypeDialog)
{
    // The picker takes its control byte from the parameter block when it is built, so the block is
    // filled first.
    g_rgbwDialogParams.callerId = RGBW_CALLER_TIME_ENTRY;
    g_rgbwDialogParams.control = 0x4F;
    CColorPickerDlg picker(0);
    // The control type dialog must be a child of the picker. Type 2 with OK turns 0x4F into 0x8F:
    // channel bits 0x0F are kept and the type bits become 0x80.
    WhenShown<CRGBWAF_ControlType>([&picker](CRGBWAF_ControlType* c) {
        EXPECT_EQ(c->parentWidget(), &picker);
        c->TypeList()->setCurrentIndex(2);
        c->OkButton()->click();
    });
    picker.ControlTypeButton()->click();
    EXPECT_EQ(picker.Control(), 0x8F);
    // The type is changed but the dialog is closed instead of OK, so the byte stays 0x8F.
    WhenShown<CRGBWAF_ControlType>([](CRGBWAF_ControlType* c) {
        c->TypeList()->setCurrentIndex(0);
        c->close();
    });
    picker.ControlTypeButton()->click();
    EXPECT_EQ(picker.Control(), 0x8F) << "closed without OK: unchanged";
    EXPECT_TRUE(link_.Sent().empty());
}

}  // namespace

namespace {

// In Chinese the twins are shown; the templates' other texts (captions, lists of numbers,
// MASK, OK) stay as they are.
TEST(ValueDialogChinese, TwinsAndTheTextsWithout)
{
    // Both the translator and the g_chineseUi flag are switched on, and the device context carries
    // only the id "B0M0A3".
    ASSERT_TRUE(platform::SetChineseTranslator(true));
    g_chineseUi = 1;
    testshell::FakeDaliShell daliShell;
    daliShell.propertiesDevice = [] {
        dali::GearPageContext c;
        c.ctrId = "B0M0A3";
        return c;
    };
    {
        GearVariableRow entry = Row(10, 0x80, 250, 1, 2, 3, 4, 0x4F);
        SettingComVariable d(&entry, 0);
        d.show();
        // The title combines the device id with the translated text, while the MASK box and OK
        // button keep their template texts.
        EXPECT_EQ(d.windowTitle(), QStringLiteral("B0M0A3 设置变量"));
        EXPECT_EQ(d.GetColourButton()->text(), QStringLiteral("获取颜色值"));
        EXPECT_EQ(d.ValueLabel(0)->text(), QStringLiteral("红色值:"));
        EXPECT_EQ(d.ValueLabel(4)->text(), QStringLiteral("控制类型:"));
        EXPECT_EQ(d.MaskBox(0)->text(), QStringLiteral("MASK"));
        EXPECT_EQ(d.OkButton()->text(), QStringLiteral("OK"));
    }
    {
        std::uint8_t control = 0x4F;
        CRGBWAF_ControlType d(&control);
        // This title stays untranslated even though its channel boxes and type list are
        // translated.
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Setting rgbwaf control type"));
        EXPECT_EQ(d.ChannelBox(5)->text(), QStringLiteral("输出通道5 /自由色"));
        EXPECT_EQ(d.TypeList()->currentText(), QStringLiteral("颜色控制"));
    }
    {
        g_dialogValue = 1;
        CSetDt8AutoActive d;
        // The prompt labels are found by their object name "text1452" in both list dialogs.
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("text1452"))->text(), QStringLiteral("请选择自动激活功能:"));
        EXPECT_EQ(d.List()->currentText(), QStringLiteral("1 (Enable)"));
        CSetRGBWColour c;
        EXPECT_EQ(c.findChild<QLabel*>(QStringLiteral("text1452"))->text(), QStringLiteral("请选择颜色:"));
        EXPECT_EQ(c.List()->currentText(), QStringLiteral("1 (Red)"));
    }
    // Both switches are global to the process, so they are turned off here to keep later tests on
    // the untranslated texts.
    platform::SetChineseTranslator(false);
    g_chineseUi = 0;
}

}  // namespace
