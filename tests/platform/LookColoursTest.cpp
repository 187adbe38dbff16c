// On a dark look (light window text on a dark window) whatever sits on the white ground of
// lists, trees, menus and white forms is drawn in the dark text colour: the expand arrows of
// trees (on a selected row the highlighted text colour), the sub-menu arrows of menus, and the
// labels, check boxes and group-box titles of a white form, also after the look changes.
#include "platform/LookColours.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QStyleFactory>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

const QColor DARK_WINDOW(83, 83, 83);
const QColor TEXT(0, 0, 128);
// White on it is 5 times as bright; drawn translucent, white falls below 3.
const QColor HIGHLIGHT(60, 110, 190);

QPalette DarkLook()
{
    QPalette p(QColor(100, 100, 100), DARK_WINDOW);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, TEXT);
    p.setColor(QPalette::Highlight, HIGHLIGHT);
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

double Luminance(const QColor& c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The best contrast ratio that any pixel within the rectangle has against the ground.
double BestContrast(const QImage& image, const QRect& area, const QColor& ground)
{
    double best = 1.0;
    const double g = Luminance(ground);
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const double l = Luminance(image.pixelColor(x, y));
            best = std::max(best, (std::max(l, g) + 0.05) / (std::min(l, g) + 0.05));
        }
    return best;
}

// The number of pixels of an image within a rectangle that are close to a colour.
int PixelsNear(const QImage& image, const QRect& area, const QColor& colour)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) < 90)
                ++n;
        }
    return n;
}

// The application palette for one test.
class AppPalette {
public:
    explicit AppPalette(const QPalette& p) : saved_(QApplication::palette()) { QApplication::setPalette(p); }
    ~AppPalette() { QApplication::setPalette(saved_); }

private:
    QPalette saved_;
};

TEST(ReadableStyle, ExpandArrowsAndSubMenuArrowsTakeTheTextColour)
{
    for (const char* name : {"Fusion", "Windows"}) {
        SCOPED_TRACE(name);
        const std::unique_ptr<QStyle> style(platform::CreateReadableStyle(QString::fromLatin1(name)));
        ASSERT_TRUE(style);
        EXPECT_EQ(platform::ReadableStyleName(style.get()).toLower(), QString::fromLatin1(name).toLower());

        QTreeWidget tree;
        tree.setStyle(style.get());
        tree.setPalette(DarkLook());
        tree.setHeaderHidden(true);
        auto* gateway = new QTreeWidgetItem(&tree, QStringList(QStringLiteral("B0")));
        new QTreeWidgetItem(gateway, QStringList(QStringLiteral("B0M0")));
        tree.resize(200, 120);
        tree.show();
        const QRect row = tree.visualItemRect(gateway);
        const QImage treeImage = tree.viewport()->grab().toImage();
        EXPECT_GE(BestContrast(treeImage, QRect(0, row.top(), row.left(), row.height()), Qt::white), 3.0);
        // Selected, on the highlight where the style draws it behind the arrow too.
        tree.setCurrentItem(gateway);
        const bool onHighlight = style->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, &tree);
        const QImage selectedImage = tree.viewport()->grab().toImage();
        EXPECT_GE(BestContrast(selectedImage, QRect(0, row.top(), row.left(), row.height()),
                               onHighlight ? HIGHLIGHT : QColor(Qt::white)),
                  3.0);

        QMenu menu;
        menu.setStyle(style.get());
        menu.setPalette(DarkLook());
        menu.addAction(QStringLiteral("Start"));
        QMenu* sub = menu.addMenu(QStringLiteral("Sequence"));
        sub->addAction(QStringLiteral("S1"));
        menu.popup(QPoint(0, 0));
        const QRect item = menu.actionGeometry(sub->menuAction());
        const QImage menuImage = menu.grab().toImage();
        const QRect arrow(item.right() - item.height(), item.top(), item.height(), item.height());
        EXPECT_GE(BestContrast(menuImage, arrow, Qt::white), 3.0);
        menu.hide();
    }
}

TEST(BaseColours, WhiteFormShowsItsTextsOnEveryLook)
{
    const AppPalette dark(DarkLook());
    QWidget form;
    platform::UseBaseColours(&form);
    auto* box = new QGroupBox(QStringLiteral("Scene"), &form);
    box->setGeometry(4, 4, 160, 60);
    auto* check = new QCheckBox(QStringLiteral("Enable menu setting"), box);
    check->setGeometry(8, 24, 150, 20);
    form.resize(180, 80);
    form.show();

    auto visible = [&] {
        const QImage image = form.grab().toImage();
        const QColor ground = QApplication::palette().color(QPalette::Base);
        const QColor text = QApplication::palette().color(QPalette::Text);
        EXPECT_GT(PixelsNear(image, QRect(4, 0, 160, 16), ground), 100) << "the ground is the base colour";
        EXPECT_GT(PixelsNear(image, QRect(4, 0, 160, 16), text), 5) << "group-box title";
        EXPECT_GT(PixelsNear(image, check->geometry().translated(box->pos()), text), 5) << "check box text";
    };
    visible();

    // Another look: the form follows it.
    QPalette light = DarkLook();
    light.setColor(QPalette::Base, QColor(255, 255, 240));
    light.setColor(QPalette::Text, QColor(120, 0, 0));
    const AppPalette other(light);
    QCoreApplication::processEvents();  // the toolkit hands a new palette on by posted events
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(255, 255, 240));
    EXPECT_EQ(check->palette().color(QPalette::WindowText), QColor(120, 0, 0));
    visible();
}

// A caption's own colour (grey, light blue) is kept on the ground of a look where it reads, and
// where it does not, made lighter or darker in its own hue until it does; the label follows a
// change of look.
TEST(ReadableTextColour, ACaptionKeepsItsColourWhereItReadsElseItsHueTurnsReadable)
{
    const QColor grey(0x64, 0x64, 0x64), blue(0x80, 0x80, 0xFF), silver(221, 225, 230);
    struct Case {
        QColor colour;
        QColor ground;
        bool kept;
    };
    const Case cases[] = {
        {grey, silver, true},
        {grey, DARK_WINDOW, false},
        {blue, silver, false},
        {blue, DARK_WINDOW, false},
        {blue, Qt::black, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour.name().toStdString() + " on " + c.ground.name().toStdString());
        QPalette look = DarkLook();
        look.setColor(QPalette::Window, c.ground);
        const AppPalette palette(look);
        QWidget form;
        auto* caption = new QLabel(QStringLiteral("Output Resource"), &form);
        platform::UseReadableTextColour(caption, c.colour);
        const QColor ink = caption->palette().color(QPalette::WindowText);
        EXPECT_GE(platform::ContrastRatio(ink, c.ground), 4.5);
        if (c.kept) {
            EXPECT_EQ(ink, c.colour);
        } else {
            EXPECT_NE(ink, c.colour);
            EXPECT_EQ(ink.hslHue(), c.colour.hslHue());
            EXPECT_EQ(ink.lightness() > c.colour.lightness(), Luminance(c.ground) < 0.2) << "lighter on a dark ground";
        }
    }

    const AppPalette dark(DarkLook());
    QWidget form;
    auto* caption = new QLabel(QStringLiteral("Output Resource"), &form);
    platform::UseReadableTextColour(caption, grey);
    EXPECT_NE(caption->palette().color(QPalette::WindowText), grey);
    QPalette light = DarkLook();
    light.setColor(QPalette::Window, silver);
    const AppPalette other(light);
    QCoreApplication::processEvents();
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), grey);
}

} // namespace
