// The gallery: Ovelta on the demo installation, in English and in Chinese, on the default look
// and on a light one, every window, pane, menu and context menu opened where the user opens
// it, and every text of them checked (whole, visible, in the language chosen). One line per
// failing text; the test fails when there is any. With OVELTA_GALLERY_DIR set (`make gallery`)
// each window is kept as a picture, with an index of them all.
#include "app/LightingApp.h"
#include "app/commands/TestSeam.h"
#include "app/mainframe/MainFrame.h"
#include "common/frame/CommandIds.h"
#include "dali/DaliControlWnd.h"
#include "devices/ClassView.h"
#include "link/Link.h"
#include "platform/Language.h"
#include "platform/MessageBox.h"
#include "project/FileView.h"
#include "project/ProjectShell.h"
#include "timecontrol/TimeControlView.h"

#include "companion/BrivaneApp.h"
#include "e2e/PaneWalk.h"
#include "gallery/Album.h"
#include "gallery/Windows.h"
#include "support/BrivaneBeside.h"
#include "support/WindowOpeners.h"

#include <QApplication>
#include <QMenuBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

namespace {

using namespace e2e;

struct GalleryCase {
    const char* language;  // LANGUAGE of the program folder
    int look;              // the View menu's look command
    const char* chapter;
};

void PrintTo(const GalleryCase& c, std::ostream* os)
{
    *os << c.chapter;
}

// Texts a window cuts or shows faint by its own design, each with the reason. The lists'
// columns of width 0 (the numbers their commands read back: the gateway list's Port and
// Status, the Wi-Fi list's ID and Sta, the code list's ModeNum, the hidden columns of the
// entry, sequence and upgrade lists) are not seen and so never checked (TextChecks.cpp).
using gallery::FailureKind;
// English texts that stay English on the Chinese screens because their window has them in
// one language only (the same English text has a Chinese twin elsewhere):
const std::vector<gallery::Album::Known> kOwnCuts = {
    {"About", "Ovelta Control Software", FailureKind::English, "the About box's product line is English only"},
    {"TestCommand", "Send", FailureKind::English, "the test dialog's texts are English only"},
    {"TestCommand", "Hex", FailureKind::English, "the test dialog's texts are English only"},
    {"RgbwafControlType", "OK", FailureKind::English,
     "of the control type dialog only the channel boxes, the labels and the list have twins"},
    {"GearVariable", "OK", FailureKind::English,
     "the variable dialog's OK button has no twin, unlike its labels, caption and colour button"},
    {"KelvinToMirek", "OK", FailureKind::English, "the conversion dialog's caption and OK button are English only"},
    {"AutoActive", "OK", FailureKind::English, "the small value dialogs' OK button is the same in both languages; their prompts have twins"},
    {"ChannelColour", "OK", FailureKind::English, "the small value dialogs' OK button is the same in both languages; their prompts have twins"},
    {"SensorSheet", "Enable", FailureKind::English, "the sensor parameters page's lists are English only"},
    {"SensorSheet", "OFF", FailureKind::English, "the sensor parameters page's lists are English only"},
    {"Main window", "OFF", FailureKind::English,
     "the entry list shows each entry's value text as stored, in the language of the editor that made it (the demo's "
     "entries were made in English)"},
};

// The offscreen platform's notes on what it cannot do (raise a window, grab the keyboard for
// a menu) would bury the gallery's lines; everything else is passed on.
QtMessageHandler g_previousHandler = nullptr;
void QuietPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

class Gallery : public PaneWalkFixture, public testing::WithParamInterface<GalleryCase> {
protected:
    void SetUp() override
    {
        PaneWalkFixture::SetUp();
        g_previousHandler = qInstallMessageHandler(QuietPlatformNotes);
        savedStyle_ = QApplication::style()->name();
        savedPalette_ = QApplication::palette();
    }
    void TearDown() override
    {
        PaneWalkFixture::TearDown();
        // The look a walk chose is the whole application's: the next test starts without it.
        QApplication::setStyle(QStyleFactory::create(savedStyle_));
        QApplication::setPalette(savedPalette_);
        g_chineseUi = 0;
        brivane::g_languageFlag = 0;
        platform::SetChineseTranslator(false);
        qInstallMessageHandler(g_previousHandler);
    }

    // The English texts with a Chinese twin in the translations of `program`'s folder, when
    // the screens are Chinese.
    void UseTwins(gallery::Album& album, const char* program)
    {
        if (std::string(GetParam().language) != "1")
            return;
        twins_ = gallery::Twins::Load(
            gallery::TranslationFiles({kSource + QStringLiteral("/resources/%1/translations").arg(QLatin1String(program))}));
        album.options.twins = &twins_;
    }
    static void Print(const gallery::Album& album)
    {
        std::cout << "gallery: " << album.WindowCount() << " windows (" << album.Chapter().toStdString() << "), "
                  << album.Failures().size() << " failing texts\n"
                  << album.Report().toStdString() << std::flush;
    }
    static void Listed(gallery::Album& album)
    {
        album.known = kOwnCuts;
    }

    gallery::Twins twins_;
    QString savedStyle_;
    QPalette savedPalette_;

    // The demo in the case's language, an administrator logged in, the link up and the device
    // tree filled, the main window 1280 x 1024 on the case's look.
    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(StartDemo([](devsim::Scenario& s) { s.reports.clear(); }));
        WriteSetting("LANGUAGE", GetParam().language);
        ASSERT_NO_FATAL_FAILURE(LogIn());
        g_mainFrame->showNormal();
        g_mainFrame->resize(1280, 1024);
        ASSERT_TRUE(WaitFor([] { return g_mainFrame->width() == 1280; }, 5000));
        if (GetParam().look != DEFAULT_LOOK) {
            QAction* look = g_mainFrame->CommandAction(GetParam().look);
            ASSERT_NE(look, nullptr);
            look->trigger();
        }
        QCoreApplication::processEvents();
    }

    static constexpr int DEFAULT_LOOK = ID_VIEW_APPLOOK_OFF_2007_BLACK;
};

TEST_P(Gallery, OveltaEveryTextWholeAndVisible)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    gallery::Album album(QStringLiteral("Ovelta, ") + QString::fromUtf8(GetParam().chapter));
    Listed(album);
    UseTwins(album, "ovelta");
    gallery::WalkOvelta(album);
    gallery::WalkDialogs(album, openers::OveltaDialogs());
    Print(album);
    EXPECT_TRUE(album.Failures().empty()) << album.Failures().size() << " failing texts";
    platform::TakeShownMessageBoxes();
}

// Brivane has no looks of its own: its windows in each language once, beside the demo's
// gateways.
TEST_P(Gallery, BrivaneEveryTextWholeAndVisible)
{
    if (GetParam().look != DEFAULT_LOOK)
        GTEST_SKIP() << "Brivane has one look";
    ASSERT_NO_FATAL_FAILURE(StartDemo([](devsim::Scenario& s) { s.reports.clear(); }));
    WriteSetting("LANGUAGE", GetParam().language);
    ASSERT_TRUE(QDir::setCurrent(folder_));
    BrivaneBeside beside(*simulator_);
    gallery::Album album(QStringLiteral("Brivane, ") + QString::fromUtf8(GetParam().language[0] == '1' ? "Chinese" : "English"));
    Listed(album);
    UseTwins(album, "brivane");
    gallery::WalkDialogs(album, openers::BrivaneDialogs());
    Print(album);
    EXPECT_TRUE(album.Failures().empty()) << album.Failures().size() << " failing texts";
    platform::TakeShownMessageBoxes();
}

INSTANTIATE_TEST_SUITE_P(
    LanguagesAndLooks, Gallery,
    testing::Values(GalleryCase{"0", ID_VIEW_APPLOOK_OFF_2007_BLACK, "English, Fashion Black"},
                    GalleryCase{"1", ID_VIEW_APPLOOK_OFF_2007_BLACK, "Chinese, Fashion Black"},
                    GalleryCase{"0", ID_VIEW_APPLOOK_OFF_2007_SILVER, "English, Fashion Silver"},
                    GalleryCase{"1", ID_VIEW_APPLOOK_OFF_2007_SILVER, "Chinese, Fashion Silver"}),
    [](const auto& info) {
        std::string n = info.param.chapter;
        std::string out;
        for (char c : n)
            if (std::isalnum(static_cast<unsigned char>(c)))
                out += c;
        return out;
    });

} // namespace
