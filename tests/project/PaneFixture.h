/*
 * Builds a CPropertiesWnd on its own project database. SetUp writes and loads a device-type
 * catalogue, routes Output lines and the device selection through fixture members, records
 * outputValueSent signals in pushed, resets the resource pages, and only then creates the pane.
 * AddDevice puts a device both into the global device model and into the database, and remembers
 * its address. TearDown later clears that device's flags and type. Select and SelectRoot set the
 * selection and refill the pane's resource list at once. TearDown flushes the fake link's queued
 * deliveries before destroying the pane, then restores userRights to 255.
 */
#pragma once
// The properties pane on a project database of its own, a small device-type catalogue, the
// device model entries of the devices it lists, a fake link and the Output lines recorded.
#include "app/DbTestSupport.h"

#include "common/controls/PropertySheet.h"
#include "common/controls/XListctrl.h"
#include "common/db/QueryHelpers.h"
#include "common/Login.h"
#include "link/model/DeviceModel.h"
#include "project/ProjectWindowEvents.h"
#include "project/PropertiesWnd.h"
#include "project/ResourcePages.h"
#include "support/FakeLink.h"
#include "support/FakeLinkShell.h"
#include "support/FakeProjectShell.h"

#include <QCoreApplication>
#include <QFile>
#include <QItemSelectionModel>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

// Holds one call to the link shell's logOutput: its three integer arguments as passed, and its
// text.
struct OutputLine {
    int newLine;
    int text;
    int back;
    QString line;
};

// Holds one outputValueSent emission. The defaulted == lets tests compare whole vectors of pushes.
struct PushedValue {
    int bus, master, slave, resource, value;
    friend bool operator==(const PushedValue&, const PushedValue&) = default;
};

class PaneTest : public dbtest::DbTest {
protected:
    void SetUp() override
    {
        dbtest::DbTest::SetUp();
        platform::SetMessageBoxScripted(true);
        Login().userRights = 0;
        g_comTimeout = 500;
        WriteCatalogue();
        linkShell->logOutput = [this](int n, int t, int b, const QString& s) { output.push_back({n, t, b, s}); };
        shell.deviceSelection = [this] { return selection; };
        // The connection is to a global object and has no context object, and its lambda captures
        // this. TearDown must disconnect it, or later signals would write into a destroyed
        // fixture.
        pushes_ = QObject::connect(&ProjectEvents(), &ProjectWindowEvents::outputValueSent,
                                   [this](int b, int m, int s, int r, int v) { pushed.push_back({b, m, s, r, v}); });
        // Resource pages are reset on both sides of each test, so no page state carries over.
        ResetResourcePages();
        pane = std::make_unique<CPropertiesWnd>();
        pane->Create();
    }
    void TearDown() override
    {
        Flush();  // the fake link's answers still queued reach it while it exists
        pane.reset();
        QObject::disconnect(pushes_);
        ResetResourcePages();
        // In touched_, a master of 255 marks a bus device and a slave of 255 marks a master
        // device. The lookups rely on 255 being out of range for both SLAVE_COUNT and
        // MASTER_COUNT.
        for (auto [bus, master, slave] : touched_) {
            BusState& b = g_deviceModel.buses[bus];
            ResourceState* r = slave < SLAVE_COUNT ? b.masters[master].slaves[slave].resources
                               : master < MASTER_COUNT ? b.masters[master].resources
                                                       : b.resources;
            // Only the first 16 resources of the device have their flags cleared.
            for (int n = 0; n < 16; ++n)
                r[n].flags = 0;
            if (slave < SLAVE_COUNT)
                b.masters[master].slaves[slave].deviceType = 0;
            else if (master < MASTER_COUNT)
                b.masters[master].deviceType = 0;
            else
                b.deviceType = 0;
        }
        // Every test leaves userRights at 255, whatever it set.
        Login().userRights = 255;
        dbtest::DbTest::TearDown();
    }

    // A catalogue with the types the tests list.
    void WriteCatalogue()
    {
        // Each section lists the resource count and one pipe-separated R<n> line per resource. The
        // larger sections are generated by the loops below.
        std::string ini =
            "[DEV-A0]\nRESCOURE=1\nR0=COM|COM_WIFI|WIFI|WIFI|0||LINEAR|\n"
            "[DEV-A2]\nRESCOURE=4\nR0=DO|DO_RELAY|RELAY1|RELAY|1||LINEAR|\nR1=DO|DO_RELAY|RELAY2|RELAY|1||LINEAR|\n"
            "R3=DO|DO_RELAY|RELAY4|RELAY|1||LINEAR|\n"
            "[DEV-A3]\nRESCOURE=4\nR0=AI|AI_0-10V|AI1|INPUT|10000|mV|LINEAR|\nR1=AI|AI_0-10V|AI2|INPUT|10000|mV|LINEAR|\n"
            "R2=AI|AI_4-20MA|AI3|INPUT|20000|uA|LINEAR|\nR3=DI|DI_VOLTAGE|V1|INPUT|1||LINEAR|\n"
            "[DEV-08]\nRESCOURE=4\n";
        for (int n = 0; n < 4; ++n)
            ini += "R" + std::to_string(n) + "=AO|AO_DALI_COLOUR|COLOUR|LAMP|254|Arc|LOGARITHMIC|\n";
        ini += "[DEV-06]\nRESCOURE=20\n";
        for (int n = 0; n < 20; ++n)
            ini += "R" + std::to_string(n) + "=AO|AO_DALI_LIGHTING|LIGHT|LAMP|254|Arc|LOGARITHMIC|\n";
        ini += "[DEV-A1]\nRESCOURE=40\n";
        for (int n = 0; n < 40; ++n)
            ini += "R" + std::to_string(n) + "=AO|AO_DALI_GROUP|DALI_GROUP" + std::to_string(n % 16) +
                   "|GROUP|254|Arc|LOGARITHMIC|\n";
        QFile f(folder_.File(QStringLiteral("DeviceType.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ini.data(), static_cast<qint64>(ini.size()));
        f.close();
        // The global path and the loaded flag both point the catalogue readers at this file.
        g_deviceTypePath = folder_.File(QStringLiteral("DeviceType.ini"));
        settings::CatalogueCaches& caches = settings::Catalogues();
        ASSERT_TRUE(caches.deviceType.Load(QFile::encodeName(g_deviceTypePath).toStdString()));
        caches.deviceTypeLoaded = 1;
    }

    // A device of the model and of the project: its type-table row (when asked) and its
    // MachineTab row with CtrlResource.
    void AddDevice(DeviceTarget t, std::uint8_t type, bool typeRow = true, std::optional<int> ctrlResource = std::nullopt)
    {
        // A CtrId uses slave 255 for bus and master devices.
        const QString id = projectdb::MakeCtrId(t.bus, t.master, t.level == DEVICE_LEVEL_SLAVE ? t.slave : 255);
        // Bus devices are stored with master 255 as well, so TearDown picks the bus-level arrays.
        touched_.push_back({t.bus, t.level == DEVICE_LEVEL_BUS ? 255 : t.master,
                            t.level == DEVICE_LEVEL_SLAVE ? t.slave : 255});
        BusState& b = g_deviceModel.buses[t.bus];
        if (t.level == DEVICE_LEVEL_BUS)
            b.deviceType = type;
        else if (t.level == DEVICE_LEVEL_MASTER)
            b.masters[t.master].deviceType = type;
        else
            b.masters[t.master].slaves[t.slave].deviceType = type;
        const QString table = projectdb::GetTypeTableName(type);
        // With typeRow false, the device exists only in the model and in MachineTab. Its type
        // table gets no row.
        if (typeRow) {
            if (t.level == DEVICE_LEVEL_BUS)
                ASSERT_TRUE(g_connection.Execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (CtrId, BusId) VALUES (?,?)"), {id, t.bus}));
            else if (t.level == DEVICE_LEVEL_MASTER)
                ASSERT_TRUE(g_connection.Execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (CtrId, BusId, MasterId) VALUES (?,?,?)"),
                                                 {id, t.bus, t.master}));
            else
                ASSERT_TRUE(g_connection.Execute(QStringLiteral("INSERT INTO ") + table +
                                                     QStringLiteral(" (CtrId, BusId, MasterId, SlaveID) VALUES (?,?,?,?)"),
                                                 {id, t.bus, t.master, t.slave}));
        }
        // CtrlResource becomes NULL when no value is given, otherwise decimal text: 5 becomes "5".
        db::Value resources = ctrlResource ? db::Value(QString::number(*ctrlResource)) : db::Value();
        // CtrlModel is the type as two uppercase hex digits: 0xA1 becomes "A1" and 6 becomes "06",
        // matching the catalogue's DEV- sections.
        ASSERT_TRUE(g_connection.Execute(
            QStringLiteral("INSERT INTO MachineTab (BusId,MasterId,SlaveId,CtrId,CtrlModel,CtrlVersion,CtrlTree,CtrlName,"
                           "CtrlResource) VALUES (?,?,?,?,?,?,?,?,?)"),
            {t.bus, t.master, t.slave, id, QStringLiteral("%1").arg(type, 2, 16, QLatin1Char('0')).toUpper(),
             QStringLiteral("01"), static_cast<int>(t.level), id, resources}));
    }

    void Select(DeviceTarget t)
    {
        selection.target = t;
        // The path is the same CtrId that AddDevice wrote.
        selection.path = projectdb::MakeCtrId(t.bus, t.master, t.level == DEVICE_LEVEL_SLAVE ? t.slave : 255);
        selection.rootText = QStringLiteral("Devices");
        // The list is refilled at once, so the pane matches the selection when Select returns.
        pane->FillResourceList();
    }
    void SelectRoot()
    {
        selection = {RootTarget(), QStringLiteral("Devices"), QStringLiteral("Devices")};
        pane->FillResourceList();
    }

    std::vector<QString> Column(int column) const
    {
        std::vector<QString> out;
        for (int r = 0; r < pane->resourceList->GetItemCount(); ++r)
            out.push_back(pane->resourceList->GetItemText(r, column));
        return out;
    }
    // Makes row `row` the anchor row.
    void Anchor(int row)
    {
        // A negative row clears the current index, so no row is the anchor.
        if (row < 0)
            pane->resourceList->selectionModel()->clearCurrentIndex();
        else
            pane->resourceList->SetSelectionMark(row);
    }
    // A row of the test's own making (after the list's rows).
    int AddRow(const QString& id, int n, const QString& name, const QString& io, const QString& type,
               const QString& resourceText)
    {
        CXListctrl* l = pane->resourceList;
        // Test rows are appended after the list's own rows. Column 1 gets "R" and the number, for
        // example "R3" for 3.
        const int row = l->InsertItem(l->GetItemCount(), id);
        l->SetItemText(row, 1, QStringLiteral("R%1").arg(n));
        l->SetItemText(row, 2, name);
        l->SetItemText(row, 3, io);
        l->SetItemText(row, 4, type);
        l->SetItemText(row, 5, resourceText);
        return row;
    }
    // Runs the queued deliveries of the fake link.
    static void Flush()
    {
        // Three rounds of event processing also run deliveries queued during the earlier rounds.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    testshell::FakeProjectShell shell{testshell::FakeProjectShell::OverPlainShell{}};
    testshell::FakeLinkShell linkShell;
    testlink::FakeLink link;  // before the pane: the pane registers with it
    // The deviceSelection hook returns this selection.
    SelectedDevice selection;
    std::vector<OutputLine> output;
    std::vector<PushedValue> pushed;
    std::unique_ptr<CPropertiesWnd> pane;

private:
    QMetaObject::Connection pushes_;
    // Holds the bus, master and slave of each device that AddDevice wrote, for TearDown to clear.
    std::vector<std::tuple<int, int, int>> touched_;
};
