/*
 * These tests cover two things. The first is a pure planner that turns a button's size, icon and
 * caption presence, mouse state, focus, selection and enablement into a drawing plan. The second
 * is the widget that feeds it. The plan fixes the edge style, which icon to draw, where icon and
 * caption sit, and the caption colour or greying. The widget test sends mouse events and replaces
 * the cursor position with a probe. This shows that the state moves from hover to pressed to
 * released, and back to normal only once the probe reports the cursor outside.
 */
#include "companion/IconButton.h"

#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace brivane;

namespace {

// All planner tests use a 72 by 64 button with a 32 by 32 icon and a 30 by 13 caption, so the
// expected positions follow from these sizes.
IconButtonInputs Button(int state, bool iconPresent = true, bool textEmpty = false)
{
    IconButtonInputs in;
    in.width = 72;
    in.height = 64;
    in.iconSize = QSize(32, 32);
    in.iconPresent = iconPresent;
    in.textEmpty = textEmpty;
    in.textSize = QSize(30, 13);
    in.state = state;
    in.textColour = QColor(0, 0, 0);
    return in;
}

} // namespace

TEST(IconButton, EdgeAndIconFollowTheState)
{
    struct Case {
        int state;
        IconEdge edge;
        IconChoice icon;
    } cases[] = {
        {ICON_NORMAL, IconEdge::None, IconChoice::Normal},
        {ICON_HOVER, IconEdge::Raised, IconChoice::Hot},
        {ICON_PRESSED, IconEdge::Sunken, IconChoice::Hot},
        {ICON_RELEASED, IconEdge::Raised, IconChoice::Hot},
    };
    for (const auto& c : cases) {
        auto d = PlanIconButton(Button(c.state));
        EXPECT_EQ(d.edge, c.edge) << c.state;
        EXPECT_EQ(d.icon, c.icon) << c.state;
    }
}

TEST(IconButton, PositionsOfIconAndCaption)
{
    auto d = PlanIconButton(Button(ICON_NORMAL));
    // x = (72 - 32) / 2 = 20, and y is the 3-pixel top margin. The caption's x is (72 - 30) / 2 =
    // 21.
    EXPECT_EQ(d.iconPos, QPoint(20, 3));
    // y = topMargin + icon height + (h - topMargin - th - icon height) / 2 = 3 + 32 + 8
    EXPECT_EQ(d.textPos, QPoint(21, 43));
    auto pressed = PlanIconButton(Button(ICON_PRESSED));
    // Pressing shifts both icon and caption one pixel right and one down.
    EXPECT_EQ(pressed.iconPos, QPoint(21, 4));
    EXPECT_EQ(pressed.textPos, QPoint(22, 44));
    // An empty caption centres the icon vertically and draws no text.
    auto bare = PlanIconButton(Button(ICON_NORMAL, true, true));
    // y = (64 - 32) / 2 = 16.
    EXPECT_EQ(bare.iconPos, QPoint(20, 16));
    EXPECT_FALSE(bare.drawText);
    // No icon: the caption is centred.
    auto textOnly = PlanIconButton(Button(ICON_NORMAL, false));
    EXPECT_EQ(textOnly.icon, IconChoice::None);
    // y = (64 - 13) / 2 = 25 in integer division, and x = 21 as before.
    EXPECT_EQ(textOnly.textPos, QPoint(21, 25));
}

TEST(IconButton, CaptionColours)
{
    auto focused = Button(ICON_NORMAL);
    focused.focused = true;
    // Focus alone and focus combined with hover each give a fixed caption colour, independent of
    // the black text colour the helper sets.
    EXPECT_EQ(PlanIconButton(focused).textColour, QColor(100, 100, 255));
    focused.state = ICON_HOVER;
    EXPECT_EQ(PlanIconButton(focused).textColour, QColor(228, 228, 127));
    focused.selected = true; // held down: the normal colour
    focused.state = ICON_PRESSED;
    EXPECT_EQ(PlanIconButton(focused).textColour, QColor(0, 0, 0));
    EXPECT_EQ(PlanIconButton(Button(ICON_HOVER)).textColour, QColor(128, 128, 128)) << "black turns grey";
}

TEST(IconButton, DisabledShowsNoEdgeAndGreyedIconAndText)
{
    // Disabling overrides every mouse state, including pressed and released.
    for (int state : {ICON_RELEASED, ICON_PRESSED, ICON_HOVER, ICON_NORMAL}) {
        auto in = Button(state);
        in.enabled = false;
        auto d = PlanIconButton(in);
        EXPECT_EQ(d.edge, IconEdge::None) << state;
        EXPECT_EQ(d.icon, IconChoice::NormalGreyed) << state;
        EXPECT_TRUE(d.textGreyed) << state;
    }
}

TEST(IconButton, AfterAClickTheButtonStaysRaisedUntilTheCursorLeaves)
{
    QWidget parent;
    CIconButton b(&parent);
    b.setText("Scan");
    b.SetIcon(149, 149);
    b.resize(72, 64);
    parent.show();
    bool inside = true;
    // The probe stands in for the real cursor position, so the test decides when the cursor counts
    // as inside.
    b.SetCursorProbe([&] { return inside; });
    int clicks = 0;
    QObject::connect(&b, &QPushButton::clicked, [&] { ++clicks; });

    // A move event without buttons is enough to enter the hover state.
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&b, &move);
    EXPECT_EQ(b.State(), ICON_HOVER);
    EXPECT_TRUE(b.Hovering());
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(b.State(), ICON_PRESSED);
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(b.State(), ICON_RELEASED);
    EXPECT_EQ(clicks, 1) << "the click stays the push button's";
    QTest::qWait(50);
    EXPECT_EQ(b.State(), ICON_RELEASED) << "cursor still inside";
    EXPECT_EQ(PlanIconButton(b.CurrentInputs()).edge, IconEdge::Raised);
    // Within the 50 ms waited, the button notices the probe's change on its own, with no further
    // event sent, and falls back to normal.
    inside = false;
    QTest::qWait(50);
    EXPECT_EQ(b.State(), ICON_NORMAL);
    EXPECT_FALSE(b.Hovering());
    EXPECT_EQ(PlanIconButton(b.CurrentInputs()).icon, IconChoice::Normal);
}
