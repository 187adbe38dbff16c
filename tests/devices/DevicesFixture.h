#pragma once
// A project database of its own per test with a small installation in MachineTab, the
// device tree pane and the device list built without a main window, and the gateway table
// calls recorded.
#include "app/DbTestSupport.h"

#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "devices/ClassView.h"
#include "devices/DeviceModelAccess.h"
#include "devices/DriverListView.h"
#include "platform/Dispatcher.h"

#include <QTreeWidget>

#include <chrono>
#include <memory>
#include <thread>
#include <optional>
#include <vector>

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

class DevicesTest : public dbtest::DbTest {
protected:
    void SetUp() override
    {
        dbtest::DbTest::SetUp();
        theApp.userRights = 0;
        savedGateways_ = devtree::CurrentGatewayTableHooks();
        devtree::CurrentGatewayTableHooks().resetGateway = [this](int bus) { resets.push_back(bus); };
        devtree::CurrentGatewayTableHooks().setGateway = [this](int bus, std::uint32_t port, const QString& ip) {
            sets.push_back({bus, port, ip});
        };
        CDriverListView::groupColumnDelayMs = 1;
        CDriverListView::rowRefreshTickMs = 1;
        CDriverListView::rowRefreshPauseMs = 0;
        view = std::make_unique<CClassView>();
        view->Create();
    }
    void TearDown() override
    {
        list.reset();
        view.reset();
        devtree::CurrentGatewayTableHooks() = savedGateways_;
        theApp.userRights = 255;
        dbtest::DbTest::TearDown();
    }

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
        ASSERT_TRUE(g_connection.Execute(
            QStringLiteral("INSERT INTO MachineTab (BusId,MasterId,SlaveId,CtrId,CtrlModel,CtrlVersion,CtrlTree,"
                           "CtrlName,CtrlMAC,CtrlLocation) VALUES (?,?,?,?,?,?,?,?,?,?)"),
            {r.bus, r.master, r.slave, Id(r), r.model, r.version, r.tree, r.name, mac, r.location}));
    }

    void SetFeatures(const QString& ctrId, int sub1, int f1, int sub2 = 0, int f2 = 0, int sub3 = 0, int f3 = 0)
    {
        ASSERT_TRUE(g_connection.Execute(
            QStringLiteral("UPDATE MachineTab SET CtrlSubModel1=?,CtrlFeatures1=?,CtrlSubModel2=?,CtrlFeatures2=?,"
                           "CtrlSubModel3=?,CtrlFeatures3=? WHERE CtrId=?"),
            {sub1, f1, sub2, f2, sub3, f3, ctrId}));
    }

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
        EXPECT_TRUE(rs.Open(QStringLiteral("SELECT * FROM %1 WHERE CtrId=?").arg(table), {ctrId}));
        return rs.RecordCount();
    }

    // Bus 0 (gateway 10.0.0.5) with controllers 1 and 2; controller 1 has a DT8 lamp at 3 and
    // a push-button panel at 7; bus 3 without an address; orphans on bus 5 and controller 9.
    void StandardInstallation()
    {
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
        const auto items = view->tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }

    void Select(const QString& text)
    {
        QTreeWidgetItem* item = Find(text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        view->tree->setCurrentItem(item);
        view->UpdateSelection();
    }

    CDriverListView* MakeList()
    {
        list = std::make_unique<CDriverListView>();
        list->SetClassView(view.get());
        list->OnInitialUpdate();
        list->resize(800, 300);
        return list.get();
    }

    void WaitWorkers()
    {
        for (int i = 0; i < 2500; ++i) {
            platform::ProcessUiEvents(5);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const bool busy = list && (list->groupColumnWorker.IsActive() || list->rowRefreshWorker.IsActive());
            if (!busy)
                break;
        }
        platform::ProcessUiEvents(5);
    }

    QString Cell(int row, int column) const { return list->listCtrl->GetItemText(row, column); }

    struct SetCall {
        int bus;
        std::uint32_t port;
        QString ip;
    };
    std::vector<int> resets;
    std::vector<SetCall> sets;
    std::unique_ptr<CClassView> view;
    std::unique_ptr<CDriverListView> list;

private:
    devtree::GatewayTableHooks savedGateways_;
};
