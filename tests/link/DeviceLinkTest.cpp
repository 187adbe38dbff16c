// The request builder against the records the senders used to fill by hand, and the link in
// force: none set, a fake set and taken away again.
#include "link/DeviceLink.h"
#include "link/Purposes.h"
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "link/core/Frame.h"
#include "support/FakeLink.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

TEST(MakeRequest, FramesEqualTheHandFilledRecordsOfEverySender)
{
    // Each case is one sender's request; the hand-filled record below is built from the same
    // fields, so the two can be compared through the frames they produce.
    struct Case {
        const char* sender;
        std::uint8_t bus;
        std::uint32_t destination;
        std::uint8_t command;
        std::vector<std::uint8_t> data;
        int purpose;
        int timeoutMs;
        std::optional<int> requestKind;  // none: the command code
        int expectedKind;
    } cases[] = {
        {"broadcast", BUS_ALL, ADDRESS_ALL, CMD_STATUS_POLL, {0, 1}, PURPOSE_BROADCAST, 0, {}, CMD_STATUS_POLL},
        {"upgrade", 2, MakeDeviceAddress(2, 3), CMD_UPGRADE_START, {}, PURPOSE_FIRMWARE_UPGRADE, 1000, {},
         CMD_UPGRADE_START},
        {"test dialog", 1, MakeDeviceAddress(1, 126), 0x26, {0x59, 5}, PURPOSE_TEST_DIALOG, 300, {}, 0x26},
        {"gateway", 4, ADDRESS_GATEWAY_SETUP, CMD_GATEWAY_SETUP, {4, 1, 2, 3, 4, 5, 6}, PURPOSE_GATEWAY_VIEW, 300, {},
         CMD_GATEWAY_SETUP},
        // A kind of its own, zero included: the link delete walk answers as a link write.
        {"link delete", 1, MakeDeviceAddress(1, 2), CMD_DELETE_LINK, {0, 7}, PURPOSE_LINKS, 600, CMD_WRITE_LINK,
         CMD_WRITE_LINK},
        {"kind zero", 0, MakeDeviceAddress(0, 5), CMD_STATUS_POLL, {}, PURPOSE_NONE, 300, 0, 0},
    };
    for (const Case& c : cases) {
        CommandRecord byHand;
        byHand.bus = c.bus;
        byHand.destination = c.destination;
        // MakeRequest takes no source, so the built record must carry ADDRESS_PC just as the
        // hand-filled one does.
        byHand.source = ADDRESS_PC;
        byHand.command = c.command;
        byHand.length = static_cast<std::uint8_t>(c.data.size());
        // An empty payload is a null pointer, and the last check in the loop asks the same of the
        // built request.
        byHand.data = c.data.empty() ? nullptr : c.data.data();

        const SendRequest r =
            MakeRequest(c.bus, c.destination, c.command, c.data, c.purpose, c.timeoutMs, "line", c.requestKind);
        ASSERT_NE(r.command, nullptr) << c.sender;
        // The frames are compared rather than the records, because the data pointers differ while
        // the bytes sent must not.
        EXPECT_EQ(BuildFrame(*r.command), BuildFrame(byHand)) << c.sender;
        // With no kind given, the command code becomes the kind; an explicit 0 is kept and is not
        // read as absent.
        EXPECT_EQ(r.requestKind, c.expectedKind) << c.sender;
        EXPECT_EQ(r.purposeId, c.purpose) << c.sender;
        EXPECT_EQ(r.timeoutMs, c.timeoutMs) << c.sender;
        EXPECT_EQ(r.logText, "line") << c.sender;
        EXPECT_EQ(r.command->data == nullptr, c.data.empty()) << c.sender;
    }
}

TEST(MakeRequest, ACopyOwnsItsDataAfterTheSourceIsGone)
{
    SendRequest kept;
    {
        std::vector<std::uint8_t> data = {7, 8, 9};
        const SendRequest made = MakeRequest(0, MakeDeviceAddress(0, 1), CMD_SET_CLOCK, data, PURPOSE_NONE, 0);
        // The bytes are changed after the call, so the request must hold its own copy of them.
        data.assign(3, 0);
        kept = made;
    }
    // The vector and the first request are both gone by now; the copy must still read 7, 8, 9, so
    // it owns or shares its bytes.
    ASSERT_NE(kept.command, nullptr);
    ASSERT_EQ(kept.command->length, 3);
    EXPECT_EQ(std::vector<std::uint8_t>(kept.command->data, kept.command->data + 3),
              (std::vector<std::uint8_t>{7, 8, 9}));
}

TEST(DeviceLinkInForce, AFakeReplacesTheLinkForItsLifetime)
{
    DeviceLink* before = &Link();
    {
        // Making the fake puts it in force, and its destruction restores whatever link was in
        // force before.
        testlink::FakeLink fake;
        EXPECT_EQ(&Link(), &fake);
        Link().Send(MakeRequest(1, MakeDeviceAddress(1, 2), CMD_STATUS_POLL, {}, PURPOSE_DEVICE_LIST, 100));
        ASSERT_EQ(fake.Sent().size(), 1u);
        EXPECT_EQ(fake.Sent()[0].destination, MakeDeviceAddress(1, 2));
    }
    EXPECT_EQ(&Link(), before);

    // With none set, the link sends nothing and reaches no handler.
    SetDeviceLink(nullptr);
    EXPECT_NE(&Link(), before);
    // With no link set, Send is expected to return 1, and the other calls report a closed port, a
    // zero gateway result and no handler.
    EXPECT_EQ(Link().Send(MakeRequest(1, 0x017E, CMD_STATUS_POLL, {}, PURPOSE_DEVICE_LIST, 100)), 1);
    EXPECT_FALSE(Link().PortOpen());
    EXPECT_EQ(Link().SetGateway(0, 51168, "10.0.0.1"), 0);
    EXPECT_EQ(Link().RegisterPurpose(PURPOSE_DEVICE_LIST, [](ReplyRecord*) {}), nullptr);
    // Putting the earlier link back keeps later tests from running against the empty one.
    SetDeviceLink(before);
}

} // namespace
