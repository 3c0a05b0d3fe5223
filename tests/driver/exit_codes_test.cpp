#include "driver/exit_codes.h"

#include <gtest/gtest.h>

namespace {

// On an 8-bit exit status no failure may turn into success; the negative
// codes of the table arrive as their low bytes.
TEST(ExitCodes, EveryResultReachesTheCallerAsAFailureOrAsItself) {
    const struct {
        std::int32_t result;
        int status;
    } cases[] = {
        {0, 0},     {12, 12},  {90, 90},   {91, 91}, {92, 92}, {95, 95}, {98, 98},
        {255, 255}, {-1, 255}, {-99, 157}, {256, 1}, {512, 1}, {-2, 1},  {18456, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(ExitStatusOf(c.result), c.status) << c.result;
}

}  // namespace
