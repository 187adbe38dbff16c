/*
 * A base fixture for the resource list and assignment tests. SetUp writes the device type ini into
 * the test folder, marks the devices present with their types and tree texts, inserts their table
 * rows, fakes a shell with six tree items and shortens the list and dialog delays. TearDown clears
 * the hooks, the model, the texts and the panel slots, and restores the user rights. The helpers
 * give the tests SQL execution, stored assignments, polling of the UI with a deadline, a worker
 * idle check and column reads.
 */
#pragma once
// A project database of its own per test with a small installation in the device model and
// the type tables: bus 0 (type 0xA0), controller B0M1 (0xA1), gear B0M1A0 (0x08, lighting),
// B0M1A1 (0x06) and B0M1A2 (0x08, colour), and a catalogue of their resources.
#include "app/DbTestSupport.h"

#include "common/Login.h"
#include "common/controls/XListctrl.h"
#include "link/model/DeviceModel.h"
#include "platform/Dispatcher.h"
#include "project/AddResouce.h"
#include "project/FromViewList.h"
#include "support/FakeProjectShell.h"
#include "project/ResourceListForm.h"

#include <QFile>

#include <chrono>
#include <functional>
#include <thread>

class ResourceListTest : public dbtest::DbTest {
protected:
    void SetUp() override
    {
        dbtest::DbTest::SetUp();
        // Rights are set to 0 for the test and set back to 255 in TearDown.
        Login().userRights = 0;
        // The path is global, so the code under test reads this test's own ini file.
        g_deviceTypePath = folder_.File("DeviceType.ini");
        QFile f(g_deviceTypePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each section is [DEV-<type in hex>] with RESCOURE as its count and R<n> entries of '|'
        // fields. The first field is the direction, and the third is the name the dialog shows in
        // column 2. DEV-A1 leaves gaps, so R2 and R4..R18 are never offered.
        QByteArray ini = "[DEV-A0]\nRESCOURE=2\nR0=AO|AO_CONTROL|RELAY|x|1||LINEAR|\nR1=DI|DI_KEY|BUSKEY|x|1||LINEAR|\n"
                         "[DEV-A1]\nRESCOURE=24\nR0=COM|COM_MASTER_RS485|RS485_MASTER|RS485|0||LINEAR|\n"
                         "R1=COM|COM_SLAVE_RS485|RS485_SLAVE|RS485|0||LINEAR|\n"
                         "R3=AO|AO_DALI_GROUP|DALI_GROUP0|GROUP|254|Arc|LOGARITHMIC|\n"
                         "R19=AO|AO_DALI_GROUP|DALI_BROADCAST|BROADCAST|254|Arc|LOGARITHMIC|\n"
                         "R20=DI|DI_KEY|KEY1|KEY|1||LINEAR|\nR21=DI|DI_KEY|KEY2|KEY|1||LINEAR|\n"
                         "[DEV-08]\nRESCOURE=16\nR0=AO|AO_DALI_LIGHTING|LIGHT|x|254|Arc|LOGARITHMIC|\n"
                         "R1=AO|AO_DALI_COLOUR|COLOUR|x|254|Arc|LOGARITHMIC|\n";
        // R2..R15 complete DEV-08's sixteen entries, to match RESCOURE=16.
        for (int n = 2; n < 16; ++n)
            ini += QStringLiteral("R%1=AO|AO_DALI_LIGHTING|L%1|x|254|Arc|LOGARITHMIC|\n").arg(n).toUtf8();
        ini += "[DEV-06]\nRESCOURE=16\n";
        for (int n = 0; n < 16; ++n)
            ini += QStringLiteral("R%1=AO|AO_DALI_LIGHTING|L%1|x|254|Arc|LOGARITHMIC|\n").arg(n).toUtf8();
        f.write(ini);
        f.close();

        ClearDeviceModel();
        ClearItemTexts();
        BusState& bus = g_deviceModel.buses[0];
        bus.flags.store(FLAG_PRESENT);
        bus.deviceType = 0xA0;
        MasterState& m = bus.masters[1];
        m.flags.store(FLAG_PRESENT);
        m.deviceType = 0xA1;
        for (int s : {0, 1, 2}) {
            m.slaves[s].flags.store(FLAG_PRESENT);
            m.slaves[s].deviceType = s == 1 ? 0x06 : 0x08;
        }
        // 0x02 is the feature value that the value-cell test renders as colour temperature.
        m.slaves[2].dt8Features = 0x02;
        // The tests find tree items by these exact texts, and the code after '#' gives the target.
        SetBusItemText(0, QStringLiteral("Gateway 0#B0"));
        SetMasterItemText(0, 1, QStringLiteral("Controller 1-0#M1"));
        SetSlaveItemText(0, 1, 0, QStringLiteral("Light 0-0-0#A0"));
        SetSlaveItemText(0, 1, 1, QStringLiteral("Light 0-0-1#A1"));
        SetSlaveItemText(0, 1, 2, QStringLiteral("Light 0-0-2#A2"));
        Exec("INSERT INTO Tab_A0 (CtrId) VALUES ('B0')");
        Exec("INSERT INTO Tab_A1 (CtrId) VALUES ('B0M1')");
        for (const char* id : {"B0M1A0", "B0M1A1", "B0M1A2"})
            ASSERT_TRUE(g_connection.Execute(QStringLiteral("INSERT INTO Tab_DALI_BALLAST (CtrId) VALUES (?)"), {id}));

        // Six items are enough for the dialog to open; the test at 82 shows that 1 makes it
        // refuse.
        shell.deviceTreeItemCount = [] { return 6; };
        shell.rootText = QStringLiteral("Devices");
        // Millisecond delays let the background passes finish within WaitUntil's deadline.
        CResourceListForm::namesDelayMs = 1;
        CResourceListForm::refreshTickMs = 1;
        CResourceListForm::refreshPauseMs = 0;
        CAddResouce::fillDelayMs = 1;
        ResetPanelSlots();
    }
    void TearDown() override
    {
        // The hooks are static, so clearing them keeps one test's hook out of the next.
        CResourceListForm::resourceNameSource = nullptr;
        CResourceListForm::refreshPassStarted = nullptr;
        ClearDeviceModel();
        ClearItemTexts();
        ResetPanelSlots();
        Login().userRights = 255;
        dbtest::DbTest::TearDown();
    }

    static void Exec(const char* sql) { ASSERT_TRUE(g_connection.Execute(QString::fromUtf8(sql))); }

    // An OutResourceTab row as the assignment dialog stores it.
    static void Assign(int node, int bus, int master, int slave, int resource, int level)
    {
        // The level picks the CtrId depth. For example, Assign(7, 0, 1, 0, 2, 3) stores CtrId
        // B0M1A0 and ResId B0M1A0R2 for node 7.
        QString ctrId = level == 1 ? QStringLiteral("B%1").arg(bus)
                        : level == 2 ? QStringLiteral("B%1M%2").arg(bus).arg(master)
                                     : QStringLiteral("B%1M%2A%3").arg(bus).arg(master).arg(slave);
        ASSERT_TRUE(g_connection.Execute(
            QStringLiteral("INSERT INTO OutResourceTab (BusId,MasterId,SlaveId,ResourceId,CtrId,ResId,NodeId,CtrlTree) "
                           "VALUES (?,?,?,?,?,?,?,?)"),
            {bus, master, slave, resource, ctrId, ctrId + QStringLiteral("R%1").arg(resource), node, level}));
    }

    // Polls done, processing UI events in 5 ms slices, until it holds or the deadline (10 s by
    // default) passes. It returns false on timeout.
    static bool WaitUntil(const std::function<bool()>& done, int ms = 10000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            platform::ProcessUiEvents(5);
        }
        return true;
    }

    // True only when both workers are inactive and both timers are stopped.
    static bool Idle(const CResourceListForm& list)
    {
        return !list.namesWorker.IsActive() && !list.refreshWorker.IsActive() && !list.IsTimerActive(TIMER_RES_NAMES) &&
               !list.IsTimerActive(TIMER_RES_REFRESH);
    }

    // Copies one column's texts in row order; an empty list gives an empty list.
    static QStringList Column(const CXListctrl& list, int column)
    {
        QStringList out;
        for (int row = 0; row < list.GetItemCount(); ++row)
            out << list.GetItemText(row, column);
        return out;
    }

    testshell::FakeProjectShell shell{testshell::FakeProjectShell::OverPlainShell{}};
};
