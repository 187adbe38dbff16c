/*
 * Edits the scene names of the node selected in the project tree, one line edit per name, read
 * from and written back to that node's ProjectNodeTab row. The constructor builds Chinese
 * captions; OnInitDialog swaps in English ones when the UI is not Chinese and then loads the
 * names. Save writes all of the names at once and asks the shell to reload its copy.
 */
#include "project/EditSenceName.h"

#include "common/AppSettings.h"
#include "common/db/Database.h"
#include "common/db/QueryHelpers.h"
#include "project/FileView.h"
#include "project/ProjectShell.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The size of the NodeSence columns.
constexpr int SCENE_NAME_LENGTH = 255;

} // namespace

CEditSenceName::CEditSenceName(QWidget* parent) : platform::Dialog(parent)
{
    setObjectName(QStringLiteral("editSenceName"));
    // The Chinese template; the English texts are set when the dialog opens.
    setWindowTitle(QString::fromUtf8("编辑场景名称"));
    auto* grid = new QGridLayout;
    for (int n = 0; n < SCENE_COUNT; ++n) {
        sceneLabels[n] = new QLabel(QString::fromUtf8("场景%1").arg(n), this);
        sceneLabels[n]->setObjectName(QStringLiteral("sceneLabel%1").arg(n));
        sceneEdits[n] = new QLineEdit(this);
        sceneEdits[n]->setObjectName(QStringLiteral("sceneEdit%1").arg(n));
        // Caps typed names at the column size, so no edit holds more characters than the column.
        sceneEdits[n]->setMaxLength(SCENE_NAME_LENGTH);
        // Two columns of eight.
        const int row = n % 8;
        // For example, n 11 lands in row 3, with its label in column 2 and its edit in column 3.
        const int column = (n / 8) * 2;
        grid->addWidget(sceneLabels[n], row, column);
        grid->addWidget(sceneEdits[n], row, column + 1);
    }
    saveButton = new QPushButton(QString::fromUtf8("保存"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setAutoDefault(false);
    cancelButton = new QPushButton(QString::fromUtf8("退出"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(saveButton, &QPushButton::clicked, this, &CEditSenceName::OnSave);
    // Save is not connected to accept, so the dialog stays open after saving.
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool CEditSenceName::OnInitDialog()
{
    if (!g_chineseUi) {
        for (int n = 0; n < SCENE_COUNT; ++n)
            sceneLabels[n]->setText(QStringLiteral("Scene %1").arg(n));
        saveButton->setText(QStringLiteral("Save"));
        cancelButton->setText(QStringLiteral("Cancel"));
        setWindowTitle(QStringLiteral("Edit Sence Name"));
    }
    LoadSceneNames();
    return true;
}

void CEditSenceName::LoadSceneNames()
{
    CFileView* tree = ProjectShell().ProjectTree();
    // Without a project tree nodeId is -1 and the edits keep their text.
    nodeId = tree ? tree->GetSelectedNodeId() : -1;
    if (nodeId == -1)
        return;
    db::Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT * FROM ProjectNodeTab WHERE NodeId=?"), {QString::number(nodeId)}))
        return;
    if (rs.IsEOF())
        return;  // the root has no row
    for (int n = 0; n < SCENE_COUNT; ++n) {
        const std::optional<QString> name = rs.GetText(QStringLiteral("NodeSence%1").arg(n));
        // A missing value shows "Sence <n>", which a later save then stores like any typed name.
        sceneEdits[n]->setText(name ? *name : QStringLiteral("Sence %1").arg(n));
    }
}

void CEditSenceName::OnSave()
{
    // Without a node (-1) or for the root (0) there is no row to change.
    if (nodeId > 0) {
        QString sql = QStringLiteral("UPDATE ProjectNodeTab SET ");
        db::Params params;
        for (int n = 0; n < SCENE_COUNT; ++n) {
            // The first column gets no comma: n 0 adds "NodeSence0=?" and n 1 adds
            // ",NodeSence1=?"; the node id is bound last, 17 values in all.
            sql += QStringLiteral("%1NodeSence%2=?").arg(n ? QStringLiteral(",") : QString()).arg(n);
            params.push_back(sceneEdits[n]->text());
        }
        sql += QStringLiteral(" WHERE NodeId=?");
        params.push_back(QString::number(nodeId));
        projectdb::ExecuteSql(sql, params);
    }
    // Runs after every click on Save, whether or not a row was updated.
    ProjectShell().LoadSceneNames();
}
