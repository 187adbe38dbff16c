// The text checks of the gallery on small windows made to show each fault: a cut label, button,
// combo text, cell and header, a white-on-white label and expand arrow, an English text where
// the Chinese twin exists; and the same windows done right pass.
#include "gallery/TextChecks.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

using gallery::FailureKind;

// A window of fixed size, white behind black text, its children placed by hand.
std::unique_ptr<QWidget> Window()
{
    auto w = std::make_unique<QWidget>();
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Button, Qt::white);
    p.setColor(QPalette::ButtonText, Qt::black);
    w->setPalette(p);
    w->setAutoFillBackground(true);
    w->setFixedSize(400, 300);
    return w;
}

QLabel* Label(QWidget* parent, const QString& text, int width)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("label"));
    l->setGeometry(10, 10, width, 24);
    return l;
}

// A tree of one parent and one child, its column `width` wide.
QTreeWidget* Tree(QWidget* parent, const QString& cell, int width)
{
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setGeometry(10, 10, 380, 200);
    tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type")});
    tree->setColumnWidth(0, width);
    auto* item = new QTreeWidgetItem(tree, {cell, QStringLiteral("x")});
    new QTreeWidgetItem(item, {QStringLiteral("child"), QStringLiteral("y")});
    return tree;
}

struct Case {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    bool chinese;
    std::vector<std::pair<FailureKind, QString>> expected;  // kind and text of each failure
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class TextChecks : public testing::TestWithParam<Case> {};

TEST_P(TextChecks, FindExactlyTheFaultsOfTheWindow)
{
    const Case& c = GetParam();
    gallery::Twins twins;
    twins.Add(QStringLiteral("&Save"), QStringLiteral("保存"));
    twins.Add(QStringLiteral("Name"), QStringLiteral("名称"));
    twins.Add(QStringLiteral("Type"), QStringLiteral("类型"));
    twins.Add(QStringLiteral("child"), QStringLiteral("子项"));
    twins.Add(QStringLiteral("x"), QStringLiteral("甲"));
    twins.Add(QStringLiteral("y"), QStringLiteral("乙"));
    std::unique_ptr<QWidget> w = c.make();
    w->setWindowTitle(QStringLiteral("窗口"));
    w->show();
    QCoreApplication::processEvents();  // the views lay out their headers and rows
    gallery::CheckOptions options;
    if (c.chinese)
        options.twins = &twins;
    const auto failures = gallery::CheckWindow(w.get(), QString::fromLatin1(c.name), options);
    std::vector<std::pair<FailureKind, QString>> found;
    for (const auto& f : failures) {
        found.emplace_back(f.kind, f.text);
        EXPECT_TRUE(gallery::Describe(f).startsWith(QString::fromLatin1(c.name) + QStringLiteral(" | ")))
            << gallery::Describe(f).toStdString();
    }
    EXPECT_EQ(found, c.expected) << [&] {
        std::string s;
        for (const auto& f : failures)
            s += gallery::Describe(f).toStdString() + "\n";
        return s;
    }();
}

const Case kCases[] = {
    {"whole label", [] {
         auto w = Window();
         Label(w.get(), QStringLiteral("Colour temperature"), 300);
         return w;
     }, false, {}},
    {"cut label", [] {
         auto w = Window();
         Label(w.get(), QStringLiteral("Get Colour Value"), 60);
         return w;
     }, false, {{FailureKind::Cut, QStringLiteral("Get Colour Value")}}},
    {"wrapped line at the height the label asks", [] {
         auto w = Window();
         QLabel* l = Label(w.get(), QString::fromUtf8("修改后,必须对设备执行'发送'后才生效."), 360);
         l->setWordWrap(true);
         l->resize(360, l->heightForWidth(360));
         return w;
     }, false, {}},
    {"wrapped text a line short", [] {
         auto w = Window();
         QLabel* l = Label(w.get(), QStringLiteral("The event log is saved as a file every day"), 120);
         l->setWordWrap(true);
         l->resize(120, l->heightForWidth(120) - l->fontMetrics().lineSpacing());
         return w;
     }, false, {{FailureKind::Cut, QStringLiteral("The event log is saved as a file every day (height)")}}},
    {"white-on-white label", [] {
         auto w = Window();
         QLabel* l = Label(w.get(), QStringLiteral("Enable menu setting"), 300);
         QPalette p = l->palette();
         p.setColor(QPalette::WindowText, Qt::white);
         l->setPalette(p);
         return w;
     }, false, {{FailureKind::Contrast, QStringLiteral("Enable menu setting")}}},
    {"light grey label", [] {
         auto w = Window();
         QLabel* l = Label(w.get(), QStringLiteral("Scene"), 300);
         QPalette p = l->palette();
         p.setColor(QPalette::WindowText, QColor(0xbb, 0xbb, 0xbb));
         l->setPalette(p);
         return w;
     }, false, {{FailureKind::Contrast, QStringLiteral("Scene")}}},
    {"cut button", [] {
         auto w = Window();
         auto* b = new QPushButton(QStringLiteral("Enable menu settings"), w.get());
         b->setGeometry(10, 50, 50, 26);
         return w;
     }, false, {{FailureKind::Cut, QStringLiteral("Enable menu settings")}}},
    {"cut combo text", [] {
         auto w = Window();
         auto* combo = new QComboBox(w.get());
         combo->addItem(QStringLiteral("229 (50.53%)"));
         combo->setGeometry(10, 50, 60, 26);
         return w;
     }, false, {{FailureKind::Cut, QStringLiteral("229 (50.53%)")}}},
    {"cut cell", [] {
         auto w = Window();
         Tree(w.get(), QStringLiteral("AO_DALI_LIGHT output"), 60);
         return w;
     }, false, {{FailureKind::Elided, QStringLiteral("AO_DALI_LIGHT output")}}},
    {"cut header", [] {
         auto w = Window();
         QTreeWidget* tree = Tree(w.get(), QStringLiteral("A"), 100);
         tree->headerItem()->setText(1, QStringLiteral("Status of the controller"));
         tree->header()->setStretchLastSection(false);
         tree->setColumnWidth(1, 40);
         return w;
     }, false, {{FailureKind::Elided, QStringLiteral("Status of the controller")}}},
    {"white-on-white expand arrow", [] {
         auto w = Window();
         QTreeWidget* tree = Tree(w.get(), QStringLiteral("Gateway 0"), 200);
         QPalette p = tree->palette();
         // The arrows take the window-text colour; white on the white ground of the tree.
         p.setColor(QPalette::WindowText, Qt::white);
         p.setColor(QPalette::ButtonText, Qt::white);
         p.setColor(QPalette::Text, Qt::black);
         p.setColor(QPalette::Dark, Qt::white);
         p.setColor(QPalette::Shadow, Qt::white);
         p.setColor(QPalette::Mid, Qt::white);
         p.setColor(QPalette::Light, Qt::white);
         p.setColor(QPalette::Midlight, Qt::white);
         p.setColor(QPalette::Button, Qt::white);
         tree->setPalette(p);
         QPalette header = p;  // its captions stay black
         header.setColor(QPalette::ButtonText, Qt::black);
         header.setColor(QPalette::WindowText, Qt::black);
         tree->header()->setPalette(header);
         return w;
     }, false, {{FailureKind::Contrast, QStringLiteral("Gateway 0 (expand arrow)")}}},
    {"whole text under its picture", [] {
         auto w = Window();
         auto* list = new QListWidget(w.get());
         list->setGeometry(10, 10, 380, 200);
         list->setViewMode(QListView::IconMode);
         list->setIconSize(QSize(32, 32));
         list->setGridSize(QSize(96, 64));
         QPixmap picture(32, 32);
         picture.fill(Qt::yellow);
         new QListWidgetItem(QIcon(picture), QStringLiteral("admin"), list);
         return w;
     }, false, {}},
    {"English in Chinese", [] {
         auto w = Window();
         auto* b = new QPushButton(QStringLiteral("&Save"), w.get());
         b->setGeometry(10, 50, 120, 26);
         Label(w.get(), QStringLiteral("保存"), 100);
         return w;
     }, true, {{FailureKind::English, QStringLiteral("Save")}}},
    {"English without a twin in Chinese", [] {
         auto w = Window();
         Label(w.get(), QStringLiteral("B0M0A2R0"), 200);
         return w;
     }, true, {}},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, TextChecks, testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

TEST(TextChecksMenu, AnInvisibleSubMenuArrowIsFound)
{
    auto make = [](const QColor& arrow) {
        auto menu = std::make_unique<QMenu>();
        QPalette p = menu->palette();
        p.setColor(QPalette::Window, Qt::white);
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Text, Qt::black);
        p.setColor(QPalette::WindowText, arrow);
        p.setColor(QPalette::ButtonText, arrow);
        menu->setPalette(p);
        menu->addAction(QStringLiteral("Read Version"));
        QMenu* sub = menu->addMenu(QStringLiteral("Sequence"));
        sub->addAction(QStringLiteral("Start"));
        return menu;
    };
    auto failures = [](QMenu* menu) {
        std::vector<QString> found;
        for (const auto& f : gallery::CheckMenu(menu, QStringLiteral("menu"), {}))
            found.push_back(gallery::Describe(f));
        return found;
    };
    EXPECT_EQ(failures(make(Qt::black).get()), std::vector<QString>{});
    const auto white = failures(make(Qt::white).get());
    ASSERT_FALSE(white.empty());
    EXPECT_TRUE(white.back().startsWith(QStringLiteral("menu | QMenu | \"Sequence (sub-menu arrow)\" | invisible: ")))
        << white.back().toStdString();
}

TEST(TextChecksColours, ContrastRatioOfKnownPairs)
{
    EXPECT_NEAR(gallery::ContrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(gallery::ContrastRatio(Qt::white, Qt::white), 1.0, 0.001);
    EXPECT_NEAR(gallery::ContrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.02);
    EXPECT_NEAR(gallery::ContrastRatio(Qt::white, QColor(0x76, 0x76, 0x76)), 4.54, 0.02);
}

TEST(TextChecksColours, InkAndGroundReadFromPixels)
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    const gallery::AreaColours empty = gallery::ReadAreaColours(image, image.rect(), Qt::white);
    EXPECT_EQ(empty.ground, QColor(Qt::white));
    EXPECT_NEAR(empty.ratio, 1.0, 0.001) << "nothing drawn: nothing to see";
    for (int x = 2; x < 8; ++x)
        image.setPixelColor(x, 5, QColor(0x20, 0x20, 0x20));
    image.setPixelColor(9, 5, Qt::black);  // one darker edge pixel
    const gallery::AreaColours text = gallery::ReadAreaColours(image, image.rect(), QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(text.ground, QColor(Qt::white));
    EXPECT_EQ(text.ink, QColor(0x20, 0x20, 0x20)) << "the expected colour where it is drawn";
    const gallery::AreaColours any = gallery::ReadAreaColours(image, image.rect(), QColor());
    EXPECT_EQ(any.ink, QColor(Qt::black)) << "the pixel that stands out most otherwise";
}

TEST(TextChecksTwins, ReadFromTranslationFilesWithoutUnfinishedOrSameTexts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile ts(dir.filePath(QStringLiteral("sub/a_zh_CN.ts")));
    QDir().mkpath(dir.filePath(QStringLiteral("sub")));
    ASSERT_TRUE(ts.open(QIODevice::WriteOnly));
    ts.write(R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS><TS version="2.1" language="zh_CN"><context><name>C</name>
<message><source>&amp;Save</source><translation>保存(&amp;S)</translation></message>
<message><source>Close</source><translation type="unfinished">关闭</translation></message>
<message><source>DALI</source><translation>DALI</translation></message>
<message><source>Scan</source><translation type="vanished">扫描</translation></message>
</context></TS>)");
    ts.close();
    const QStringList files = gallery::TranslationFiles({dir.path()});
    ASSERT_EQ(files.size(), 1);
    const gallery::Twins twins = gallery::Twins::Load(files);
    EXPECT_EQ(twins.size(), 1);
    EXPECT_EQ(twins.ChineseOf(QStringLiteral("Save")), QStringLiteral("保存(&S)"));
    EXPECT_EQ(twins.ChineseOf(QStringLiteral("&Save")), QStringLiteral("保存(&S)"));
    EXPECT_TRUE(twins.ChineseOf(QStringLiteral("Close")).isNull());
    EXPECT_TRUE(twins.ChineseOf(QStringLiteral("DALI")).isNull());
    EXPECT_TRUE(twins.ChineseOf(QStringLiteral("Scan")).isNull());
}

} // namespace
