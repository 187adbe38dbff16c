// Geometry given for the 8-point dialog font follows the real font: dialog units and design
// pixels both convert with the font's average character width and line height, by edges, so
// controls that line up in the design still line up; combo boxes open lists as wide as their
// widest item.
#include "platform/DropDownWidth.h"
#include "platform/FontScale.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFontMetricsF>
#include <QStyleFactory>

#include <cmath>
#include <memory>

namespace {

QFont PixelFont(int pixels)
{
    QFont f = QApplication::font();
    f.setPixelSize(pixels);
    return f;
}

TEST(FontScale, DialogUnitsAreQuarterCharactersAcrossAndEighthLinesDown)
{
    const QFont font = PixelFont(15);
    const platform::DialogUnits u = platform::DialogUnitsOf(font);
    const double average = platform::AverageCharWidth(font), line = QFontMetricsF(font).height();
    ASSERT_GT(average, 0);
    EXPECT_DOUBLE_EQ(u.x, average / 4);
    EXPECT_DOUBLE_EQ(u.y, line / 8);

    struct Case {
        int l, t, w, h;
    };
    for (const Case c : {Case{0, 0, 455, 257}, Case{4, 3, 136, 252}, Case{193, 165, 80, 14}, Case{7, 125, 202, 76}}) {
        const QRect r = u.Rect(c.l, c.t, c.w, c.h);
        SCOPED_TRACE(c.l);
        EXPECT_EQ(r.left(), std::lround(c.l * u.x));
        EXPECT_EQ(r.top(), std::lround(c.t * u.y));
        EXPECT_EQ(r.left() + r.width(), std::lround((c.l + c.w) * u.x));
        EXPECT_EQ(r.top() + r.height(), std::lround((c.t + c.h) * u.y));
    }
}

// Two controls side by side in the design (the second starts where the first ends) still
// touch, whatever the rounding of each.
TEST(FontScale, NeighboursStayNeighbours)
{
    for (int pixels : {11, 13, 15, 17, 19}) {
        SCOPED_TRACE(pixels);
        const QFont font = PixelFont(pixels);
        const platform::DialogUnits u = platform::DialogUnitsOf(font);
        for (int left = 1; left < 40; left += 3) {
            const QRect a = u.Rect(left, left, 7, 5), b = u.Rect(left + 7, left + 5, 9, 3);
            EXPECT_EQ(a.left() + a.width(), b.left());
            EXPECT_EQ(a.top() + a.height(), b.top());
            const QRect p = platform::ScaledRect(QRect(left, left, 7, 5), font),
                        q = platform::ScaledRect(QRect(left + 7, left + 5, 9, 3), font);
            EXPECT_EQ(p.left() + p.width(), q.left());
            EXPECT_EQ(p.top() + p.height(), q.top());
        }
    }
}

// Pixels of the design font are one and a half dialog units across and 13/8 down: both ways
// of giving the same place agree, and a larger font gives a larger window.
TEST(FontScale, DesignPixelsAndDialogUnitsAgree)
{
    const QFont font = PixelFont(16);
    const platform::DialogUnits u = platform::DialogUnitsOf(font);
    const QRect fromUnits = u.Rect(40, 40, 80, 16);
    const QRect fromPixels = platform::ScaledRect(QRect(60, 65, 120, 26), font);
    EXPECT_NEAR(fromUnits.left(), fromPixels.left(), 1);
    EXPECT_NEAR(fromUnits.top(), fromPixels.top(), 1);
    EXPECT_NEAR(fromUnits.width(), fromPixels.width(), 1);
    EXPECT_NEAR(fromUnits.height(), fromPixels.height(), 1);
    EXPECT_EQ(platform::ScaledHeight(26, font), std::lround(26 * QFontMetricsF(font).height() / 13.0));
    EXPECT_EQ(platform::ScaledHeight(0, font), 0);
    EXPECT_EQ(platform::ScaledHeight(-3, font), -3);
    EXPECT_GT(platform::DialogUnitsOf(PixelFont(24)).Size(100, 100).width(), u.Size(100, 100).width());
    EXPECT_GT(platform::DialogUnitsOf(PixelFont(24)).Size(100, 100).height(), u.Size(100, 100).height());
}

// A box narrower than its items opens a list wide enough for the widest one, also with a
// style that would open it as wide as the box, for an editable box and after items change.
TEST(DropDownWidth, ListOpensAsWideAsItsWidestItem)
{
    const std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    ASSERT_TRUE(windows);
    const QString longest = QStringLiteral("229 (50.53%)  Recall Max Level");
    for (bool editable : {false, true}) {
        SCOPED_TRACE(editable);
        QComboBox box;
        box.setStyle(windows.get());
        box.setEditable(editable);
        box.resize(60, 22);
        platform::WidenDropDown(&box);
        platform::WidenDropDown(&box);  // a second call changes nothing
        box.addItem(QStringLiteral("1"));
        box.addItem(longest);
        box.show();
        box.showPopup();
        const int needed = QFontMetrics(box.view()->font()).horizontalAdvance(longest);
        EXPECT_GE(box.view()->width(), needed);
        EXPECT_EQ(platform::DropDownWidth(box), box.view()->minimumWidth());
        box.hidePopup();

        box.clear();
        box.addItem(QStringLiteral("2"));
        EXPECT_LT(box.view()->minimumWidth(), needed);
    }
}

} // namespace
