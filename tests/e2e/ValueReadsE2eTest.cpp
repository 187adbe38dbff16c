// The value reads as a new user meets them on the demo installation: Check of a lamp and of
// the colour lamp with their Output lines, the timed reads' lines once logging is on, and the
// key input KEY1 of Controller 0-0 following its reports on the "Input Resource" tab.
#include "app/LightingApp.h"
#include "app/commands/TestSeam.h"
#include "app/mainframe/MainFrame.h"
#include "app/output/OutputWnd.h"
#include "common/controls/XListctrl.h"
#include "common/output/XListBox.h"
#include "common/db/Database.h"
#include "link/DeviceLink.h"
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "platform/Dispatcher.h"
#include "platform/MessageBox.h"
#include "project/AddResouce.h"
#include "project/FromViewList.h"
#include "project/InputViewList.h"
#include "project/PorjectView.h"
#include "project/ProjectWindowsOpen.h"

#include "DemoFixture.h"

#include <QDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace e2e;

class ValueReadsWalk : public DemoFixture {
protected:
    void BeforeDemoCleanUp() override
    {
        dialog_.reset();
        CResourceListForm::timedTickMs = 500;
        CResourceListForm::randomSource = nullptr;
    }

    // The test sends the reports itself, when it wants them. The timed reads tick faster and
    // always take the shortest pause after a pass, so that a timed read of each row comes well
    // within the walk's bounds however the round stands when logging is turned on (a random
    // pause of up to 30 s could otherwise outlast them).
    void StartDemo()
    {
        CResourceListForm::timedTickMs = 250;
        CResourceListForm::randomSource = [] { return 0; };
        DemoFixture::StartDemo([](devsim::Scenario& s) { s.reports.clear(); });
    }

    void Add(int purpose, const QString& device, const QString& resId)
    {
        g_addResourceRequest = {QStringLiteral("20"), purpose};
        dialog_ = std::make_unique<CAddResouce>();
        dialog_->show();
        ASSERT_TRUE(dialog_->isVisible());
        ASSERT_TRUE(WaitFor([&] { return dialog_->rootItem != nullptr; }, 5000));
        const auto items = dialog_->tree->findItems(device, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << device.toStdString();
        dialog_->tree->setCurrentItem(items.first());
        int row = -1;
        for (int r = 0; r < dialog_->list->GetItemCount(); ++r)
            if (dialog_->list->GetItemText(r, 0) == resId)
                row = r;
        ASSERT_GE(row, 0) << resId.toStdString();
        dialog_->list->SetSelectionMark(row);
        dialog_->list->selectRow(row);
        dialog_->OnResourceClick();
        dialog_->OnAddResource();
        dialog_.reset();
    }

    static void Select(CXListctrl* list, int row)
    {
        list->clearSelection();
        list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    static QStringList Lines()
    {
        QStringList lines;
        CXListBox* output = g_mainFrame->outputWnd->outputList;
        for (int i = 0; i < output->GetCount(); ++i)
            lines << output->GetLineText(i);
        return lines;
    }
    static bool HasLineEnding(const QString& text)
    {
        for (const QString& l : Lines())
            if (l.endsWith(text))
                return true;
        return false;
    }

    // The requests the simulator took, for a failure's message.
    std::string Requests() const
    {
        std::string text;
        for (const devsim::ReceivedRequest& r : simulator_->Requests())
            text += std::to_string(r.frame.command) + " to " + std::to_string(r.frame.destination) + "; ";
        return text;
    }

    std::unique_ptr<CAddResouce> dialog_;
};

TEST_F(ValueReadsWalk, CheckTimedReadsAndAKeyInput)
{
    StartDemo();
    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    ASSERT_TRUE(g_connection.Execute(
        QStringLiteral("INSERT INTO ProjectNodeTab (NodeId,NodeName,NodeMainId) VALUES ('20','Room 2','0')")));
    theApp.OnProjectViewOpen();
    CPorjectView* view = ProjectWindowsOpen().projectView;
    ASSERT_NE(view, nullptr);
    view->SetNode(20);
    CFromViewList& out = *view->outputList;
    CInputViewList& in = *view->inputList;
    g_mainFrame->logTimedReads = 0;
    ASSERT_NO_FATAL_FAILURE(Add(338, QStringLiteral("Light 0-0-0#A0"), QStringLiteral("B0M0A0R0")));
    ASSERT_NO_FATAL_FAILURE(Add(338, QStringLiteral("Light 0-0-2#A2"), QStringLiteral("B0M0A2R0")));
    ASSERT_EQ(out.list->GetItemCount(), 2);
    ASSERT_TRUE(WaitFor([&] { return Link().PortOpen() && out.list->GetItemText(1, COL_NAME) == "COLOUR"; }, 15000));

    // Check the lamp, then the colour lamp.
    Select(out.list, 0);
    out.OnCheck();
    EXPECT_TRUE(WaitFor([&] { return HasLineEnding(QStringLiteral(
                                  "B0M0A0R0>Read recource volue... OK.Resource Status=OK; Resource values=254.")); },
                        15000))
        << Lines().join('\n').toStdString() << "\n" << Requests();
    ASSERT_TRUE(WaitFor([&] { return !out.checkWorker.IsActive(); }, 15000));
    Select(out.list, 1);
    out.OnCheck();
    EXPECT_TRUE(WaitFor([&] { return HasLineEnding(QStringLiteral(
                                  "B0M0A2R0>Read recource colour... OK.Resource colour=TC:4000K")); }, 15000))
        << Lines().join('\n').toStdString();
    ASSERT_TRUE(WaitFor([&] { return !out.checkWorker.IsActive(); }, 15000));

    // Logging of the timed reads on: their lines follow once the link has been quiet.
    g_mainFrame->logTimedReads = 1;
    EXPECT_TRUE(WaitFor([&] { return HasLineEnding(QStringLiteral(">Time to read output recource volue... OK.Status=OK; Values=254.")); },
                        30000))
        << Lines().join('\n').toStdString();

    // KEY1 of Controller 0-0 on the input tab follows its reports.
    ASSERT_NO_FATAL_FAILURE(Add(373, QStringLiteral("Controller 0-0#M0"), QStringLiteral("B0M0R20")));
    ASSERT_EQ(in.list->GetItemCount(), 1);
    for (int value : {1, 0, 1}) {
        ASSERT_TRUE(simulator_->SendReport(0, MakeDeviceAddress(0, 0), CMD_RESOURCE_EVENT_REPORT,
                                           {64, 20, static_cast<std::uint8_t>(value), 0, static_cast<std::uint8_t>(value)}));
        EXPECT_TRUE(WaitFor([&] { return in.list->ProgressDisplayText(0, COL_VALUE) == (value ? "1" : "OFF"); }, 15000))
            << value << " " << in.list->ProgressDisplayText(0, COL_VALUE).toStdString();
    }
}

} // namespace
