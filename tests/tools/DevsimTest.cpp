// The simulated installation: its devices answer the command catalogue from their state, and
// on the network it applies faults, paces bursts and keeps to loopback.
#include "link/core/Commands.h"
#include "link/core/Frame.h"
#include "tools/devsim/Simulator.h"
#include "tools/DevsimClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <csignal>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace devsim;

const char* const kScenario = R"({
  "name": "devsim test",
  "paceMs": 15,
  "gateways": [
    {"address": "127.0.0.2", "bus": 0, "deviceType": "0xA0", "version": 12, "password": "123456",
     "tables": [{"space": 32, "available": 20, "state": 1}],
     "controllers": [
       {"address": 1, "deviceType": "0xA1", "version": 5, "serial": "0x030201", "gearScanMs": 50,
        "tables": [{"space": 16, "available": 16, "state": 0}],
        "sequences": [{"space": 16, "available": 16, "state": 0}],
        "linkStore": {"maximum": 100, "used": 7},
        "gear": [{"shortAddress": 4, "randomAddress": "0xABCDEF", "groups": "0x0102", "deviceType": 6,
                  "gearInfo": [1, 2, 3, 4, 5, 6, 7]},
                 {"shortAddress": 255, "randomAddress": "0x000001", "deviceType": 8}]},
       {"address": 2, "deviceType": "0xB1", "serial": "0x000022", "configPin": true},
       {"address": 3, "serial": "0x000033"}
     ]},
    {"address": "127.0.0.3", "bus": 1}
  ]
})";

Scenario TestScenario()
{
    std::string error;
    auto s = ParseScenario(kScenario, &error);
    EXPECT_TRUE(s) << error;
    return *s;
}

SimFrame Request(std::uint16_t destination, std::uint8_t command, std::vector<std::uint8_t> data = {})
{
    return {destination, ADDRESS_PC, command, std::move(data)};
}

// The data of a time-table write (0x12): k copies of one entry record for table n.
std::vector<std::uint8_t> TableWrite(std::uint8_t table, int k)
{
    const std::vector<std::uint8_t> record = {0x07, 0x1E, 0, 0, 1, 5, 3, 0, 0, 0x28, 0, 0, 0, 0};
    std::vector<std::uint8_t> f{table, static_cast<std::uint8_t>(k)};
    for (int i = 0; i < k; ++i)
        f.insert(f.end(), record.begin(), record.end());
    return f;
}

TEST(DevsimScenario, RefusesWhatIsNoScenario)
{
    std::string error;
    EXPECT_FALSE(ParseScenario("{", &error));
    EXPECT_FALSE(ParseScenario(R"({"gateways": [{"address": "127.0.0.2", "bus": 40}]})", &error));
    EXPECT_FALSE(ParseScenario(R"({"gateways": [], "faults": [{"mode": "sometimes"}]})", &error));
    EXPECT_FALSE(ParseScenario(R"({"gateways": [{"address": "127.0.0.2", "version": "0xZZ"}]})", &error));
    EXPECT_TRUE(ParseScenario(R"({"gateways": []})", &error)) << error;
}

// Every request of the catalogue with known layouts, laid out by its request layout and sent
// to a device that takes it, is answered in the reply layout.
TEST(DevsimInstallation, AnswersEveryKnownRequestInItsReplyLayout)
{
    for (const CommandInfo& row : CommandCatalogue()) {
        if (row.kind != CommandKind::Request || !row.layoutsKnown)
            continue;
        SCOPED_TRACE(row.name + std::string(" ") + row.form);
        Installation inst(TestScenario());
        LayoutWriter w(row.request);
        std::uint16_t destination = MakeDeviceAddress(0, 1);
        if (row.sentTo & SEND_TO_GATEWAY_SETUP) {
            destination = ADDRESS_GATEWAY_SETUP;
        } else if (!(row.sentTo & (SEND_TO_CONTROLLER | SEND_TO_BUS_CONTROLLER))) {
            destination = row.sentTo & SEND_TO_ALL_MASTERS ? MakeDeviceAddress(0, DEVICE_ALL_MASTERS) : ADDRESS_ALL;
        } else if (!(row.sentTo & SEND_TO_CONTROLLER)) {
            destination = MakeDeviceAddress(0, DEVICE_BUS_CONTROLLER);
        }
        // Values that make the request one the device accepts.
        w.Set("target", 4).Set("shortAddress", 4).Set("slave", 4).Set("count", 1).Set("register", 72).Set("table", 1);
        w.Set("deviceType", destination == MakeDeviceAddress(0, 1) ? 0xA1 : 0xA0).Set("serial", 0x000022);
        w.Set("newMaster", 9).Set("newBus", 0).Set("state", 2).Set("resource", 1).Set("month", 1);
        w.Set("oldAddress", 4).Set("randomAddress", 0xABCDEF).Set("newAddress", 9);
        w.SetBytes("oldPassword", {'1', '2', '3', '4', '5', '6'}).SetBytes("newPassword", {'6', '5', '4', '3', '2', '1'});
        if (row.code == CMD_WRITE_GEAR_REGISTERS)
            w.AddGroup({0x00FF});
        if (row.code == CMD_WRITE_TABLE_ENTRIES)
            w.AddGroup({0});
        if (row.code == CMD_MODBUS_MASTER_CODES && std::string(row.form) == "add")
            w.Set("number", 1).Set("modeAndCount", 1).AddGroup({0x11});
        const std::vector<std::uint8_t> data = w.Bytes();
        ASSERT_TRUE(LayoutMatches(row.request, data.data(), data.size()));
        if (row.code == CMD_DELETE_LINK && std::string(row.form) == "delete")  // a link to delete
            inst.Handle(0, Request(destination, CMD_WRITE_LINK, LayoutWriter(FindCommand(CMD_WRITE_LINK)->request).Bytes()),
                        false);
        const auto answers = inst.Handle(0, Request(destination, row.code, data), false);
        std::vector<Answer> replies;
        for (const Answer& a : answers)
            if (a.reply)
                replies.push_back(a);
        if (row.code == CMD_STATUS_POLL) {
            EXPECT_EQ(replies.size(), 4u);  // every device of the line
            continue;
        }
        if (row.code == CMD_INPUT_PARAMETERS && destination == ADDRESS_ALL)
            continue;  // answered with reports
        ASSERT_GE(replies.size(), 1u);
        const Answer& a = replies[0];
        EXPECT_EQ(a.command, row.code);
        EXPECT_TRUE(LayoutMatches(row.reply, a.data.data(), a.data.size()));
        if (row.code != CMD_MASTER_SCAN) {
            EXPECT_EQ(a.data[0], REPLY_OK);
        }
    }
}

TEST(DevsimInstallation, AnswersFromItsState)
{
    Installation inst(TestScenario());
    auto one = [&](SimFrame f, bool broadcast = false) {
        auto a = inst.Handle(0, f, broadcast);
        return a.empty() ? std::vector<std::uint8_t>{} : a[0].data;
    };
    // Gear query: group mask and random address where the gear scan reads them.
    auto regs = one(Request(0x0001, CMD_READ_GEAR_REGISTERS, {4, 72, 0, 4}));
    ASSERT_EQ(regs.size(), 10u);
    EXPECT_EQ(regs[1], 8);
    EXPECT_EQ((regs[2] << 8) | regs[3], 0x0102);
    EXPECT_EQ(regs[6], 0xEF);  // random low
    EXPECT_EQ(regs[7], 0xCD);  // middle
    EXPECT_EQ(regs[9], 0xAB);  // high
    // A gear that is not there: refused.
    EXPECT_EQ(one(Request(0x0001, CMD_READ_GEAR_INFO, {9})), std::vector<std::uint8_t>{'N'});
    EXPECT_EQ(one(Request(0x0001, CMD_READ_GEAR_INFO, {4})), (std::vector<std::uint8_t>{'Y', 1, 2, 3, 4, 5, 6, 7}));
    // Data that fit no layout: refused; an unknown command: silence; another bus: silence.
    EXPECT_EQ(one(Request(0x0001, CMD_READ_GEAR_INFO, {4, 5})), std::vector<std::uint8_t>{'N'});
    EXPECT_TRUE(inst.Handle(0, Request(0x0001, 0x7A), false).empty());
    EXPECT_TRUE(inst.Handle(0, Request(0x0101, CMD_READ_VERSION), false).empty());

    // Only the controller with the grounded pin takes a serial number.
    auto serial = inst.Handle(0, Request(0x007F, CMD_WRITE_SERIAL_NUMBER, {0x44, 0x55, 0x66}), false);
    ASSERT_EQ(serial.size(), 1u);
    EXPECT_EQ(serial[0].source, 0x0002);
    EXPECT_EQ(inst.FindController(0, 0, 2)->spec.device.serial, 0x665544u);
    // Address by serial: the controller answers from its new number.
    auto moved = inst.Handle(0, Request(0x007F, CMD_SET_ADDRESS_BY_SERIAL, {0x33, 0, 0, 7, 0}), false);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].source, 0x0007);
    EXPECT_TRUE(inst.FindController(0, 0, 7));
    // The master scan: every controller, serial low byte first.
    auto scan = inst.Handle(0, Request(0x007F, CMD_MASTER_SCAN, {0}), false);
    ASSERT_EQ(scan.size(), 3u);
    EXPECT_EQ(scan[0].data, (std::vector<std::uint8_t>{0x01, 0x02, 0x03}));

    // The set-up command names one gateway: by its own address only.
    EXPECT_TRUE(inst.Handle(0, Request(ADDRESS_GATEWAY_SETUP, CMD_GATEWAY_SETUP, {5, 1, 2, 3, 4, 5, 6}), true).empty());
    auto setup = inst.Handle(0, Request(ADDRESS_GATEWAY_SETUP, CMD_GATEWAY_SETUP, {5, 1, 2, 3, 4, 5, 6}), false);
    ASSERT_EQ(setup.size(), 1u);
    EXPECT_EQ(setup[0].source, 0x057E);
    EXPECT_EQ(setup[0].data, (std::vector<std::uint8_t>{'Y', 0xA0, 12}));
    EXPECT_EQ(inst.BusControllerAddress(0), 0x057E);

    // Password: a wrong old one is reported in data[1].
    EXPECT_EQ(one(Request(0x057E, CMD_SET_REMOTE_PASSWORD, {'0', '0', '0', '0', '0', '0', 'a', 'b', 'c', 'd', 'e', 'f'})),
              (std::vector<std::uint8_t>{'Y', 1}));
    EXPECT_EQ(one(Request(0x057E, CMD_SET_REMOTE_PASSWORD, {'1', '2', '3', '4', '5', '6', 'a', 'b', 'c', 'd', 'e', 'f'})),
              (std::vector<std::uint8_t>{'Y', 0}));
    EXPECT_EQ(one(Request(0x057E, CMD_READ_REMOTE_PASSWORD, {0xA5})),
              (std::vector<std::uint8_t>{'Y', 'a', 'b', 'c', 'd', 'e', 'f'}));

    // The clock reads back what was set (a few seconds at most later).
    one(Request(0x057E, CMD_SET_CLOCK, {24, 2, 29, 23, 59, 58, 4}));
    auto clock = one(Request(0x057E, CMD_READ_CLOCK));
    ASSERT_EQ(clock.size(), 8u);
    EXPECT_EQ(clock[1], 24);
    EXPECT_TRUE((clock[2] == 2 && clock[3] == 29) || (clock[2] == 3 && clock[3] == 1));
}

// Tables, sequence slots and calendar months keep what is written to them.
TEST(DevsimInstallation, TablesSlotsAndMonthsKeepWhatIsWritten)
{
    Installation inst(TestScenario());
    auto one = [&](std::uint16_t to, std::uint8_t command, std::vector<std::uint8_t> data) {
        auto a = inst.Handle(0, Request(to, command, std::move(data)), false);
        return a.empty() ? std::vector<std::uint8_t>{} : a[0].data;
    };
    using B = std::vector<std::uint8_t>;
    const std::uint16_t busController = MakeDeviceAddress(0, DEVICE_BUS_CONTROLLER);
    const auto frame = TableWrite;
    const TableSlot& t1 = inst.Gateways()[0].spec.device.tables[0];

    // Clearing table 1 of the bus controller answers its maximum and frees its space.
    EXPECT_EQ(one(busController, CMD_CLEAR_TABLE, {1}), (B{'Y', 32}));
    EXPECT_EQ(one(busController, CMD_QUERY_TABLE, {1}), (B{'Y', 32, 32, 0}));
    EXPECT_EQ(one(busController, CMD_WRITE_TABLE_ENTRIES, frame(1, 4)), (B{'Y', 4, 28}));
    ASSERT_EQ(t1.entries.size(), 4u);
    EXPECT_EQ(t1.entries[0].Hour(), 7);
    EXPECT_EQ(t1.entries[0].Minute(), 30);
    EXPECT_EQ(t1.entries[0].master, 1);
    EXPECT_EQ(t1.entries[0].slave, 5);
    EXPECT_EQ(t1.entries[0].resource, 3);
    EXPECT_EQ(t1.entries[0].parameters[1], 0x28);
    EXPECT_EQ(one(busController, CMD_QUERY_TABLE, {1}), (B{'Y', 32, 28, 0}));
    // A table it does not have is refused.
    EXPECT_EQ(one(busController, CMD_CLEAR_TABLE, {2}), B{'N'});
    EXPECT_EQ(one(busController, CMD_WRITE_TABLE_ENTRIES, frame(2, 1)), (B{'N', 0, 0}));

    // A controller's slot: only what fits is kept; a full slot refuses in the same length.
    const TableSlot& s1 = inst.FindController(0, 0, 1)->spec.device.sequences[0];
    EXPECT_EQ(one(0x0001, CMD_CLEAR_TABLE, {1}), (B{'Y', 16}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(one(0x0001, CMD_WRITE_TABLE_ENTRIES, frame(1, 4)), (B{'Y', 4, static_cast<std::uint8_t>(12 - 4 * i)}));
    EXPECT_EQ(one(0x0001, CMD_WRITE_TABLE_ENTRIES, frame(1, 4)), (B{'Y', 4, 0}));
    EXPECT_EQ(one(0x0001, CMD_WRITE_TABLE_ENTRIES, frame(1, 1)), (B{'N', 0, 0}));
    EXPECT_EQ(s1.entries.size(), 16u);
    EXPECT_EQ(one(0x0001, CMD_QUERY_TABLE, {1}), (B{'Y', 16, 0, 0}));
    EXPECT_EQ(one(0x0001, CMD_CLEAR_TABLE, {1}), (B{'Y', 16}));
    EXPECT_TRUE(s1.entries.empty());

    // Months: the bus controller keeps them.
    B month(32, 3);
    month[0] = 5;
    EXPECT_EQ(one(busController, CMD_WRITE_CALENDAR_MONTH, month), B{'Y'});
    EXPECT_EQ(inst.Gateways()[0].spec.device.calendar[4][30], 3);
    EXPECT_EQ(inst.Gateways()[0].spec.device.calendar[3][0], 0);
    month[0] = 13;
    EXPECT_EQ(one(busController, CMD_WRITE_CALENDAR_MONTH, month), B{'N'});
}

TEST(DevsimInstallation, GearSearchRunsThenListsTheGear)
{
    Installation inst(TestScenario());
    auto t = SimClock::now();
    static SimClock::time_point s_now;
    s_now = t;
    inst.now = [] { return s_now; };
    auto one = [&](SimFrame f) { return inst.Handle(0, f, false).at(0).data; };
    // Search all new gear: the gear without a short address gets the lowest free one.
    auto start = one(Request(0x0001, CMD_DALI_COMMAND, {80, 0x5C, 0, 0xAA}));
    ASSERT_EQ(start.size(), 5u);
    EXPECT_EQ(start[2], 0x5C);
    EXPECT_NE(start[4], 0xFF);
    EXPECT_EQ(one(Request(0x0001, CMD_READ_STATUS))[1] & 5, 5);
    s_now = t + std::chrono::milliseconds(60);
    EXPECT_EQ(one(Request(0x0001, CMD_READ_STATUS))[1] & 5, 0);
    auto block = one(Request(0x0001, CMD_READ_GEAR_SCAN_RESULTS, {0, 0, 16}));
    EXPECT_EQ(block, (std::vector<std::uint8_t>{'Y', 2, 0, 8, 1, 0, 4, 6, 1, 0}));
    EXPECT_EQ(one(Request(0x0001, CMD_READ_GEAR_SCAN_RESULTS, {0, 16, 16})), (std::vector<std::uint8_t>{'Y', 0}));
    // RECALL MAX LEVEL to group 1 reaches the gear in it.
    one(Request(0x0001, CMD_DALI_COMMAND, {65, 0, 0, 5}));
    EXPECT_EQ(inst.FindController(0, 0, 1)->gear[0].level, 254);
    EXPECT_EQ(inst.FindController(0, 0, 1)->gear[1].level, 0);
}

TEST(DevsimInstallation, GearAddressChangeAndLevelLog)
{
    Installation inst(TestScenario());
    std::vector<std::string> levels;
    inst.levelLog = [&](const std::string& line) { levels.push_back(line); };
    auto one = [&](SimFrame f) { return inst.Handle(0, f, false).at(0).data; };
    // The short address and the random address must both match.
    EXPECT_EQ(one(Request(0x0001, CMD_CHANGE_GEAR_ADDRESS, {4, 0xAB, 0xCD, 0xEE, 12})), (std::vector<std::uint8_t>{'N'}));
    EXPECT_EQ(one(Request(0x0001, CMD_CHANGE_GEAR_ADDRESS, {5, 0xAB, 0xCD, 0xEF, 12})), (std::vector<std::uint8_t>{'N'}));
    EXPECT_EQ(one(Request(0x0001, CMD_CHANGE_GEAR_ADDRESS, {4, 0xAB, 0xCD, 0xEF, 12})), (std::vector<std::uint8_t>{'Y'}));
    EXPECT_EQ(inst.FindController(0, 0, 1)->gear[0].shortAddress, 12);
    // Each change of a level is told once; a command that changes nothing is not.
    one(Request(0x0001, CMD_DALI_COMMAND, {12, 0, 0, 5}));
    one(Request(0x0001, CMD_DALI_COMMAND, {12, 0, 0, 5}));
    one(Request(0x0001, CMD_DALI_COMMAND, {80, 0, 0, 0}));
    EXPECT_EQ(levels, (std::vector<std::string>{"B0M1A12 level 254", "B0M1A12 level 0"}));
}

// ---- over the network ---------------------------------------------------------------------

using devsimtest::Client;

TEST(DevsimNetwork, FaultsChangeTheAnswer)
{
    struct Case {
        const char* mode;
        int delayMs;
        int gateway;
        int length;
        std::size_t count;  // datagrams that arrive
        const char* from;
        bool samePort;
        std::uint16_t source;
        std::vector<std::uint8_t> data;
        bool badCrc;
    } cases[] = {
        {nullptr, 0, 0, 0, 1, "127.0.0.2", true, 0x0001, {'Y', 5}, false},
        {"silent", 0, 0, 0, 0, "", true, 0, {}, false},
        {"refuse", 0, 0, 0, 1, "127.0.0.2", true, 0x0001, {'N'}, false},
        {"twice", 30, 0, 0, 2, "127.0.0.2", true, 0x0001, {'Y', 5}, false},
        {"fromGateway", 0, 1, 0, 1, "127.0.0.3", true, 0x0001, {'Y', 5}, false},
        {"fromPort", 0, 0, 0, 1, "127.0.0.2", false, 0x0001, {'Y', 5}, false},
        {"wrongSource", 0, 0, 0, 1, "127.0.0.2", true, 0x0203, {'Y', 5}, false},
        {"wrongLength", 0, 0, 5, 1, "127.0.0.2", true, 0x0001, {'Y', 5, 0, 0, 0}, false},
        {"badCrc", 0, 0, 0, 1, "127.0.0.2", true, 0, {}, true},
    };
    Simulator sim(TestScenario());
    ASSERT_TRUE(sim.Start());
    Client client;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode ? c.mode : "no fault");
        sim.ClearFaults();
        if (c.mode) {
            FaultSpec f;
            f.command = CMD_READ_VERSION;
            f.mode = *ParseFaultMode(c.mode);
            f.delayMs = c.delayMs;
            f.gateway = c.gateway;
            f.length = c.length;
            f.source = 0x0203;
            f.count = 1;  // the next answer only
            sim.AddFault(f);
        }
        client.Send("127.0.0.2", sim.Port(), 0x0001, CMD_READ_VERSION, {});
        auto got = client.Receive(120);
        ASSERT_EQ(got.size(), c.count);
        for (const auto& g : got) {
            EXPECT_EQ(g.from, c.from);
            EXPECT_EQ(g.port == sim.Port(), c.samePort);
            EXPECT_EQ(g.status == FrameStatus::BadCrc, c.badCrc);
            if (!c.badCrc) {
                EXPECT_EQ(g.frame.source, c.source);
                EXPECT_EQ(g.frame.destination, ADDRESS_PC);
                EXPECT_EQ(g.data, c.data);
            }
        }
        if (c.mode) {  // the fault was for one answer: the next is plain again
            client.Send("127.0.0.2", sim.Port(), 0x0001, CMD_READ_VERSION, {});
            auto plain = client.Receive(80);
            ASSERT_EQ(plain.size(), 1u);
            EXPECT_EQ(plain[0].data, (std::vector<std::uint8_t>{'Y', 5}));
        }
    }

    // A late answer comes after its delay.
    FaultSpec late;
    late.command = CMD_READ_VERSION;
    late.mode = FaultMode::Late;
    late.delayMs = 150;
    sim.AddFault(late);
    const auto sent = std::chrono::steady_clock::now();
    client.Send("127.0.0.2", sim.Port(), 0x0001, CMD_READ_VERSION, {});
    auto got = client.Receive(400);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_GE(got[0].at - sent, std::chrono::milliseconds(140));
}

// A refused time-table write is the device's own refusal: the reply keeps its three bytes
// (status, written, available) and the refused records are not stored; a fault that is not the
// newest for the request, or one for another table, leaves the write alone.
TEST(DevsimNetwork, ARefusedTableWriteStoresNothingAndAnswersInFull)
{
    using B = std::vector<std::uint8_t>;
    const auto frame = TableWrite;
    struct Case {
        const char* what;
        std::uint16_t device;
        std::vector<FaultMode> faults;  // oldest first
        B leading;                      // of the faults
        B answer;
        std::size_t stored;
    } cases[] = {
        {"no fault", 0x0001, {}, {}, {'Y', 2, 14}, 2},
        {"refused by the controller", 0x0001, {FaultMode::Refuse}, {}, {'N', 0, 16}, 0},
        {"refused by the bus controller", 0x007E, {FaultMode::Refuse}, {}, {'N', 0, 20}, 0},
        {"a refusal for another table", 0x0001, {FaultMode::Refuse}, {2}, {'Y', 2, 14}, 2},
        {"a newer late answer", 0x0001, {FaultMode::Refuse, FaultMode::Late}, {}, {'Y', 2, 14}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Simulator sim(TestScenario());
        ASSERT_TRUE(sim.Start());
        Client client;
        for (FaultMode mode : c.faults) {
            FaultSpec f;
            f.command = CMD_WRITE_TABLE_ENTRIES;
            f.mode = mode;
            f.leadingData = c.leading;
            f.count = 1;
            sim.AddFault(f);
        }
        client.Send("127.0.0.2", sim.Port(), c.device, CMD_WRITE_TABLE_ENTRIES, frame(1, 2));
        auto got = client.Receive(150);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].data, c.answer);
        std::size_t stored = 0;
        sim.WithInstallation([&](Installation& i) {
            const DeviceCommon& d = c.device == 0x007E ? i.Gateways()[0].spec.device
                                                       : i.FindController(0, 0, 1)->spec.device;
            stored = (c.device == 0x007E ? d.tables : d.sequences)[0].entries.size();
        });
        EXPECT_EQ(stored, c.stored);
    }
}

TEST(DevsimNetwork, BroadcastsReachTheGatewaysAndBurstsArePaced)
{
    Simulator sim(TestScenario());
    ASSERT_TRUE(sim.Start());
    Client client;
    // The status poll to all buses on the directed broadcast: six devices answer, paced.
    client.Send("127.255.255.255", sim.Port(), ADDRESS_ALL, CMD_STATUS_POLL, {0xFF, 0xFF});
    auto got = client.Receive(400);
    ASSERT_EQ(got.size(), 5u);  // bus controller and three controllers of bus 0, the bus controller of bus 1
    std::vector<Client::Got> bus0;
    for (const auto& g : got)
        if (g.from == "127.0.0.2")
            bus0.push_back(g);
    ASSERT_EQ(bus0.size(), 4u);
    // The answers of one gateway are one burst, scheduled the scenario's 15 ms apart (their
    // arrival on a loaded machine may bunch up; the real spacing is the benchmarks' matter).
    std::vector<SimClock::time_point> bus0Due;
    for (const SentDatagram& d : sim.SentLog())
        if (d.fromAddress == "127.0.0.2")
            bus0Due.push_back(d.due);
    ASSERT_EQ(bus0Due.size(), 4u);
    for (std::size_t i = 1; i < bus0Due.size(); ++i)
        EXPECT_EQ(bus0Due[i] - bus0Due[i - 1], std::chrono::milliseconds(15));
    const auto requests = sim.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].viaBroadcast);

    // A report goes to the PC the gateway last heard.
    ASSERT_TRUE(sim.SendReport(1, 0x0100, CMD_RESOURCE_EVENT_REPORT, {64, 3, 1, 0, 200}));
    got = client.Receive(100);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].from, "127.0.0.3");
    EXPECT_EQ(got[0].frame.command, CMD_RESOURCE_EVENT_REPORT);
}

TEST(DevsimNetwork, SecondPortIsAnsweredFromThePortTheRequestCameTo)
{
    std::string error;
    auto second = ParseScenario(R"({"secondPort": 0, "gateways": [{"address": "127.0.0.2"}]})", &error);
    ASSERT_TRUE(second) << error;
    EXPECT_EQ(second->secondPort, 0);
    EXPECT_EQ(TestScenario().secondPort, -1);
    EXPECT_FALSE(ParseScenario(R"({"secondPort": 70000, "gateways": []})", &error));

    Scenario scenario = TestScenario();
    scenario.secondPort = 0;
    Simulator sim(scenario);
    ASSERT_TRUE(sim.Start(0, &error)) << error;
    ASSERT_NE(sim.SecondPort(), 0);
    EXPECT_NE(sim.SecondPort(), sim.Port());
    Client client;
    // Collects until `count` datagrams came; the bound only guards against a hang.
    auto receive = [&client](std::size_t count) {
        std::vector<Client::Got> got;
        for (int i = 0; i < 100 && got.size() < count; ++i)
            for (auto& g : client.Receive(30))
                got.push_back(std::move(g));
        return got;
    };
    struct Case {
        const char* to;
        bool secondPort;
        std::uint16_t destination;
        int gateway;
    } cases[] = {
        {"127.0.0.2", true, 0x0001, 0},
        {"127.0.0.3", true, 0x017E, 1},
        {"127.0.0.2", false, 0x0001, 0},
        {"127.255.255.255", true, 0x017E, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.to) + (c.secondPort ? " second port" : " first port"));
        sim.ClearRequests();
        const std::uint16_t port = c.secondPort ? sim.SecondPort() : sim.Port();
        client.Send(c.to, port, c.destination, CMD_READ_VERSION, {});
        auto got = receive(1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].from, sim.GatewayAddress(c.gateway));
        EXPECT_EQ(got[0].port, port);
        EXPECT_EQ(got[0].frame.source, c.destination);
        const auto requests = sim.Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().toPort, port);
        EXPECT_EQ(requests.back().gateway, c.gateway);

        // Reports leave from the port the PC last spoke to.
        ASSERT_TRUE(sim.SendReport(c.gateway, c.destination, CMD_RESOURCE_EVENT_REPORT, {64, 3, 1, 0, 200}));
        got = receive(1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].port, port);
        EXPECT_EQ(got[0].frame.command, CMD_RESOURCE_EVENT_REPORT);
    }
}

TEST(DevsimNetwork, KeepsToLoopback)
{
    auto s = ParseScenario(R"({"gateways": [{"address": "192.0.2.10"}]})");
    ASSERT_TRUE(s);
    Simulator outside(*s);
    std::string error;
    EXPECT_FALSE(outside.Start(0, &error));
    EXPECT_NE(error.find("loopback"), std::string::npos);

    Simulator sim(TestScenario());
    ASSERT_TRUE(sim.Start());
    EXPECT_FALSE(sim.SendRaw("127.0.0.2", sim.Port(), "192.0.2.1", 51168, {1, 2, 3}));
    EXPECT_FALSE(sim.SendReport(0, 0x007E, CMD_STARTUP_REPORT, {0, 1, 0x80}));  // no PC heard yet
}

TEST(DevsimNetwork, NeverSharesAnAddressAndPortWithAnotherSimulator)
{
    std::string error;
    Simulator first(TestScenario());
    ASSERT_TRUE(first.Start(0, &error)) << error;
    Simulator second(TestScenario());
    EXPECT_FALSE(second.Start(first.Port(), &error));
    EXPECT_NE(error.find("cannot bind 127.0.0.2:" + std::to_string(first.Port())), std::string::npos) << error;
    // Started on port 0 it gets a port of its own.
    ASSERT_TRUE(second.Start(0, &error)) << error;
    EXPECT_NE(second.Port(), first.Port());
}

} // namespace

namespace {

// The program with the shipped demo scenario answers on the port it is given and ends on a
// termination signal.
TEST(DevsimProgram, RunsTheDemoScenario)
{
    const std::string demo = std::string(OVELTA_SOURCE_DIR) + "/tools/devsim/scenarios/demo.json";
    std::string error;
    auto scenario = LoadScenarioFile(demo, &error);
    ASSERT_TRUE(scenario) << error;
    EXPECT_EQ(scenario->gateways.size(), 2u);

    const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(0x7F000002);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)), 0);
    socklen_t len = sizeof(sa);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&sa), &len);
    const std::uint16_t port = ntohs(sa.sin_port);
    ::close(probe);

    const std::string exe = std::string(OVELTA_BINARY_DIR) + "/tools/devsim/ovelta-devsim";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const std::string p = std::to_string(port);
        execl(exe.c_str(), exe.c_str(), "--scenario", demo.c_str(), "--port", p.c_str(), "--setup-port", "0",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    Client client;
    std::vector<Client::Got> got;
    for (int i = 0; i < 50 && got.empty(); ++i) {  // until the program is up
        client.Send("127.0.0.3", port, 0x017E, CMD_READ_VERSION, {});
        got = client.Receive(100);
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].from, "127.0.0.3");
    EXPECT_EQ(got[0].data, (std::vector<std::uint8_t>{'Y', 12}));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace

namespace {

// The value read: a gear's level for resource 0, a device's own resources, 0 for one it does
// not list; a resource event report sent changes what the device answers.
TEST(DevsimInstallation, ValueReadsAnswerFromLevelsResourcesAndSentReports)
{
    Scenario s = TestScenario();
    s.gateways[0].controllers[0].gear[0].level = 200;
    s.gateways[0].controllers[0].device.resources = {{20, 7, -1}};
    devsim::Installation inst(s);
    auto one = [&](std::uint16_t to, std::vector<std::uint8_t> data) {
        auto a = inst.Handle(0, Request(to, CMD_READ_RESOURCE_VALUE, std::move(data)), false);
        return a.empty() ? std::vector<std::uint8_t>{} : a[0].data;
    };
    struct Case {
        std::vector<std::uint8_t> request;
        std::vector<std::uint8_t> answer;
    };
    const Case cases[] = {
        {{4, 0}, {'Y', 0, 0, 200}},    // gear 4, resource 0: its level
        {{4, 3}, {'Y', 0, 0, 0}},      // another resource of the gear
        {{9, 0}, {'N'}},               // no gear 9
        {{255, 20}, {'Y', 0, 0, 7}},   // the controller's own resource
        {{255, 21}, {'Y', 0, 0, 0}},   // one it does not list
    };
    for (const Case& c : cases)
        EXPECT_EQ(one(0x0001, c.request), c.answer) << int(c.request[0]) << "/" << int(c.request[1]);
    inst.NoteReport(0, 0x0001, CMD_RESOURCE_EVENT_REPORT, {64, 20, 1, 0x01, 0x02});
    EXPECT_EQ(one(0x0001, {255, 20}), (std::vector<std::uint8_t>{'Y', 0, 0x01, 0x02}));
    inst.NoteReport(0, 0x0001, CMD_RESOURCE_EVENT_REPORT, {64, 22, 1, 0, 5});
    EXPECT_EQ(one(0x0001, {255, 22}), (std::vector<std::uint8_t>{'Y', 0, 0, 5}));
}

} // namespace

TEST(DevsimInstallation, GearRegistersOfTheOutputControl)
{
    const char* scenario = R"({"name": "registers", "gateways": [{"address": "127.0.0.2", "bus": 0,
      "controllers": [{"address": 1, "deviceType": "0xA1", "gear": [
        {"shortAddress": 4, "groups": "0x0001", "level": 100},
        {"shortAddress": 5, "groups": "0x0002", "level": 100}]}]}]})";
    std::string error;
    auto s = ParseScenario(scenario, &error);
    ASSERT_TRUE(s) << error;
    Installation inst(*s);
    auto one = [&](std::uint8_t command, std::vector<std::uint8_t> data) {
        return inst.Handle(0, Request(0x0001, command, std::move(data)), false).at(0).data;
    };
    auto gear = [&](int i) { return inst.Gateways()[0].controllers[0].gear[static_cast<size_t>(i)]; };
    auto reg = [&](std::uint8_t target, std::uint8_t r) {
        const auto d = one(CMD_READ_GEAR_REGISTERS, {target, r, 0, 1});
        return d.size() >= 4 ? (d[2] << 8 | d[3]) : -1;
    };
    // Limits as registers 46 and 48; UP and DOWN one step within them.
    EXPECT_EQ(one(CMD_DALI_COMMAND, {4, 46, 0, 101}), (std::vector<std::uint8_t>{'Y'}));
    EXPECT_EQ(one(CMD_DALI_COMMAND, {4, 48, 0, 99})[0], 'Y');
    EXPECT_EQ(reg(4, 46), 101);
    EXPECT_EQ(reg(4, 48), 99);
    one(CMD_DALI_COMMAND, {4, 0, 0, 1});
    one(CMD_DALI_COMMAND, {4, 0, 0, 1});
    EXPECT_EQ(gear(0).level, 101) << "UP stops at the maximum";
    for (int i = 0; i < 4; ++i)
        one(CMD_DALI_COMMAND, {4, 0, 0, 2});
    EXPECT_EQ(gear(0).level, 99) << "DOWN stops at the minimum";
    // ADD TO and REMOVE FROM GROUP.
    one(CMD_DALI_COMMAND, {4, 0, 0, 0x63});
    one(CMD_DALI_COMMAND, {4, 0, 0, 0x70});
    EXPECT_EQ(gear(0).groups, 0x0008);
    // Store the actual level as scene 2 on broadcast; remove gear 5 from it with 256.
    one(CMD_DALI_COMMAND, {80, 4, 0, 2});
    EXPECT_EQ(reg(4, 16), 99);
    EXPECT_EQ(reg(5, 16), 100);
    one(CMD_DALI_COMMAND, {5, 16, 0x01, 0x00});
    EXPECT_EQ(reg(5, 16), 255);
    // 0x16: a level to group 1 (gear 5 only), then scene 2 recalled on all.
    EXPECT_EQ(one(CMD_OUTPUT_CONTROL, {65, 2, 255, 0, 50, 0}), (std::vector<std::uint8_t>{'Y'}));
    EXPECT_EQ(gear(1).level, 50);
    EXPECT_EQ(gear(0).level, 99);
    one(CMD_OUTPUT_CONTROL, {80, 2, 1, 0, 2, 0});
    EXPECT_EQ(gear(1).level, 50) << "not in the scene: unchanged";
    one(CMD_OUTPUT_CONTROL, {4, 2, 255, 0, 7, 0});
    one(CMD_OUTPUT_CONTROL, {80, 2, 1, 0, 2, 0});
    EXPECT_EQ(gear(0).level, 99);
    // A controller resource of group 0 (resource 3) reaches the group's gear.
    one(CMD_OUTPUT_CONTROL, {255, 3, 255, 0, 0, 0});
    EXPECT_EQ(gear(0).level, 99) << "gear 4 left group 0";
    one(CMD_DALI_COMMAND, {4, 0, 0, 0x60});
    one(CMD_OUTPUT_CONTROL, {255, 3, 255, 0, 0, 0});
    EXPECT_EQ(gear(0).level, 0);
}

TEST(DevsimInstallation, ModbusMasterCodeList)
{
    Installation inst(TestScenario());
    auto one = [&](std::vector<std::uint8_t> data) {
        auto a = inst.Handle(0, Request(0x0001, CMD_MODBUS_MASTER_CODES, std::move(data)), false);
        return a.empty() ? std::vector<std::uint8_t>{} : a[0].data;
    };
    const std::vector<std::uint8_t> ok = {'Y'}, refused = {'N'};
    EXPECT_EQ(one({1, 0, 0x02, 0x01, 0x03}), ok);
    EXPECT_EQ(one({2, 1, 0x13, 0x0A, 0x0B, 0x0C}), ok);      // mode 1, three bytes
    EXPECT_EQ(one({3, 0, 0x03, 0x01, 0x02}), refused);        // count says three, two follow
    EXPECT_EQ(one({4, 0, 0x01}), refused);                    // count without its byte
    EXPECT_EQ(one(std::vector<std::uint8_t>(3 + 16, 1)), refused);  // 16 bytes do not fit the count
    ASSERT_NE(inst.FindController(0, 0, 1), nullptr);
    auto codes = [&] { return inst.FindController(0, 0, 1)->spec.device.modbusCodes; };
    ASSERT_EQ(codes().size(), 2u);
    EXPECT_EQ(codes()[1], (std::vector<std::uint8_t>{2, 1, 0x13, 0x0A, 0x0B, 0x0C}));
    EXPECT_EQ(one({0, 0, 0}), ok);
    EXPECT_TRUE(codes().empty());
}

TEST(DevsimNetwork, FaultsMatchTheLeadingDataBytes)
{
    Simulator sim(TestScenario());
    ASSERT_TRUE(sim.Start());
    Client client;
    FaultSpec f;
    f.command = CMD_WIFI_MAC_FILTER;
    f.mode = FaultMode::Silent;
    f.leadingData = {0x00};  // the clear frame only
    sim.AddFault(f);
    client.Send("127.0.0.2", sim.Port(), 0x007E, CMD_WIFI_MAC_FILTER, {0xFF, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(client.Receive(120).size(), 1u);
    client.Send("127.0.0.2", sim.Port(), 0x007E, CMD_WIFI_MAC_FILTER, {0x00, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(client.Receive(120).empty());
    client.Send("127.0.0.2", sim.Port(), 0x007E, CMD_WIFI_MAC_FILTER, {0x01, 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(client.Receive(120).size(), 1u);
}
