// The one note of a stop signal, and how it lives beside the
// runner's relay. Each case in a process of its own: the note is for the
// life of the process, and a signal that is not caught ends it.
#include "platform/stop_signal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "platform/process.h"

namespace {

class StopSignal : public ::testing::TestWithParam<int> {};

// Caught and noted, the first one counts; once the watch is gone the
// signal ends the process again.
TEST_P(StopSignal, IsNotedWhileWatchedAndEndsTheProcessAfter) {
    const int stop = GetParam();
    EXPECT_EXIT(
        {
            {
                const StopSignalWatch watch;
                raise(stop);
                raise(stop == SIGINT ? SIGTERM : SIGINT);
                if (NotedStopSignal() != stop) _exit(1);
                std::fputs("noted\n", stderr);
            }
            raise(stop);
            _exit(2);
        },
        ::testing::KilledBySignal(stop), "^noted\n$");
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(StopSignalName(info.param)).substr(3);
                         });

// A run under nohup keeps its hang-ups ignored.
TEST(StopSignalWatch, AnIgnoredSignalStaysIgnored) {
    EXPECT_EXIT(
        {
            signal(SIGHUP, SIG_IGN);
            const StopSignalWatch watch;
            raise(SIGHUP);
            _exit(NotedStopSignal() == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The runner relays the signals to its program while it runs, and gives the
// watch's handler back after: a stop then is noted, not fatal.
TEST(StopSignalWatch, TheRunnerGivesTheHandlerBack) {
    EXPECT_EXIT(
        {
            const StopSignalWatch watch;
            ProcessOptions options;
            options.Streams = ProcessStreams::Discarded;
            options.PassOnStopSignals = true;
            options.OwnProcessGroup = true;
            const ProcessResult result = RunProgram({"/bin/true"}, 10000, options);
            if (result.Outcome != ProcessOutcome::Exited) _exit(1);
            raise(SIGTERM);
            _exit(NotedStopSignal() == SIGTERM ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
