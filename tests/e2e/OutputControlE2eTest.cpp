// The output control pane as a new user meets it on the demo installation: the administrator
// adds B0M0's three lamps and its DALI_GROUP0 to a node, sets 50 % and Max. on the ticked rows,
// stores the actual levels as scene 3 through the picker and recalls it after dimming; an
// operator finds the menu's check box greyed while the level buttons still work.
#include "app/LightingApp.h"
#include "app/commands/TestSeam.h"
#include "app/mainframe/MainFrame.h"
#include "app/output/OutputWnd.h"
#include "common/output/XListBox.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "dali/DaliControlWnd.h"
#include "dali/SceneControl.h"
#include "platform/MessageBox.h"
#include "project/AddResouce.h"
#include "project/FromViewList.h"
#include "project/PorjectView.h"
#include "project/ProjectWindowsOpen.h"
#include "tools/devsim/Installation.h"

#include "DemoFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace e2e;

class OutputControlWalk : public DemoFixture {
protected:
    void BeforeDemoCleanUp() override
    {
        dialog_.reset();
    }

    // The test sends the reports itself, when it wants them.
    void StartDemo() { DemoFixture::StartDemo([](devsim::Scenario& s) { s.reports.clear(); }); }

    void Add(const QString& device, const QString& resId)
    {
        const auto items = dialog_->tree->findItems(device, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << device.toStdString();
        dialog_->tree->setCurrentItem(items.first());
        int row = -1;
        for (int r = 0; r < dialog_->list->GetItemCount(); ++r)
            if (dialog_->list->GetItemText(r, 0) == resId)
                row = r;
        QStringList offered;
        for (int r = 0; r < dialog_->list->GetItemCount(); ++r)
            offered << dialog_->list->GetItemText(r, 0);
        ASSERT_GE(row, 0) << resId.toStdString() << " in " << offered.join(',').toStdString();
        dialog_->list->SetSelectionMark(row);
        dialog_->list->selectRow(row);
        dialog_->OnResourceClick();
        dialog_->OnAddResource();
    }

    // The levels of the three lamps the walk uses (A0, A1, A2; B0M0's RGBW lamp stays out).
    std::vector<int> Levels()
    {
        std::vector<int> levels;
        simulator_->WithInstallation([&](devsim::Installation& in) {
            for (const devsim::GearState& g : in.Gateways()[0].controllers[0].gear)
                if (g.shortAddress <= 2)
                    levels.push_back(g.level);
        });
        return levels;
    }

    // Runs a command of the pane and waits (bounded) for its worker and for `count` lines of
    // the command (the new Output lines holding `marker`; the link's own lines, such as a
    // timed read, are not the command's) to end with their result; those lines.
    QStringList Press(CDaliOutCtrl& pane, const QString& marker, int count, const std::function<void()>& press)
    {
        CXListBox* output = g_mainFrame->outputWnd->outputList;
        const int before = output->GetCount();
        auto lines = [&] {
            QStringList meant;
            for (int i = before; i < output->GetCount(); ++i)
                if (output->GetLineText(i).contains(marker))
                    meant << output->GetLineText(i);
            return meant;
        };
        press();
        EXPECT_TRUE(WaitFor([&] { return !pane.IsRunning(); }, 60000));
        EXPECT_TRUE(WaitFor([&] {
            const QStringList meant = lines();
            return meant.size() >= count &&
                   std::all_of(meant.begin(), meant.end(), [](const QString& l) { return l.endsWith('.'); });
        }, 10000)) << lines().join('|').toStdString();
        return lines();
    }

    std::unique_ptr<CAddResouce> dialog_;
};

TEST_F(OutputControlWalk, LevelsMaxStoredSceneAndTheOperator)
{
    StartDemo();
    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    ASSERT_EQ(theApp.userRights, 0);

    // The demo project has already put Light 0-0-1's output on a node of its own (its links):
    // the walk uses that node and adds the other two lamps and the group to it.
    db::Recordset rs;
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT NodeId FROM OutResourceTab WHERE ResId='B0M0A1R0'")));
    ASSERT_FALSE(rs.IsEOF());
    const int node = static_cast<int>(rs.GetInt("NodeId"));
    theApp.OnProjectViewOpen();
    CPorjectView* view = ProjectWindowsOpen().projectView;
    ASSERT_NE(view, nullptr);
    view->SetNode(node);
    CFromViewList& list = *view->outputList;

    g_addResourceRequest = {QString::number(node), 338};
    dialog_ = std::make_unique<CAddResouce>();
    dialog_->show();
    ASSERT_TRUE(dialog_->isVisible());
    ASSERT_TRUE(WaitFor([&] { return dialog_->rootItem != nullptr; }, 5000));
    ASSERT_NO_FATAL_FAILURE(Add(QStringLiteral("Light 0-0-0#A0"), QStringLiteral("B0M0A0R0")));
    ASSERT_NO_FATAL_FAILURE(Add(QStringLiteral("Light 0-0-2#A2"), QStringLiteral("B0M0A2R0")));
    ASSERT_NO_FATAL_FAILURE(Add(QStringLiteral("Controller 0-0#M0"), QStringLiteral("B0M0R3")));
    dialog_.reset();
    ASSERT_EQ(list.list->GetItemCount(), 4);
    ASSERT_TRUE(WaitFor([&] { return list.list->GetItemText(3, COL_NAME) == QStringLiteral("DALI_GROUP0"); }, 10000))
        << list.list->GetItemText(3, COL_NAME).toStdString();

    ASSERT_NE(g_mainFrame->daliControlWnd, nullptr);
    CDaliOutCtrl* pane = g_mainFrame->daliControlWnd->outCtrl;
    ASSERT_NE(pane, nullptr);
    g_mainFrame->daliControlWnd->ShowPane(true, false, true);

    // Untick the group row; 50 % on the three lamps.
    int groupRow = -1;
    for (int row = 0; row < 4; ++row)
        if (list.list->GetItemText(row, COL_RES_ID) == QStringLiteral("B0M0R3"))
            groupRow = row;
    ASSERT_GE(groupRow, 0);
    list.list->SetCheckbox(groupRow, 0, 0);
    const QString level = QStringLiteral("> Setting output ");
    QStringList lines = Press(*pane, level, 3, [&] { pane->findChild<QPushButton*>(QStringLiteral("level50"))->click(); });
    ASSERT_EQ(lines.size(), 3) << lines.join('|').toStdString();
    for (const QString& l : lines)
        EXPECT_TRUE(l.endsWith(QLatin1String("OK."))) << l.toStdString();
    for (int row = 0; row < 4; ++row)
        if (row != groupRow)
            // A lamp shows 229, the colour lamp "Arc:229,...".
            EXPECT_TRUE(WaitFor([&] {
                const QString v = list.list->GetItemText(row, COL_VALUE_NUM);
                return v == QStringLiteral("229") || v.startsWith(QLatin1String("Arc:229,"));
            }, 10000)) << row;
    EXPECT_EQ(Levels(), (std::vector<int>{229, 229, 229}));

    lines = Press(*pane, QStringLiteral("> Max. ... "), 3,
                  [&] { pane->findChild<QPushButton*>(QStringLiteral("daliMax"))->click(); });
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.back().endsWith(QLatin1String("> Max. ... OK."))) << lines.back().toStdString();

    // The actual levels stored as scene 3 through the picker, dimmed, then recalled.
    auto* enable = pane->findChild<QCheckBox*>(QStringLiteral("check1038"));
    ASSERT_TRUE(enable->isEnabled());
    enable->setChecked(true);
    QTimer::singleShot(0, [] {
        if (auto* picker = qobject_cast<CSceneControl*>(QApplication::activeModalWidget()))
            picker->buttons[3]->click();
    });
    lines = Press(*pane, QStringLiteral("> Store the actual level as sence "), 3,
                  [&] { pane->OnMenuCommand(ID_STORE_SCENE); });
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.front().contains(QLatin1String("> Store the actual level as sence 3 ... OK.")));
    Press(*pane, level, 3, [&] { pane->findChild<QPushButton*>(QStringLiteral("level25"))->click(); });
    EXPECT_EQ(Levels(), (std::vector<int>{203, 203, 203}));
    ASSERT_EQ(pane->sceneButtons[3]->text(), QStringLiteral("Sence 3"));
    lines = Press(*pane, QStringLiteral("> Goto sence "), 3, [&] { pane->sceneButtons[3]->click(); });
    EXPECT_EQ(lines.size(), 3);
    EXPECT_EQ(Levels(), (std::vector<int>{254, 254, 254}));

    // An operator: the check box greyed, the level buttons still at work.
    theApp.userRights = 1;
    pane->hide();
    pane->show();
    EXPECT_FALSE(enable->isEnabled());
    lines = Press(*pane, level, 3, [&] { pane->findChild<QPushButton*>(QStringLiteral("level0"))->click(); });
    EXPECT_EQ(lines.size(), 3);
    EXPECT_EQ(Levels(), (std::vector<int>{0, 0, 0}));
    theApp.userRights = 0;
}

} // namespace
