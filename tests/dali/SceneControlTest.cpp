// The scene picker: its title, the answer of a button and of Esc, the prompts by purpose.
#include "common/AppSettings.h"
#include "dali/SceneControl.h"
#include "platform/Language.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// The picker reads its title and purpose from g_sceneRequest when it is built and empties the text
// there, so the text then carries the answer: a clicked button writes its scene number and
// accepts, while Esc leaves it empty and rejects.
TEST(SceneControl, TitleButtonAnswerAndEsc)
{
    g_chineseUi = 0;
    g_sceneRequest = {QStringLiteral("Delete sence."), SCENE_PURPOSE_DELETE};
    {
        CSceneControl picker;
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("Delete sence."));
        EXPECT_TRUE(g_sceneRequest.text.isEmpty()) << "closed without a choice it answers empty";
        EXPECT_EQ(picker.buttons[10]->text(), QStringLiteral("Scene 10"));
        picker.show();
        // Button 10 is clicked on the shown picker; the checks below need both the number "10" in
        // g_sceneRequest.text and an accepted result.
        QTest::mouseClick(picker.buttons[10], Qt::LeftButton);
        EXPECT_EQ(g_sceneRequest.text, QStringLiteral("10"));
        EXPECT_EQ(picker.result(), QDialog::Accepted);
    }
    // A new request and a new picker for each block, because the title and the emptied text are
    // both set at construction.
    g_sceneRequest = {QStringLiteral("Store the actual level as sence"), SCENE_PURPOSE_STORE};
    {
        CSceneControl picker;
        picker.show();
        QTest::keyClick(&picker, Qt::Key_Escape);
        EXPECT_EQ(picker.result(), QDialog::Rejected);
        EXPECT_TRUE(g_sceneRequest.text.isEmpty());
    }
}

// English has one prompt for every purpose, while Chinese has one per purpose; purpose 0, which is
// none of the three constants, gets the same Chinese text as SCENE_PURPOSE_GOTO.
TEST(SceneControl, OneEnglishPromptThreeChineseTwins)
{
    struct Case {
        int purpose;
        const char* chinese;
    };
    const Case cases[] = {{SCENE_PURPOSE_STORE, "在下面选择需要设置的场景号："},
                          {SCENE_PURPOSE_DELETE, "在下面选择需要删除的场景号："},
                          {SCENE_PURPOSE_GOTO, "在下面选择需要开启的场景号："},
                          {0, "在下面选择需要开启的场景号："}};
    g_chineseUi = 0;
    platform::SetChineseTranslator(false);
    for (const Case& c : cases)
        EXPECT_EQ(CSceneControl::PromptFor(c.purpose), QStringLiteral("Select the scene number in the following:"));
    // Asserted, since every Chinese expectation below depends on the translator being loaded.
    ASSERT_TRUE(platform::SetChineseTranslator(true));
    g_chineseUi = 1;
    for (const Case& c : cases) {
        g_sceneRequest = {QStringLiteral("t"), c.purpose};
        // One picker per case, because the prompt is taken from g_sceneRequest.purpose at
        // construction.
        CSceneControl picker;
        EXPECT_EQ(picker.prompt->text(), QString::fromUtf8(c.chinese)) << c.purpose;
        EXPECT_NE(picker.buttons[0]->text(), QStringLiteral("Scene 0"));
    }
    // Both switches go back so that later tests see English.
    platform::SetChineseTranslator(false);
    g_chineseUi = 0;
}
