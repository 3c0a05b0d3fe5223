#pragma once

#include <cstdint>
#include <string_view>

#include "platform/process.h"

// How long the archiver may run before it is stopped: five minutes.
inline constexpr std::uint32_t kCommandTimeLimitMs = 300000;

// How a command ended.
enum class CommandEnd {
    Exited,      // by itself, or a signal ended it
    TimedOut,    // stopped at the time limit
    NotStarted,  // missing, not executable, or no process could be made
    NotAwaited,  // started, but its end could not be awaited
};

// What became of a command. The runner only reports: what the console shows
// of it is its caller's business.
struct CommandOutcome {
    CommandEnd End = CommandEnd::NotStarted;
    // Only when it exited: its exit code, or 128 + n when signal n ended it,
    // as shells report it.
    std::int32_t ExitCode = 0;
};

// Runs one Windows command line (program first, then its arguments) in the
// current directory and waits for it for at most kCommandTimeLimitMs. Writes
// nothing itself; the program shares the caller's console, so a caller
// flushes what it printed before.
CommandOutcome RunCommand(std::string_view commandLine);

// RunCommand with another time limit, so that tests reach the time-out
// without waiting five minutes.
CommandOutcome RunCommandWithLimit(std::string_view commandLine, std::uint32_t timeLimitMs);

// RunCommand for a command that a stop of this process must not leave
// running: a stop signal is passed on to the program and awaited instead of
// ending this process at once (RunProcess, ProcessOptions). The program runs
// in a process group of its own, so that an archiver that is a wrapper
// around other programs is stopped, and awaited, with all of them. None of
// them inherits a lock of this process: a lock is free once this process
// has ended, whatever it left running.
CommandOutcome RunStoppableCommand(std::string_view commandLine,
                                   std::uint32_t timeLimitMs = kCommandTimeLimitMs);
