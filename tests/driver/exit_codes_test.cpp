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

// The archiver's end as the installer's result: its own exit code, -99 at
// the time limit (as Windows ends it), -1 when it did not run or was lost.
TEST(ExitCodes, ArchiverEndsBecomeTheirResults) {
    const struct {
        CommandOutcome outcome;
        std::int32_t result;
    } cases[] = {
        {{CommandEnd::Exited, 0}, 0},      {{CommandEnd::Exited, 12}, 12},
        {{CommandEnd::Exited, 143}, 143},  {{CommandEnd::Exited, -99}, -99},
        {{CommandEnd::TimedOut, 0}, -99},  {{CommandEnd::NotStarted, 0}, -1},
        {{CommandEnd::NotAwaited, 0}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ArchiverResult(c.outcome), c.result) << c.result;
}

// A catalogue refusal is its native error number, and -1 where that number
// is 0 or missing, so that no refusal reads as success. A connect is 0 or
// -1, whatever the driver's number.
TEST(ExitCodes, CatalogueOutcomesBecomeTheirResults) {
    const DiagRecord noRecord;
    const DiagRecord zeroNative{"HY000", "no number", 0};
    const DiagRecord native{"22001", "too long", 1406};
    const struct {
        CatalogueOutcome outcome;
        std::int32_t registration;
        std::int32_t connect;
    } cases[] = {
        {{CatalogueCall::Succeeded, noRecord}, 0, 0},
        {{CatalogueCall::Refused, native}, 1406, -1},
        {{CatalogueCall::Refused, zeroNative}, -1, -1},
        {{CatalogueCall::Refused, noRecord}, -1, -1},
        {{CatalogueCall::NotMade, noRecord}, -1, -1},
        {{CatalogueCall::NotMade, native}, -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RegistrationResult(c.outcome), c.registration) << c.outcome.Refusal.SqlState;
        EXPECT_EQ(ConnectResult(c.outcome), c.connect) << c.outcome.Refusal.SqlState;
    }
}

}  // namespace
