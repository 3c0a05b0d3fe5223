#pragma once

#include <cstdint>
#include <string_view>

#include "platform/process.h"

// How long the archiver may run before it is stopped: five minutes.
inline constexpr std::uint32_t kCommandTimeLimitMs = 300000;

// Result of a program stopped at the time limit: the exit code the platform
// gives a program it stops.
inline constexpr std::int32_t kCommandTimedOut = kStoppedProgramExitCode;
// Result of a program that could not be started or awaited.
inline constexpr std::int32_t kCommandFailed = -1;

// Runs one Windows command line (program first, then its arguments) in the
// current directory and returns the program's exit code, 128 + n when signal
// n ended it, kCommandTimedOut after kCommandTimeLimitMs, or kCommandFailed.
// Prints its console lines in every run: "Programm beendet \n" always, after
// a start or time-out message where one applies.
std::int32_t RunCommand(std::string_view commandLine);

// RunCommand with another time limit, so that tests reach the time-out
// without waiting five minutes.
std::int32_t RunCommandWithLimit(std::string_view commandLine, std::uint32_t timeLimitMs);

// What became of a command that the caller's operator may stop.
struct CommandOutcome {
    std::int32_t result = kCommandFailed;  // as RunCommand gives it
    // SIGINT, SIGTERM or SIGHUP that reached this process while the command
    // ran and was passed on to it (POSIX); 0 when none came.
    int stopSignal = 0;
};

// RunCommand for a command that a stop of this process must not leave
// running: a stop signal is passed on to the program and awaited instead of
// ending this process at once, and the program holds the lock, when one is
// given, until it has ended (RunProcess, ProcessOptions).
CommandOutcome RunStoppableCommand(std::string_view commandLine, const FolderLock* sharedLock,
                                   std::uint32_t timeLimitMs = kCommandTimeLimitMs);
