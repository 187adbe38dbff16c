/*
 * Gives each device test its own project database, link and device tree pane, with helpers to fill
 * MachineTab, select tree items, build a device list and wait for its workers. SetUp calls the
 * base set-up first, then installs the gateway recorder as the link, shortens the list's timer
 * delays and creates the class view. Tests fill the tables, fill the tree, call MakeList and
 * Select, and then refresh the list. TearDown releases these in reverse order and restores the
 * user rights.
 */
#pragma once
// A project database of its own per test with a small installation in MachineTab, the
// device tree pane and the device list built without a main window, and the gateway table
// writes recorded (and kept from the link).
#include "app/DbTestSupport.h"

#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "devices/ClassView.h"
#include "devices/DeviceModelAccess.h"
#include "devices/DriverListView.h"
#include "link/DeviceLink.h"
#include "platform/Dispatcher.h"

#include <QTreeWidget>

#include <chrono>
#include <memory>
#include <thread>
#include <optional>
#include <vector>

// One MachineTab row: tree 1 is a bus, 2 a controller and any other value a gear, which also sets
// the CtrId form that Id builds; an empty mac stores a null CtrlMAC.
struct MachineRow {
    int bus;
    int master;
    int slave;
    int tree;
    QString name;
    QString model;
    std::optional<QString> mac = std::nullopt;
    QString version = QStringLiteral("3");
    QString location = QString();
};

struct GatewaySetCall {
    int bus;
    std::uint32_t port;
    QString ip;
};

// The link in force, with its gateway table writes recorded instead, for its lifetime.
class GatewayTableRecorder final : public DeviceLink {
public:
    // below_ is read before SetDeviceLink(this), so it holds the previous link and not the
    // recorder; in the other order every forwarded call would come back into the recorder.
    GatewayTableRecorder(std::vector<int>& resets, std::vector<GatewaySetCall>& sets)
        : resets_(resets), sets_(sets), below_(&Link())
    {
        SetDeviceLink(this);
    }
    // Puts back the link captured at construction, so nested recorders must end in the reverse
    // order of their creation.
    ~GatewayTableRecorder() override { SetDeviceLink(below_); }
    GatewayTableRecorder(const GatewayTableRecorder&) = delete;
    GatewayTableRecorder& operator=(const GatewayTableRecorder&) = delete;

    // Every call except the two gateway table writes goes unchanged to the link below.
    int Send(const SendRequest& request) override { return below_->Send(request); }
    LinkRegistration RegisterPurpose(int purposeId, DeviceReplyHandler reply, DeviceTimeoutHandler timeout,
                                     PurposePath path) override
    {
        return below_->RegisterPurpose(purposeId, std::move(reply), std::move(timeout), std::move(path));
    }
    void SetVersionHook(DeviceReplyHandler hook) override { below_->SetVersionHook(std::move(hook)); }
    bool PortOpen() override { return below_->PortOpen(); }
    bool PortConfigured() override { return below_->PortConfigured(); }
    void PcMac(std::uint8_t mac[6]) override { below_->PcMac(mac); }
    int GatewayPort() override { return below_->GatewayPort(); }
    bool GatewayConfigured(int bus) override { return below_->GatewayConfigured(bus); }
    // Records the call and reports 1 without calling the link below, so no gateway table is
    // written.
    int SetGateway(int bus, std::uint32_t port, const std::string& ip) override
    {
        sets_.push_back({bus, port, QString::fromStdString(ip)});
        return 1;
    }
    int ResetGateway(int bus) override
    {
        resets_.push_back(bus);
        return 1;
    }

private:
    // These refer to the fixture's vectors, which outlive the recorder because TearDown resets
    // gatewayTable_ before the fixture is destroyed.
    std::vector<int>& resets_;
    std::vector<GatewaySetCall>& sets_;
    DeviceLink* below_;
};

class DevicesTest : public dbtest::DbTest {
protected:
    void SetUp() override
    {
        dbtest::DbTest::SetUp();
        theApp.userRights = 0;
        // Installed before the view is created, so every link call the view makes goes through the
        // recorder.
        gatewayTable_.emplace(resets, sets);
        // These are static members, so the short delays stay in force for later tests.
        CDriverListView::groupColumnDelayMs = 1;
        CDriverListView::rowRefreshTickMs = 1;
        CDriverListView::rowRefreshPauseMs = 0;
        view = std::make_unique<CClassView>();
        view->Create();
    }
    void TearDown() override
    {
        // The list holds the view it was given by SetClassView, so it goes first; the recorder is
        // reset after the view so the previous link is back before the base tear-down.
        list.reset();
        view.reset();
        gatewayTable_.reset();
        theApp.userRights = 255;
        dbtest::DbTest::TearDown();
    }

    // For example bus 0, master 1, slave 3 gives "B0M1A3" at tree 3, "B0M1" at tree 2 and "B0" at
    // tree 1.
    static QString Id(const MachineRow& r)
    {
        if (r.tree == 1)
            return QStringLiteral("B%1").arg(r.bus);
        if (r.tree == 2)
            return QStringLiteral("B%1M%2").arg(r.bus).arg(r.master);
        return QStringLiteral("B%1M%2A%3").arg(r.bus).arg(r.master).arg(r.slave);
    }

    void Add(const MachineRow& r)
    {
        db::Value mac = r.mac ? db::Value(*r.mac) : db::Value();
        // A failed ASSERT here returns only from this helper; the test goes on.
        ASSERT_TRUE(g_connection.Execute(
            QStringLiteral("INSERT INTO MachineTab (BusId,MasterId,SlaveId,CtrId,CtrlModel,CtrlVersion,CtrlTree,"
                           "CtrlName,CtrlMAC,CtrlLocation) VALUES (?,?,?,?,?,?,?,?,?,?)"),
            {r.bus, r.master, r.slave, Id(r), r.model, r.version, r.tree, r.name, mac, r.location}));
    }

    // Unused sub-model and feature pairs default to 0.
    void SetFeatures(const QString& ctrId, int sub1, int f1, int sub2 = 0, int f2 = 0, int sub3 = 0, int f3 = 0)
    {
        ASSERT_TRUE(g_connection.Execute(
            QStringLiteral("UPDATE MachineTab SET CtrlSubModel1=?,CtrlFeatures1=?,CtrlSubModel2=?,CtrlFeatures2=?,"
                           "CtrlSubModel3=?,CtrlFeatures3=? WHERE CtrId=?"),
            {sub1, f1, sub2, f2, sub3, f3, ctrId}));
    }

    // Adds one ballast row, then sets SG<g>Use=1 for each group, so {0, 3, 15} later shows as
    // "G0\G3\G15".
    void AddBallast(const QString& ctrId, std::vector<int> groups)
    {
        ASSERT_TRUE(g_connection.Execute(QStringLiteral("INSERT INTO Tab_DALI_BALLAST (CtrId) VALUES (?)"), {ctrId}));
        for (int g : groups)
            ASSERT_TRUE(g_connection.Execute(
                QStringLiteral("UPDATE Tab_DALI_BALLAST SET SG%1Use=1 WHERE CtrId=?").arg(g), {ctrId}));
    }

    int Count(const QString& table, const QString& ctrId)
    {
        db::Recordset rs;
        // EXPECT rather than ASSERT, so a failed open still reaches RecordCount.
        EXPECT_TRUE(rs.Open(QStringLiteral("SELECT * FROM %1 WHERE CtrId=?").arg(table), {ctrId}));
        return rs.RecordCount();
    }

    // Bus 0 (gateway 10.0.0.5) with controllers 1 and 2; controller 1 has a DT8 lamp at 3 and
    // a push-button panel at 7; bus 3 without an address; orphans on bus 5 and controller 9.
    void StandardInstallation()
    {
        // Rows are inserted out of key order, for example Hall (master 2) before Lobby (master 1),
        // which tests sorting by id.
        Add({0, 0, 0, 1, QStringLiteral("Main"), QStringLiteral("A0"), QStringLiteral("10.0.0.5")});
        Add({3, 0, 0, 1, QStringLiteral("East"), QStringLiteral("A0"), std::nullopt});
        Add({0, 2, 0, 2, QStringLiteral("Hall"), QStringLiteral("B1")});
        Add({0, 1, 0, 2, QStringLiteral("Lobby"), QStringLiteral("B1")});
        Add({5, 1, 0, 2, QStringLiteral("Orphan"), QStringLiteral("B1")});
        Add({0, 1, 7, 3, QStringLiteral("Keys"), QStringLiteral("E0")});
        Add({0, 1, 3, 3, QStringLiteral("Lamp"), QStringLiteral("08"), std::nullopt, QStringLiteral("2"),
             QStringLiteral("Room 1")});
        Add({0, 9, 4, 3, QStringLiteral("Lost"), QStringLiteral("06")});
        SetFeatures(QStringLiteral("B0M1A3"), 8, 0x02);
        AddBallast(QStringLiteral("B0M1A3"), {0, 3, 15});
    }

    QTreeWidgetItem* Find(const QString& text)
    {
        // Tree texts take the form "Main#B0"; the first exact match anywhere in the tree is used.
        const auto items = view->tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }

    void Select(const QString& text)
    {
        QTreeWidgetItem* item = Find(text);
        // Stops only this helper, with the missing text in the message.
        ASSERT_NE(item, nullptr) << text.toStdString();
        view->tree->setCurrentItem(item);
        view->UpdateSelection();
    }

    CDriverListView* MakeList()
    {
        // The new list is built before the old one is destroyed on assignment.
        list = std::make_unique<CDriverListView>();
        list->SetClassView(view.get());
        list->OnInitialUpdate();
        list->resize(800, 300);
        return list.get();
    }

    // Runs up to 2500 rounds, each processing events and sleeping 2 ms, and stops early once
    // neither the group-column nor the row-refresh worker is active; with no list it stops after
    // one round. The command worker is not checked.
    void WaitWorkers()
    {
        for (int i = 0; i < 2500; ++i) {
            platform::ProcessUiEvents(5);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const bool busy = list && (list->groupColumnWorker.IsActive() || list->rowRefreshWorker.IsActive());
            if (!busy)
                break;
        }
        // A last pass delivers results a worker queued just before it ended.
        platform::ProcessUiEvents(5);
    }

    QString Cell(int row, int column) const { return list->listCtrl->GetItemText(row, column); }

    std::vector<int> resets;
    std::vector<GatewaySetCall> sets;
    std::unique_ptr<CClassView> view;
    std::unique_ptr<CDriverListView> list;

private:
    // Held in an optional so it is built in SetUp after the base set-up and destroyed in TearDown
    // at a chosen point.
    std::optional<GatewayTableRecorder> gatewayTable_;
};
