/*
 * Tests of the project view: its three tabs and their labels in English and in Chinese, and which
 * list counts as active as the visible tab changes. They also check its registration with the
 * project windows, which lasts from the initial update until the view is destroyed. Through a
 * started main window, they check that choosing a tree node retitles the project frame and gives
 * the node's id to all three lists.
 */
#include "app/CommandsFixture.h"

#include "common/controls/ViewTree.h"
#include "project/FileView.h"
#include "project/FromViewList.h"
#include "project/InputViewList.h"
#include "project/LinkView.h"
#include "project/PorjectView.h"
#include "project/ProjectWindowsOpen.h"

#include <QTabBar>
#include <QTreeWidgetItem>

namespace {

TEST(PorjectView, TabsInOrderWithTheirLabelsInBothLanguages)
{
    // The global language flag and the translator are put back after the loop, so later tests keep
    // the language they started with.
    const int saved = g_chineseUi;
    struct Case {
        int chinese;
        QStringList labels;
    };
    const Case cases[] = {
        {0, {"Output Resource", "Input Resource", "Resource Management"}},
        {1, {"输出资源", "输入资源", "资源管理"}},
    };
    for (const Case& c : cases) {
        g_chineseUi = c.chinese;
        platform::SetChineseTranslator(c.chinese != 0);
        // The view is built after the language switch, so its tab labels come from the language
        // just set.
        CPorjectView view;
        EXPECT_EQ(view.tabPosition(), QTabWidget::North);
        ASSERT_EQ(view.count(), 3);
        QStringList labels;
        for (int i = 0; i < view.count(); ++i)
            labels << view.tabText(i);
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(view.widget(0), view.outputList);
        EXPECT_EQ(view.widget(1), view.inputList);
        EXPECT_EQ(view.widget(2), view.linkView);
    }
    g_chineseUi = saved;
    platform::SetChineseTranslator(saved != 0);
}

TEST(PorjectView, TheActiveViewFollowsTheVisibleTab)
{
    CPorjectView view;
    // The activation of tab 0 while the view was made is kept until the first update.
    EXPECT_EQ(view.GetActiveView(), nullptr);
    EXPECT_EQ(view.firstActiveTab, 0);
    view.OnInitialUpdate();
    EXPECT_EQ(ProjectWindowsOpen().projectView, &view);
    EXPECT_EQ(view.GetActiveView(), view.outputList);
    view.setCurrentIndex(2);
    EXPECT_EQ(view.GetActiveView(), view.linkView);
    view.setCurrentIndex(1);
    EXPECT_EQ(view.GetActiveView(), view.inputList);
    // An index of -1, as a tab widget reports when no tab is current, leaves no active view.
    view.OnChangeActiveTab(-1);
    EXPECT_EQ(view.GetActiveView(), nullptr);
}

TEST(PorjectView, RegistrationEndsWithTheView)
{
    {
        CPorjectView view;
        view.OnInitialUpdate();
        EXPECT_EQ(ProjectWindowsOpen().projectView, &view);
    }
    // Leaving the scope destroys the view, and that clears its registration.
    EXPECT_EQ(ProjectWindowsOpen().projectView, nullptr);
}

using ProjectViewShellTest = ShellTest;

TEST_F(ProjectViewShellTest, TheSelectedNodeReachesTheThreeLists)
{
    ASSERT_NE(StartMainWindow(), nullptr);
    CFileView* pane = g_mainFrame->fileView;
    ASSERT_NE(pane->rootItem, nullptr);
    auto* leaf = new QTreeWidgetItem(QStringList{QStringLiteral("Room 2")});
    // The node id 7 is carried in NodeIdRole; making the leaf current is what drives the update
    // that the asserts below observe.
    leaf->setData(0, CFileView::NodeIdRole, 7);
    pane->rootItem->addChild(leaf);
    pane->tree->setCurrentItem(leaf);
    CPorjectView* view = theApp.projectView;
    ASSERT_NE(view, nullptr);
    // The frame title is "Project View-" followed by the chosen item's text.
    EXPECT_EQ(theApp.projectFrame->GetTitle(), QStringLiteral("Project View-Room 2"));
    EXPECT_EQ(view->outputList->nodeId, 7);
    EXPECT_EQ(view->inputList->nodeId, 7);
    EXPECT_EQ(view->linkView->nodeId, 7);
    EXPECT_EQ(view->GetActiveView(), view->outputList);
}

} // namespace
