// The time download as a new user meets it: the demo installation played by the simulator, the
// administrator logged in; the calendar sent with both options and checked from the timing
// root, T1 sent, and the demo's S1 put into a slot of B0M2 and sent into that slot.
#include "app/LightingApp.h"
#include "app/commands/TestSeam.h"
#include "app/mainframe/MainFrame.h"
#include "app/output/OutputWnd.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/frame/CommandIds.h"
#include "common/output/XListBox.h"
#include "link/DeviceLink.h"
#include "link/model/DeviceModel.h"
#include "timecontrol/SquCtrlSet.h"
#include "timecontrol/SquCtrlView.h"
#include "timecontrol/TimeControlView.h"
#include "timecontrol/TimeDownload.h"

#include "DemoFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace e2e;

class TimeDownloadWalk : public DemoFixture {
protected:
    // Null until a main frame exists, so it is only used after StartUp.
    static CTimeControlView* Pane() { return g_mainFrame ? g_mainFrame->timeControlView : nullptr; }

    // Exactly one item anywhere in the time tree must carry the text; processEvents lets the
    // selection's handlers run before the next step.
    static void Select(const QString& text)
    {
        const auto items = Pane()->tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        Pane()->tree->setCurrentItem(items.first());
        QCoreApplication::processEvents();
    }
    static QStringList Lines()
    {
        // The output list, where the download lines are written, not the event list.
        CXListBox* output = g_mainFrame->outputWnd->outputList;
        QStringList lines;
        for (int i = 0; i < output->GetCount(); ++i)
            lines << output->GetLineText(i);
        return lines;
    }
    static QStringList LinesWith(const QString& part)
    {
        QStringList out;
        for (const QString& l : Lines())
            if (l.contains(part))
                out << l;
        return out;
    }
    // A double-click on the selected item of the time tree: the dialog runs modally while
    // `walk` works in it, then closes.
    static void DoubleClickAndWork(const std::function<void(CTimeDownload&)>& walk)
    {
        bool reached = false;
        QTimer::singleShot(0, [&] {
            CTimeDownload* dialog = Pane()->downloadDialog;
            if (!dialog) {
                ADD_FAILURE() << "no download dialog";
                return;
            }
            reached = true;
            walk(*dialog);
            dialog->reject();
        });
        g_mainFrame->OnCommand(ID_TIME_VIEW_OPEN);
        EXPECT_TRUE(reached);
        EXPECT_EQ(Pane()->downloadDialog, nullptr);
    }
    static void Press(CTimeDownload& dialog, QPushButton* button)
    {
        button->click();
        EXPECT_TRUE(WaitFor([&] { return !dialog.Running(); }, 60000));
    }
};

TEST_F(TimeDownloadWalk, CalendarTimingTableAndSequenceTableIntoTheDemoDevices)
{
    StartDemo();
    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    ASSERT_EQ(theApp.userRights, 0);
    ASSERT_NE(Pane(), nullptr);
    // The port open and both buses plus controller 2 of bus 0 online: the devices these downloads
    // go to.
    ASSERT_TRUE(WaitFor([] { return Link().PortOpen() && !g_deviceModel.buses[0].IsOffline() &&
                                    !g_deviceModel.buses[1].IsOffline() &&
                                    !g_deviceModel.buses[0].masters[2].IsOffline(); },
                        30000));

    // The timing root: the calendar with both options, then "Check".
    Select(QStringLiteral("TimingControl"));
    DoubleClickAndWork([](CTimeDownload& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Time information  send to the device - TimingControl"));
        ASSERT_EQ(d.list->GetItemCount(), 2);
        EXPECT_TRUE(d.clockBox->isChecked() && d.stateBox->isChecked());
        Press(d, d.sendButton);
        // Each bus gets twelve "Set the timer control" lines, once status lines are removed, all
        // ending "...OK.", plus one time line and one status line with State=ON.
        for (const char* bus : {"B0", "B1"}) {
            QStringList months = LinesWith(QString::fromLatin1(bus) + QStringLiteral(">Set the timer control"));
            months.removeIf([](const QString& l) { return l.contains(QStringLiteral("status")); });
            ASSERT_EQ(months.size(), 12) << bus;
            for (const QString& line : months)
                EXPECT_TRUE(line.endsWith(QStringLiteral("...OK."))) << line.toStdString();
            EXPECT_EQ(LinesWith(QString::fromLatin1(bus) + QStringLiteral(">Set time ... OK.")).size(), 1) << bus;
            EXPECT_EQ(LinesWith(QString::fromLatin1(bus) + QStringLiteral(">Set the timer control status...OK.State=ON"))
                          .size(),
                      1)
                << bus;
        }
        // Check reads the calendar back: both rows ON with data starting "20".
        Press(d, d.checkButton);
        for (int r = 0; r < 2; ++r) {
            EXPECT_EQ(d.list->GetItemText(r, TD_ACTIVE), QStringLiteral("ON"));
            EXPECT_TRUE(d.list->GetItemText(r, TD_DATA).startsWith(QStringLiteral("20")))
                << d.list->GetItemText(r, TD_DATA).toStdString();
        }
    });

    // T1: the clear, the query with the maximum and the write lines.
    Select(QStringLiteral("Timing #T1"));
    DoubleClickAndWork([](CTimeDownload& d) {
        ASSERT_EQ(d.list->GetItemCount(), 2);
        // T1 has 5 entries; on bus 0 they go in two writes, 4 then 1, so available falls from 32
        // to 28 to 27.
        EXPECT_EQ(d.list->GetItemText(0, TD_TOTAL), QStringLiteral("5"));
        Press(d, d.sendButton);
    });
    EXPECT_EQ(LinesWith(QStringLiteral("B0>Clear timing1...OK. The maximum =32.")).size(), 1);
    EXPECT_EQ(LinesWith(QStringLiteral("B0>Check Timing 1...OK. The maximum =32，available =32")).size(), 1);
    EXPECT_EQ(LinesWith(QStringLiteral("B0>Set timing1...OK. Write =4,available =28.")).size(), 1);
    EXPECT_EQ(LinesWith(QStringLiteral("B0>Set timing1...OK. Write =1,available =27.")).size(), 1);
    EXPECT_EQ(LinesWith(QStringLiteral("B1>Set timing1")).size(), 0);  // no entries on bus 1
    // The simulated gateway of bus 0 holds the 5 entries in its first table.
    simulator_->WithInstallation([](devsim::Installation& i) {
        EXPECT_EQ(i.Gateways()[0].spec.device.tables[0].entries.size(), 5u);
    });

    // The sequence view: the demo's S1 into the first slot of B0M2.
    Select(QStringLiteral("SequenceControl"));
    CSquCtrlView* view = theApp.sequenceView;
    ASSERT_NE(view, nullptr);
    // The sequence set dialog: every item ending "#M2" is selected in turn, the last one staying
    // current, then the first table is added and OK pressed; a dialog still shown is rejected.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CSquCtrlSet*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (QTreeWidgetItem* item : dialog->tree->findItems(QStringLiteral("#M2"), Qt::MatchEndsWith | Qt::MatchRecursive))
            dialog->tree->setCurrentItem(item);
        dialog->tableList->setCurrentRow(0);
        dialog->addButton->click();
        dialog->okButton->click();
        if (dialog->isVisible())
            dialog->reject();
    });
    view->OnAddSequence();
    ASSERT_EQ(view->list->GetItemCount(), 1);
    EXPECT_EQ(view->list->GetItemText(0, SQ_SET1), QStringLiteral("S1"));

    // S1: bus 0 chosen in the dialog's tree, sent into that slot.
    Select(QStringLiteral("Sequence#S1"));
    // S1's list stays empty until bus 0 is chosen in the dialog's tree; then one row, B0M2 slot 1
    // with 3 entries, is sent, and available falls from 40 to 37.
    DoubleClickAndWork([](CTimeDownload& d) {
        EXPECT_EQ(d.list->GetItemCount(), 0);
        d.tree->setCurrentItem(d.rootItem->child(0));
        ASSERT_EQ(d.list->GetItemCount(), 1);
        EXPECT_EQ(d.list->GetItemText(0, TD_ID), QStringLiteral("B0M2"));
        EXPECT_EQ(d.list->GetItemText(0, TD_SLOT), QStringLiteral("1"));
        EXPECT_EQ(d.list->GetItemText(0, TD_TOTAL), QStringLiteral("3"));
        Press(d, d.sendButton);
    });
    EXPECT_EQ(LinesWith(QStringLiteral("B0M2>Clear sequence1...OK. The maximum =40.")).size(), 1);
    EXPECT_EQ(LinesWith(QStringLiteral("B0M2>Set sequence1...OK. Write =3,available =37.")).size(), 1)
        << Lines().join('\n').toStdString();
    // Controller (0, 0, 2) in the simulator holds the three entries in its first sequence, the
    // second with key 25.
    simulator_->WithInstallation([](devsim::Installation& i) {
        const devsim::ControllerState* c = i.FindController(0, 0, 2);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->spec.device.sequences[0].entries.size(), 3u);
        EXPECT_EQ(c->spec.device.sequences[0].entries[1].key, 25u);
    });
}

} // namespace
