#include "platform/exit_status.h"

#include <gtest/gtest.h>

namespace {

TEST(ExitStatus, EightBitStatusNeverTurnsAFailureIntoSuccess) {
    const struct {
        std::int32_t result;
        bool lowByteNamesIt;
        int status;
    } cases[] = {
        {0, false, 0},  {12, false, 12}, {255, false, 255}, {-1, true, 255}, {-99, true, 157},
        {-1, false, 1}, {256, false, 1}, {512, false, 1},   {-2, false, 1},  {18456, false, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExitStatusFor(c.result, c.lowByteNamesIt), c.status) << c.result;
}

}  // namespace
