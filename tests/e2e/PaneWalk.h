#pragma once
// What the walks through the device tree and its resource pane do as the user does: select a
// tree item, make a resource row the anchor row, choose a command of the pane's context menu,
// look for an Output line.
#include "app/mainframe/MainFrame.h"
#include "app/output/OutputWnd.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/output/XListBox.h"
#include "devices/ClassView.h"
#include "link/Link.h"
#include "project/ProjectShell.h"
#include "project/PropertiesWnd.h"

#include "DemoFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace e2e {

class PaneWalkFixture : public DemoFixture {
protected:
    // After StartDemo: Ovelta started in the demo's folder with an administrator logged in,
    // the link up and the device tree filled.
    void LogIn()
    {
        ASSERT_TRUE(QDir::setCurrent(folder_));
        qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
        ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
        ASSERT_NE(g_mainFrame, nullptr);
        ASSERT_TRUE(WaitFor([] { return LinkSocket().IsOpen(); }, 10000));
        ASSERT_TRUE(WaitFor([] { return ProjectShell().DeviceTreeItemCount() >= 2; },
                            30000));
    }

    static CClassView* Tree() { return g_mainFrame ? g_mainFrame->classView : nullptr; }
    static CPropertiesWnd* Pane() { return g_mainFrame ? g_mainFrame->propertiesWnd : nullptr; }

    static void Select(const QString& text)
    {
        const auto items = Tree()->tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        Tree()->tree->setCurrentItem(items.first());
        QCoreApplication::processEvents();
    }
    // The row whose column `column` reads `text`, made the anchor row; -1 when none.
    static int Anchor(int column, const QString& text)
    {
        CXListctrl* list = Pane()->resourceList;
        for (int row = 0; row < list->GetItemCount(); ++row)
            if (list->GetItemText(row, column) == text) {
                list->SetSelectionMark(row);
                return row;
            }
        return -1;
    }
    // Chooses a command of the pane's context menu as the user does.
    static void Choose(int command)
    {
        std::unique_ptr<QMenu> menu(Pane()->MakeContextMenu());
        ASSERT_TRUE(menu);
        QAction* action = menu->findChild<QAction*>(QStringLiteral("resourceCommand%1").arg(command));
        ASSERT_TRUE(action);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
    }
    // An Output line that ends with `line`.
    static bool OutputHas(const QString& line)
    {
        CXListBox* output = g_mainFrame->outputWnd->outputList;
        for (int i = 0; i < output->GetCount(); ++i)
            if (output->GetLineText(i).endsWith(line))
                return true;
        return false;
    }
};

} // namespace e2e
