/*
 * Runs the scene picker through g_sceneRequest. RunScenePicker stores the purpose and title,
 * OnInitDialog moves the title into the window and clears the text, and a scene button writes its
 * number back and accepts, so a picker closed any other way leaves the text empty.
 */
#include "dali/SceneControl.h"

#include "common/AppSettings.h"
#include "platform/FontScale.h"

#include <QLabel>
#include <QPushButton>

DialogRequest g_sceneRequest;

namespace {

// Dialog units of template 405 (font 9) to pixels.

} // namespace

CSceneControl::CSceneControl(QWidget* parent) : platform::Dialog(parent)
{
    const platform::DialogUnits u = platform::DialogUnitsOf(font());
    setObjectName(QStringLiteral("sceneControl"));
    setFixedSize(u.X(244), u.Y(117));
    prompt = new QLabel(this);
    prompt->setObjectName(QStringLiteral("scenePrompt"));
    prompt->setGeometry(u.Rect(13, 10, 206, 11));
    static constexpr int rows[] = {30, 52, 74, 96};
    static constexpr int cols[] = {7, 67, 127, 187};
    // Sixteen buttons in a 4x4 grid: button n sits at cols[n % 4], rows[n / 4], so button 6 is at
    // 127, 52 dialog units.
    for (int n = 0; n < 16; ++n) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("sceneButton%1").arg(n));
        b->setGeometry(u.Rect(cols[n % 4], rows[n / 4], 50, 14));
        b->setAutoDefault(false);
        b->setText(QStringLiteral("场景%1").arg(n));  // the template's captions
        connect(b, &QPushButton::clicked, this, [this, n] { OnScene(n); });
        buttons[static_cast<size_t>(n)] = b;
    }
}

QString CSceneControl::PromptFor(int purpose)
{
    switch (purpose) {
    // One English source with a disambiguation per purpose, so each purpose can be translated
    // separately; an unknown purpose gets the go-to text.
    case SCENE_PURPOSE_STORE: return tr("Select the scene number in the following:", "store the actual level");
    case SCENE_PURPOSE_DELETE: return tr("Select the scene number in the following:", "delete a scene");
    default: return tr("Select the scene number in the following:", "go to a scene");
    }
}

bool CSceneControl::OnInitDialog()
{
    setWindowTitle(g_sceneRequest.text);
    if (!g_chineseUi.load())
        for (int n = 0; n < 16; ++n)
            buttons[static_cast<size_t>(n)]->setText(QStringLiteral("Scene %1").arg(n));
    prompt->setText(PromptFor(g_sceneRequest.purpose));
    // Clearing here is what makes a picker closed without a choice answer empty.
    g_sceneRequest.text.clear();
    return true;
}

void CSceneControl::OnScene(int n)
{
    g_sceneRequest.text = QString::number(n);
    accept();
}

QString RunScenePicker(const QString& title, int purpose, QWidget* parent)
{
    g_sceneRequest.purpose = purpose;
    g_sceneRequest.text = title;
    CSceneControl picker(parent);
    picker.exec();
    return g_sceneRequest.text;
}
