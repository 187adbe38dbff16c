// The output resources of a project node as a new user meets them: the demo installation
// played by the simulator, its devices entered into a fresh program folder, the administrator
// logged in; outputs of three devices added to a node "Room 2", their names and a moving
// bar, one row deleted and offered again, Delete greyed for an operator.
#include "app/LightingApp.h"
#include "app/commands/TestSeam.h"
#include "app/mainframe/MainFrame.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "link/core/Commands.h"
#include "link/core/Address.h"
#include "platform/Dispatcher.h"
#include "platform/MessageBox.h"
#include "project/AddResouce.h"
#include "project/FromViewList.h"
#include "project/PorjectView.h"
#include "project/ProjectWindowsOpen.h"

#include "DemoFixture.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace e2e;

class OutputResourcesWalk : public DemoFixture {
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
        const int row = Offered().indexOf(resId);
        ASSERT_GE(row, 0) << resId.toStdString() << " in " << Offered().join(',').toStdString();
        dialog_->list->SetSelectionMark(row);
        dialog_->list->selectRow(row);
        dialog_->OnResourceClick();
        dialog_->OnAddResource();
    }

    QStringList Offered() const
    {
        QStringList ids;
        for (int row = 0; row < dialog_->list->GetItemCount(); ++row)
            ids << dialog_->list->GetItemText(row, 0);
        return ids;
    }

    static QStringList Column(const CXListctrl& list, int column)
    {
        QStringList texts;
        for (int row = 0; row < list.GetItemCount(); ++row)
            texts << list.GetItemText(row, column);
        return texts;
    }

    std::unique_ptr<CAddResouce> dialog_;
};

TEST_F(OutputResourcesWalk, AddNamesMovingBarDeleteAndTheOperator)
{
    StartDemo();
    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    ASSERT_EQ(theApp.userRights, 0);

    // The node "Room 2" (id 20, above the demo project's own nodes) under the project's root,
    // shown in the project view.
    ASSERT_TRUE(g_connection.Execute(
        QStringLiteral("INSERT INTO ProjectNodeTab (NodeId,NodeName,NodeMainId) VALUES ('20','Room 2','0')")));
    theApp.OnProjectViewOpen();
    CPorjectView* view = ProjectWindowsOpen().projectView;
    ASSERT_NE(view, nullptr);
    view->SetNode(20);
    CFromViewList& list = *view->outputList;

    g_addResourceRequest = {QStringLiteral("20"), 338};
    dialog_ = std::make_unique<CAddResouce>();
    dialog_->show();
    ASSERT_TRUE(dialog_->isVisible());
    ASSERT_TRUE(WaitFor([&] { return dialog_->rootItem != nullptr; }, 5000));
    ASSERT_NO_FATAL_FAILURE(Add(QStringLiteral("Light 0-0-0#A0"), QStringLiteral("B0M0A0R0")));
    ASSERT_NO_FATAL_FAILURE(Add(QStringLiteral("Light 0-0-2#A2"), QStringLiteral("B0M0A2R0")));
    ASSERT_NO_FATAL_FAILURE(Add(QStringLiteral("Controller 1-0#M0"), QStringLiteral("B1M0R3")));
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());

    // The rows, gear first, the group row reading "---"; then their names.
    EXPECT_EQ(Column(*list.list, COL_RES_ID), QStringList({"B0M0A0R0", "B0M0A2R0", "B1M0R3"}));
    EXPECT_EQ(list.list->GetItemText(2, COL_VALUE), QStringLiteral("---"));
    EXPECT_TRUE(WaitFor([&] { return Column(*list.list, COL_NAME) == QStringList({"LAMP", "COLOUR", "DALI_GROUP0"}); },
                        10000))
        << Column(*list.list, COL_NAME).join(',').toStdString();

    // Light 0-0-0 reports its level: the bar follows.
    for (int level : {100, 254}) {
        EXPECT_TRUE(WaitFor([&] {
            return simulator_->SendReport(0, MakeDeviceAddress(0, 0), CMD_RESOURCE_VALUES_REPORT,
                                          {0, 0, 0, 0, static_cast<std::uint8_t>(level)});
        }, 10000));
        EXPECT_TRUE(WaitFor([&] { return list.list->GetItemText(0, COL_VALUE_NUM) == QString::number(level); }, 10000))
            << level;
    }

    // Delete one row: Add offers it again.
    list.list->selectRow(0);
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    list.OnDelete();
    EXPECT_EQ(Column(*list.list, COL_RES_ID), QStringList({"B0M0A2R0", "B1M0R3"}));
    const auto items = dialog_->tree->findItems(QStringLiteral("Light 0-0-0#A0"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(items.size(), 1);
    dialog_->tree->setCurrentItem(items.first());
    EXPECT_TRUE(Offered().contains(QStringLiteral("B0M0A0R0")));
    dialog_.reset();

    // An operator finds Delete greyed.
    theApp.userRights = 1;
    std::unique_ptr<QMenu> menu(list.BuildContextMenu());
    const QAction* del = menu->findChild<QAction*>(QStringLiteral("command32886"));
    ASSERT_NE(del, nullptr);
    EXPECT_FALSE(del->isEnabled());
    theApp.userRights = 0;
}

} // namespace
