// A click in the project tree on a node with a few thousand rows: the three lists of the
// project view get every row in their order with every name, and a click on another node
// while the rows or the names are still coming shows only that node's rows and names.
#include "app/CommandsFixture.h"

#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "common/db/ProjectDatabase.h"
#include "common/db/Schema.h"
#include "link/model/DeviceModel.h"
#include "platform/Dispatcher.h"
#include "project/FileView.h"
#include "project/FromViewList.h"
#include "project/InputViewList.h"
#include "project/LinkRows.h"
#include "project/LinkView.h"
#include "project/PorjectView.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <tuple>
#include <vector>

namespace {

constexpr int LARGE = 7, OTHER = 8;

// A resource row as the assignment dialog stores it.
struct Resource {
    int bus, master, slave, resource, level;
    QString CtrId() const
    {
        return level == 1   ? QStringLiteral("B%1").arg(bus)
               : level == 2 ? QStringLiteral("B%1M%2").arg(bus).arg(master)
                            : QStringLiteral("B%1M%2A%3").arg(bus).arg(master).arg(slave);
    }
    QString ResId() const { return CtrId() + QStringLiteral("R%1").arg(resource); }
    // What the names seam answers for the row, from the arguments the list passes.
    QString Name() const
    {
        const int m = level == 1 ? 32 : master, s = level == 3 ? slave : 64;
        return QStringLiteral("N%1.%2.%3.%4").arg(bus).arg(m).arg(s).arg(resource);
    }
};

struct Link {
    int lid, srcBus, srcMaster, srcResource, desBus, desMaster, desSlave;
};

class LargeNode : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        g_deviceTypePath = dir_.path() + QStringLiteral("/DeviceType.ini");
        QFile f(g_deviceTypePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray ini = "[DEV-A0]\nRESCOURE=1\nR0=AO|AO_CONTROL|RELAY|x|1||LINEAR|\n[DEV-A1]\nRESCOURE=16\n";
        for (int n = 0; n < 16; ++n)
            ini += QStringLiteral("R%1=DI|DI_KEY|KEY%1|KEY|1||LINEAR|\n").arg(n).toUtf8();
        ini += "[DEV-08]\nRESCOURE=1\nR0=AO|AO_DALI_LIGHTING|LIGHT|x|254|Arc|LOGARITHMIC|\n";
        f.write(ini);
        f.close();
        QString error;
        const QString path = dir_.path() + QStringLiteral("/qrdb.mdb");
        ASSERT_TRUE(db::CreateProjectDatabase(path, "test-key", db::SCHEMA_VERSION, std::nullopt, &error)) << error.toStdString();
        ASSERT_EQ(g_connection.Open(path, "test-key"), db::OpenStatus::Ok);

        // Node 7: gear outputs of bus 0 and two bus outputs, controller inputs of buses 0
        // and 1, links from those inputs to the gear; stored in a scrambled order.
        for (int n = 0; n < 1800; ++n) {
            const int g = n * 677 % 1800;
            large_.outputs.push_back({0, g / 64, g % 64, 0, 3});
        }
        large_.outputs.push_back({1, 0, 0, 0, 1});
        large_.outputs.push_back({0, 0, 0, 0, 1});
        for (int n = 0; n < 1000; ++n) {
            const int k = n * 389 % 1000;
            large_.inputs.push_back({k / 512, k / 16 % 32, 255, k % 16, 2});
        }
        for (int n = 0; n < 1000; ++n) {
            const int lid = 1000 - n;
            large_.links.push_back({lid, lid % 2, lid / 16 % 32, lid % 16, 0, lid % 28, lid % 64});
        }
        // Node 8: a few rows of bus 1.
        other_.outputs = {{1, 3, 5, 0, 3}, {1, 3, 4, 0, 3}};
        other_.inputs = {{1, 31, 255, 15, 2}};
        other_.links = {{5002, 1, 31, 15, 1, 3, 5}, {5001, 1, 31, 14, 1, 3, 4}};

        db::Transaction tx;
        for (const auto& [node, rows] : {std::pair{LARGE, &large_}, std::pair{OTHER, &other_}}) {
            ASSERT_TRUE(g_connection.Execute(
                QStringLiteral("INSERT INTO ProjectNodeTab (NodeId, NodeName, NodeType, NodeIdDepend, NodeMainId) "
                               "VALUES (?,?,?,?,?)"),
                {QString::number(node), QStringLiteral("Node %1").arg(node), "PV", QString::number(node), "0"}));
            for (const Resource& r : rows->outputs)
                ASSERT_TRUE(Store("OutResourceTab", node, r));
            for (const Resource& r : rows->inputs)
                ASSERT_TRUE(Store("InResourceTab", node, r));
            for (const Link& l : rows->links)
                ASSERT_TRUE(StoreLink(node, l));
        }
        // The gear's own names, for the links' output names.
        for (int bus : {0, 1})
            for (int m = 0; m < 32; ++m)
                for (int s = 0; s < 64; ++s)
                    ASSERT_TRUE(g_connection.Execute(
                        QStringLiteral("INSERT INTO Tab_DALI_BALLAST (CtrId, BusId, MasterId, SlaveID, R0Name) VALUES (?,?,?,?,?)"),
                        {QStringLiteral("B%1M%2A%3").arg(bus).arg(m).arg(s), bus, m, s,
                         QStringLiteral("Lamp %1-%2-%3").arg(bus).arg(m).arg(s)}));
        ASSERT_TRUE(tx.Commit());

        CountDialog(ID_SETTING_PORT);  // no port on this machine: the start-up's port dialog is counted
        ASSERT_NE(StartMainWindow(), nullptr);
        ClearDeviceModel();
        db::SetDevicePresenceLookup(ModelDevicePresence);
        for (int bus : {0, 1}) {
            g_deviceModel.buses[bus].flags.store(FLAG_PRESENT);
            g_deviceModel.buses[bus].deviceType = 0xA0;
            for (int m = 0; m < 32; ++m) {
                MasterState& master = g_deviceModel.buses[bus].masters[m];
                master.flags.store(FLAG_PRESENT);
                master.deviceType = 0xA1;
                for (int s = 0; s < 64; ++s) {
                    master.slaves[s].flags.store(FLAG_PRESENT);
                    master.slaves[s].deviceType = 0x08;
                }
            }
        }
        CResourceListForm::namesDelayMs = 1;
        CResourceListForm::resourceNameSource = [this](std::uint8_t b, std::uint8_t m, std::uint8_t s, std::uint8_t r) {
            if (nameHold)
                nameHold(b, m, s);
            return QStringLiteral("N%1.%2.%3.%4").arg(b).arg(m).arg(s).arg(r);
        };
    }

    void TearDown() override
    {
        XListFill::rowsPerSlice = 400;
        XListFill::sliceMs = 12;
        CResourceListForm::resourceNameSource = nullptr;
        CResourceListForm::namesDelayMs = 50;
        if (CPorjectView* view = theApp.projectView) {
            view->outputList->StopWorkers();
            view->inputList->StopWorkers();
            view->linkView->StopWorkers();
        }
        ShellTest::TearDown();
        ClearDeviceModel();
        g_connection.Close();
    }

    static bool Store(const char* table, int node, const Resource& r)
    {
        return g_connection.Execute(
            QStringLiteral("INSERT INTO %1 (BusId,MasterId,SlaveId,ResourceId,CtrId,ResId,NodeId,CtrlTree) "
                           "VALUES (?,?,?,?,?,?,?,?)")
                .arg(QLatin1String(table)),
            {r.bus, r.master, r.slave, r.resource, r.CtrId(), r.ResId(), node, r.level});
    }

    static bool StoreLink(int node, const Link& l)
    {
        return g_connection.Execute(
            QStringLiteral("INSERT INTO LinkTab (LId, NodeId, SrcId, SrcBusId, SrcMasterId, SrcSlaveId, SrcResourceId, "
                           "SrcIO, SrcType, DesId, DesBusId, DesMasterId, DesSlaveId, DesResourceId, DesIO, DesType, "
                           "DesActId1, DesColor1, DesActId2, DesColor2) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {l.lid, node, QStringLiteral("B%1M%2R%3").arg(l.srcBus).arg(l.srcMaster).arg(l.srcResource), l.srcBus,
             l.srcMaster, 255, l.srcResource, "DI", "DI_KEY",
             QStringLiteral("B%1M%2A%3R0").arg(l.desBus).arg(l.desMaster).arg(l.desSlave), l.desBus, l.desMaster,
             l.desSlave, 0, "AO", "AO_DALI_LIGHTING", 3, "0", 0, "0"});
    }

    // A click on the node's item in the project tree, and the events until the project view
    // has it.
    void Click(int node)
    {
        CFileView* pane = g_mainFrame->fileView;
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < pane->rootItem->childCount(); ++i)
            if (pane->rootItem->child(i)->data(0, CFileView::NodeIdRole).toInt() == node)
                item = pane->rootItem->child(i);
        ASSERT_NE(item, nullptr);
        pane->tree->scrollToItem(item);
        const QRect rect = pane->tree->visualItemRect(item);
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(pane->tree->viewport(), Qt::LeftButton, {}, rect.center());
        ASSERT_TRUE(WaitUntil([&] { return theApp.projectView && theApp.projectView->linkView->nodeId == node; }));
    }

    static bool RowsDone(CPorjectView* view)
    {
        return !view->outputList->IsFilling() && !view->inputList->IsFilling() && !view->linkView->IsLoading();
    }

    static bool NamesDone(CPorjectView* view)
    {
        return RowsDone(view) && !view->outputList->IsTimerActive(TIMER_RES_NAMES) && !view->outputList->namesWorker.IsActive() &&
               !view->inputList->IsTimerActive(TIMER_RES_NAMES) && !view->inputList->namesWorker.IsActive() &&
               !view->linkView->namesTimer.isActive() && !view->linkView->NamesRunning();
    }

    static bool WaitUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            platform::ProcessUiEvents(5);
        }
        return true;
    }

    struct Rows {
        std::vector<Resource> outputs, inputs;
        std::vector<Link> links;
    };

    // The list's rows: column 0 and the name, in list order.
    static std::vector<std::pair<QString, QString>> Shown(const CXListctrl& list, int nameColumn)
    {
        std::vector<std::pair<QString, QString>> shown;
        for (int row = 0; row < list.GetItemCount(); ++row)
            shown.emplace_back(list.GetItemText(row, 0), list.GetItemText(row, nameColumn));
        return shown;
    }

    // What a resource list shows: gear before controllers before bus controllers, then by gear
    // address, controller, bus and resource; every row with its name.
    static std::vector<std::pair<QString, QString>> ExpectedResources(std::vector<Resource> rows)
    {
        std::sort(rows.begin(), rows.end(), [](const Resource& a, const Resource& b) {
            return std::tuple(-a.level, a.slave, a.master, a.bus, a.resource) <
                   std::tuple(-b.level, b.slave, b.master, b.bus, b.resource);
        });
        std::vector<std::pair<QString, QString>> out;
        for (const Resource& r : rows)
            out.emplace_back(r.ResId(), r.Name());
        return out;
    }

    // The links by number, each with its input's and its output's name.
    static std::vector<std::tuple<QString, QString, QString>> ExpectedLinks(std::vector<Link> links)
    {
        std::sort(links.begin(), links.end(), [](const Link& a, const Link& b) { return a.lid < b.lid; });
        std::vector<std::tuple<QString, QString, QString>> out;
        for (const Link& l : links)
            out.emplace_back(QString::number(l.lid), QStringLiteral("KEY%1").arg(l.srcResource),
                             QStringLiteral("Lamp %1-%2-%3").arg(l.desBus).arg(l.desMaster).arg(l.desSlave));
        return out;
    }

    static std::vector<std::tuple<QString, QString, QString>> ShownLinks(const CXListctrl& list)
    {
        std::vector<std::tuple<QString, QString, QString>> shown;
        for (int row = 0; row < list.GetItemCount(); ++row)
            shown.emplace_back(list.GetItemText(row, LC_LID), list.GetItemText(row, LC_SRC_NAME),
                               list.GetItemText(row, LC_DES_NAME));
        return shown;
    }

    void ExpectShowing(CPorjectView* view, const Rows& rows)
    {
        EXPECT_EQ(Shown(*view->outputList->list, COL_NAME), ExpectedResources(rows.outputs));
        EXPECT_EQ(Shown(*view->inputList->list, COL_NAME), ExpectedResources(rows.inputs));
        EXPECT_EQ(ShownLinks(*view->linkView->list), ExpectedLinks(rows.links));
    }

    QTemporaryDir dir_;
    Rows large_, other_;
    // Called with the arguments of every name the resource lists look up (workers' threads).
    std::function<void(int bus, int master, int slave)> nameHold;
};

TEST_F(LargeNode, AClickFillsTheThreeListsWithEveryRowInOrderAndEveryName)
{
    ASSERT_NO_FATAL_FAILURE(Click(LARGE));
    CPorjectView* view = theApp.projectView;
    ASSERT_EQ(view->outputList->nodeId, LARGE);
    ASSERT_TRUE(WaitUntil([&] { return RowsDone(view); }));
    EXPECT_EQ(view->outputList->list->GetItemCount(), int(large_.outputs.size()));
    EXPECT_EQ(view->inputList->list->GetItemCount(), int(large_.inputs.size()));
    EXPECT_EQ(view->linkView->list->GetItemCount(), int(large_.links.size()));
    EXPECT_EQ(view->outputList->list->model()->rowCount(), int(large_.outputs.size()));
    ASSERT_TRUE(WaitUntil([&] { return NamesDone(view); }));
    ExpectShowing(view, large_);
    // Every output row is ticked and so is the header box.
    EXPECT_EQ(view->outputList->GetCheckedCount(), int(large_.outputs.size()));
    EXPECT_EQ(view->outputList->list->GetHeaderCheckImage(COL_RES_ID), HEADER_CHECK_TICKED);
}

TEST_F(LargeNode, AClickOnAnotherNodeWhileNamesAreComingShowsOnlyThatNodesRows)
{
    // The output list's names stop after a few hundred, until the list stops its worker.
    std::atomic<int> gearNames{0};
    std::atomic<bool> held{false};
    std::atomic<std::atomic<int>*> outputNamesRun{nullptr};
    nameHold = [&](int, int, int slave) {
        if (slave >= 64 || gearNames.fetch_add(1) != 300)
            return;
        held = true;
        while (outputNamesRun.load()->load() != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ASSERT_NO_FATAL_FAILURE(Click(LARGE));
    CPorjectView* view = theApp.projectView;
    outputNamesRun = &view->outputList->namesRun;
    ASSERT_TRUE(WaitUntil([&] { return held.load(); }));
    // Some names of the large node are already in.
    EXPECT_FALSE(view->outputList->list->GetItemText(0, COL_NAME).isEmpty());

    ASSERT_NO_FATAL_FAILURE(Click(OTHER));
    ASSERT_TRUE(WaitUntil([&] { return NamesDone(view); }));
    EXPECT_EQ(view->outputList->nodeId, OTHER);
    ExpectShowing(view, other_);
}

TEST_F(LargeNode, AClickOnAnotherNodeWhileTheRowsAreComingShowsOnlyThatNodesRows)
{
    // Slices of 100 rows, however fast the machine.
    XListFill::rowsPerSlice = 100;
    XListFill::sliceMs = 0;
    ASSERT_NO_FATAL_FAILURE(Click(LARGE));
    CPorjectView* view = theApp.projectView;
    // The click has been handled: the first slice of each list is in, the rest still to come.
    ASSERT_TRUE(view->outputList->IsFilling());
    ASSERT_TRUE(view->inputList->IsFilling());
    ASSERT_TRUE(view->linkView->IsLoading());
    EXPECT_EQ(view->outputList->list->GetItemCount(), 100);
    EXPECT_EQ(view->linkView->list->GetItemCount(), 100);
    const auto first = view->outputList->list->GetItemText(0, COL_RES_ID);
    EXPECT_EQ(first, ExpectedResources(large_.outputs).front().first);

    ASSERT_NO_FATAL_FAILURE(Click(OTHER));
    ASSERT_TRUE(WaitUntil([&] { return NamesDone(view); }));
    EXPECT_EQ(view->outputList->nodeId, OTHER);
    ExpectShowing(view, other_);
    // A small node's rows are all in as soon as the click has been handled.
    ASSERT_NO_FATAL_FAILURE(Click(LARGE));
    ASSERT_NO_FATAL_FAILURE(Click(OTHER));
    EXPECT_TRUE(RowsDone(view));
    EXPECT_EQ(view->outputList->list->GetItemCount(), int(other_.outputs.size()));
    ASSERT_TRUE(WaitUntil([&] { return NamesDone(view); }));
    ExpectShowing(view, other_);
}

} // namespace
