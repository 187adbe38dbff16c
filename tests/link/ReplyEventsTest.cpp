// The reply events of the windows that talk to devices.
#include "link/ReplyEvents.h"

#include <gtest/gtest.h>

TEST(ReplyEvents, TwentyTwoDistinctEventsStartUnsignalled)
{
    auto* all = AllReplyEvents();
    for (int i = 0; i < REPLY_EVENT_COUNT; ++i) {
        EXPECT_FALSE(all[i]->Wait(0)) << i;
        for (int j = i + 1; j < REPLY_EVENT_COUNT; ++j)
            EXPECT_NE(all[i], all[j]);
    }
}
