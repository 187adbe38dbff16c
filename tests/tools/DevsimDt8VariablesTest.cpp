// The simulated gear's DT8 variables: register 0x84 selects one, 0x86 reads it, a two-register
// write from 0x84 sets selector and value; the scenario gives them per gear.
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "tools/devsim/Installation.h"

#include <gtest/gtest.h>

namespace {

using namespace devsim;

// Gear 4 holds two variables: selector 128 = 153, and 300 = 65, whose selector needs two bytes.
// Gear 5 has none, so every read from it gives 0.
const char* const kScenario = R"({
  "gateways": [
    {"address": "127.0.0.2", "bus": 0, "deviceType": "0xA0",
     "controllers": [
       {"address": 1, "deviceType": "0xA1",
        "gear": [{"shortAddress": 4, "deviceType": 8, "dt8Variables": {"128": 153, "300": 65}},
                 {"shortAddress": 5, "deviceType": 8}]}
     ]}
  ]
})";

// Sends one request from the PC to controller 0x0001 on bus 0. Returns the first answer's data, or
// an empty vector when nothing answers.
std::vector<std::uint8_t> One(Installation& inst, std::uint8_t command, std::vector<std::uint8_t> data)
{
    auto a = inst.Handle(0, {0x0001, ADDRESS_PC, command, std::move(data)}, false);
    return a.empty() ? std::vector<std::uint8_t>{} : a[0].data;
}

TEST(DevsimDt8Variables, SelectReadAndWritePerGear)
{
    std::string error;
    auto s = ParseScenario(kScenario, &error);
    ASSERT_TRUE(s) << error;
    Installation inst(*s);
    const std::vector<std::uint8_t> ok = {'Y'};
    struct Read {
        std::uint8_t gear;
        int selector;
        std::vector<std::uint8_t> reply;
    };
    // Each case selects a variable through 0x84, then reads register 0x86. After 'Y' and 2, the
    // reply carries the value as high then low byte. Selector 131 is not in the scenario and reads
    // 0.
    for (const Read& r : {Read{4, 128, {'Y', 2, 0, 153}}, Read{4, 300, {'Y', 2, 0, 65}}, Read{4, 131, {'Y', 2, 0, 0}},
                          Read{5, 128, {'Y', 2, 0, 0}}}) {
        SCOPED_TRACE(r.selector);
        // The selector is sent high byte first, e.g. 300 becomes 0x01, 0x2C.
        EXPECT_EQ(One(inst, CMD_DALI_COMMAND, {r.gear, 0x84, static_cast<std::uint8_t>(r.selector >> 8),
                                               static_cast<std::uint8_t>(r.selector & 0xFF)}),
                  ok);
        EXPECT_EQ(One(inst, CMD_READ_GEAR_REGISTERS, {r.gear, 0x86, 0, 1}), r.reply);
    }
    // Written with selector and value, read back; the other gear keeps its own.
    EXPECT_EQ(One(inst, CMD_WRITE_GEAR_REGISTERS, {4, 0x84, 0, 2, 4, 0, 130, 0x01, 0x72}), ok);
    // The write stored selector 130 with value 0x0172 (370). Re-selecting 130 and reading 0x86
    // returns those two bytes.
    EXPECT_EQ(One(inst, CMD_DALI_COMMAND, {4, 0x84, 0, 130}), ok);
    EXPECT_EQ(One(inst, CMD_READ_GEAR_REGISTERS, {4, 0x86, 0, 1}), (std::vector<std::uint8_t>{'Y', 2, 0x01, 0x72}));
    // Gear 5 reads 0 for the same selector, so the stored value belongs to gear 4 only.
    EXPECT_EQ(One(inst, CMD_DALI_COMMAND, {5, 0x84, 0, 130}), ok);
    EXPECT_EQ(One(inst, CMD_READ_GEAR_REGISTERS, {5, 0x86, 0, 1}), (std::vector<std::uint8_t>{'Y', 2, 0, 0}));
}

// A dt8Variables key above 65535 cannot be a 16-bit selector, so ParseScenario rejects the whole
// scenario.
TEST(DevsimDt8Variables, ASelectorAbove65535IsNoScenario)
{
    std::string error;
    EXPECT_FALSE(ParseScenario(R"({"gateways": [{"address": "127.0.0.2", "controllers": [{"address": 1,
        "gear": [{"shortAddress": 4, "dt8Variables": {"65536": 1}}]}]}]})",
                               &error));
    // The error text must mention DT8 so the failing field can be found.
    EXPECT_NE(error.find("DT8"), std::string::npos) << error;
}

} // namespace
