// The Mirek and Kelvin converter: what it shows at opening, what every Kelvin text makes of
// the mirek value, what OK accepts and writes, and that closing without OK writes nothing.
#include "common/controls/MyEdit.h"
#include "dali/DialogValue.h"
#include "dali/TcKelvinToMirek.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <string>

namespace {

// g_dialogValue is what the dialog reads when it opens and writes on OK, so it is saved and
// restored around each test. Taking the shown message boxes here empties the queue, so each test
// sees only its own boxes.
class KelvinConverter : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = g_dialogValue;
        platform::TakeShownMessageBoxes();
    }
    void TearDown() override { g_dialogValue = saved_; }
    int saved_ = 0;
};

TEST_F(KelvinConverter, OpeningShowsKelvinAndMirekAndOkAtOnceReturnsTheValue)
{
    struct Case {
        int handedIn;
        const char* kelvin;
        const char* mirek;
        int returned;
    };
    // A handed-in 0 opens as 1 mirek, i.e. 1000000 K, and OK returns 1. For 142, the Kelvin text
    // is 1000000 / 142 = 7042.25342, and OK returns 142 unchanged.
    const Case cases[] = {
        {0, "1000000.00000", "1", 1},
        {142, "7042.25342", "142", 142},
        {500, "2000.00000", "500", 500},
        {1, "1000000.00000", "1", 1},
        {65535, "15.25902", "65535", 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handedIn);
        g_dialogValue = c.handedIn;
        TcKelvinToMirek dialog;
        dialog.show();
        EXPECT_EQ(dialog.KelvinEdit()->text().toStdString(), c.kelvin);
        EXPECT_EQ(dialog.MirekEdit()->text().toStdString(), c.mirek);
        dialog.OkButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(g_dialogValue, c.returned);
    }
    // No opening value, not even 0 or 65535, raises a box.
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
}

TEST_F(KelvinConverter, KelvinTextsGiveTheirMirekAndOkAcceptsOnlyOneTo65535)
{
    struct Case {
        const char* kelvin;
        const char* mirek;  // shown
        int returned;       // -1: refused
    };
    // Mirek is 1000000 / Kelvin, truncated on OK: 2700 gives 370.37 and returns 370. 15.25 gives
    // 65573.8, which is above 65535, and 1000001 gives 0.999999, which is below 1, so both are
    // refused.
    const Case cases[] = {
        {"2700", "370.37", 370},
        {"6500", "153.846", 153},
        {"15.26", "65530.8", 65530},
        {"1000000", "1", 1},
        {"15.25", "65573.8", -1},
        {"1000001", "0.999999", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kelvin);
        // Each case starts from 142, so a refused case can be seen leaving the value untouched.
        g_dialogValue = 142;
        TcKelvinToMirek dialog;
        dialog.show();
        dialog.KelvinEdit()->setText(QString::fromLatin1(c.kelvin));
        EXPECT_EQ(dialog.MirekEdit()->text().toStdString(), c.mirek);
        dialog.OkButton()->click();
        const auto boxes = platform::TakeShownMessageBoxes();
        if (c.returned < 0) {
            EXPECT_EQ(g_dialogValue, 142);
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(dialog.isVisible());  // stays open
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text.toStdString(), "Value out of range,range is 15.26 - 1000000");
            EXPECT_EQ(boxes[0].icon, platform::MbIcon::Error);
        } else {
            EXPECT_EQ(g_dialogValue, c.returned);
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(boxes.empty());
        }
    }
}

TEST_F(KelvinConverter, EmptyZeroOrAPointLeaveTheMirekAsItWas)
{
    g_dialogValue = 142;
    TcKelvinToMirek dialog;
    dialog.show();
    dialog.KelvinEdit()->setText(QStringLiteral("2700"));
    // None of these texts changes the mirek edit, so it keeps the 370.37 from "2700", and OK still
    // returns 370.
    for (const char* text : {"", "0", ".", "0.0"}) {
        SCOPED_TRACE(text);
        dialog.KelvinEdit()->setText(QString::fromLatin1(text));
        EXPECT_EQ(dialog.MirekEdit()->text().toStdString(), "370.37");
    }
    dialog.OkButton()->click();
    EXPECT_EQ(g_dialogValue, 370);
}

TEST_F(KelvinConverter, ClosingWithoutOkLeavesTheValueAndThereIsNoCancelButton)
{
    // Both the close box and Esc (reject) must leave the value at 250, even after a valid Kelvin
    // text was typed.
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Esc");
        g_dialogValue = 250;
        TcKelvinToMirek dialog;
        dialog.show();
        dialog.KelvinEdit()->setText(QStringLiteral("6500"));
        if (closeBox)
            dialog.close();
        else
            dialog.reject();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(g_dialogValue, 250);
        const auto buttons = dialog.findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons[0]->text().toStdString(), "OK");
    }
}

TEST_F(KelvinConverter, TheKelvinEditIsANumericEditAndTheMirekEditReadOnly)
{
    TcKelvinToMirek dialog;
    dialog.show();
    // A non-null qobject_cast proves that the Kelvin edit is a CMyEdit.
    EXPECT_NE(qobject_cast<CMyEdit*>(dialog.KelvinEdit()), nullptr);
    EXPECT_TRUE(dialog.MirekEdit()->isReadOnly());
    EXPECT_EQ(dialog.windowTitle().toStdString(), " Mirek and Kelvin conversion");
}

// The helpers work without a dialog. A non-number reads as 0.0, and the accepted range is 1 to
// 65535 inclusive, so 65535.5 and 0.999999 give nullopt.
TEST(KelvinConverterTexts, MirekTextsReadBackAndSinglePrecision)
{
    EXPECT_EQ(dali::ConverterMirekText(370.370361f).toStdString(), "370.37");
    EXPECT_FLOAT_EQ(dali::ConverterMirekFromText(QStringLiteral("370.37")), 370.37f);
    EXPECT_FLOAT_EQ(dali::ConverterMirekFromText(QStringLiteral("abc")), 0.0f);
    EXPECT_EQ(dali::ConverterAcceptedValue(0.999999f), std::nullopt);
    EXPECT_EQ(dali::ConverterAcceptedValue(65535.0f), 65535);
    EXPECT_EQ(dali::ConverterAcceptedValue(65535.5f), std::nullopt);
    EXPECT_EQ(dali::ConverterAcceptedValue(1.0f), 1);
}

} // namespace
