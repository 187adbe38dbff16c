// The simulated installation's output control (0x16) and input parameters (0x39, 0x3B): what
// the devices do with them and what they answer.
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "link/core/Records.h"
#include "tools/devsim/Installation.h"

#include <gtest/gtest.h>

namespace {

using namespace devsim;

const char* const kScenario = R"({
  "gateways": [
    {"address": "127.0.0.2", "bus": 0, "deviceType": "0xA0",
     "resources": [{"number": 0, "value": 0}],
     "controllers": [
       {"address": 1, "deviceType": "0xA1", "resources": [{"number": 3, "value": 9}],
        "gear": [{"shortAddress": 4, "deviceType": 6, "groups": "0x0008", "level": 0,
                  "scenes": [10, 20, 255, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]},
                 {"shortAddress": 5, "deviceType": 6, "level": 7}]},
       {"address": 3, "deviceType": "0xA3", "inputParameterDefault": [1, 0, 10, 0, 25, 0, 0]}
     ]}
  ]
})";

Installation Make()
{
    std::string error;
    auto s = ParseScenario(kScenario, &error);
    EXPECT_TRUE(s) << error;
    return Installation(*s);
}

std::vector<std::uint8_t> One(Installation& inst, std::uint16_t destination, std::uint8_t command,
                              std::vector<std::uint8_t> data)
{
    auto a = inst.Handle(0, {destination, ADDRESS_PC, command, std::move(data)}, false);
    return a.empty() ? std::vector<std::uint8_t>{} : a[0].data;
}

TEST(DevsimOutputControl, LevelsScenesAndOwnResources)
{
    Installation inst = Make();
    ControllerState* c = inst.FindController(0, 0, 1);
    ASSERT_TRUE(c);
    const std::vector<std::uint8_t> ok = {'Y'};
    // A gear's level, then a scene of it; a scene it is not in leaves the level.
    EXPECT_EQ(One(inst, 0x0001, CMD_OUTPUT_CONTROL, {4, 0, 255, 0, 254, 0}), ok);
    EXPECT_EQ(c->gear[0].level, 254);
    EXPECT_EQ(One(inst, 0x0001, CMD_OUTPUT_CONTROL, {4, 0, 1, 0, 3, 0}), ok);
    EXPECT_EQ(c->gear[0].level, 40);
    EXPECT_EQ(One(inst, 0x0001, CMD_OUTPUT_CONTROL, {4, 0, 1, 0, 2, 0}), ok);
    EXPECT_EQ(c->gear[0].level, 40);
    EXPECT_EQ(c->gear[1].level, 7);
    // A group (64 + 3) reaches its members only.
    EXPECT_EQ(One(inst, 0x0001, CMD_OUTPUT_CONTROL, {67, 0, 255, 0, 1, 0}), ok);
    EXPECT_EQ(c->gear[0].level, 1);
    EXPECT_EQ(c->gear[1].level, 7);
    // The controller's own resource (address 255), and the bus controller's.
    EXPECT_EQ(One(inst, 0x0001, CMD_OUTPUT_CONTROL, {255, 3, 255, 0, 0, 0}), ok);
    EXPECT_EQ(c->spec.device.resources[0].value, 0);
    EXPECT_EQ(One(inst, 0x007E, CMD_OUTPUT_CONTROL, {255, 0, 255, 0, 254, 0}), ok);
    EXPECT_EQ(inst.Gateways()[0].spec.device.resources[0].value, 254);
    // Too short: refused.
    EXPECT_EQ(One(inst, 0x0001, CMD_OUTPUT_CONTROL, {4, 0, 255}), std::vector<std::uint8_t>{'N'});
}

TEST(DevsimInputParameters, StoresAndReadsRecordsPerInput)
{
    Installation inst = Make();
    // Never stored: the scenario's default after the address and resource asked.
    EXPECT_EQ(One(inst, 0x0003, CMD_READ_INPUT_PARAMETERS, {255, 1}),
              (std::vector<std::uint8_t>{'Y', 255, 1, 1, 0, 10, 0, 25, 0, 0}));
    const std::vector<std::uint8_t> record = {255, 1, 0xC1, 0, 9, 0x11, 0x70, 3, 2};
    EXPECT_EQ(One(inst, 0x0003, CMD_INPUT_PARAMETERS, record), std::vector<std::uint8_t>{'Y'});
    std::vector<std::uint8_t> back = {'Y'};
    back.insert(back.end(), record.begin(), record.end());
    EXPECT_EQ(One(inst, 0x0003, CMD_READ_INPUT_PARAMETERS, {255, 1}), back);
    // Another input of the same controller, and the same input of another controller, are apart.
    EXPECT_EQ(One(inst, 0x0003, CMD_READ_INPUT_PARAMETERS, {255, 0})[3], 1);
    EXPECT_EQ(One(inst, 0x0001, CMD_READ_INPUT_PARAMETERS, {255, 1})[3], 1);
    // A record of the wrong length: refused, nothing stored.
    EXPECT_EQ(One(inst, 0x0003, CMD_INPUT_PARAMETERS, {255, 0, 0x80}), std::vector<std::uint8_t>{'N'});
    EXPECT_EQ(One(inst, 0x0003, CMD_READ_INPUT_PARAMETERS, {255, 0})[3], 1);
}

TEST(DevsimInputParameters, DefaultNeedsSevenBytes)
{
    std::string error;
    EXPECT_FALSE(ParseScenario(R"({"gateways": [{"address": "127.0.0.2", "inputParameterDefault": [1, 2]}]})", &error));
}

} // namespace

namespace {

TEST(DevsimDt8Colour, AWrittenColourCountsFromItsActivate)
{
    Installation inst = Make();
    ControllerState* c = inst.FindController(0, 0, 1);
    ASSERT_TRUE(c);
    const std::vector<std::uint8_t> ok = {'Y'};
    // Type and mirek without ACTIVATE: the gear keeps its colour.
    EXPECT_EQ(One(inst, 0x0001, CMD_WRITE_GEAR_REGISTERS, {4, 114, 0, 2, 4, 0, 0x20, 0, 250}), ok);
    EXPECT_EQ(c->gear[0].Register(114), 0);
    EXPECT_EQ(c->gear[0].Register(116), 0);
    // The RGBWAF block ending in ACTIVATE: the written type and values are the gear's now.
    EXPECT_EQ(One(inst, 0x0001, CMD_WRITE_GEAR_REGISTERS,
                  {4, 112, 0, 9, 18, 0, 0x40, 0, 0x80, 0, 254, 0, 0, 0, 0, 0, 7, 0, 255, 0, 255, 0, 0xE2}),
              ok);
    EXPECT_EQ(c->gear[0].Register(114), 0x80);
    EXPECT_EQ(c->gear[0].Register(112), 0x40);
    EXPECT_EQ(c->gear[0].Register(116), 254);
    EXPECT_EQ(c->gear[0].Register(122), 7);
    EXPECT_EQ(c->gear[1].Register(114), 0) << "another gear is untouched";
}

}  // namespace
