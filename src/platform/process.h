#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Starting one external program and waiting for it under a time limit. The
// installer's programs come as a Windows command line, the one a Windows
// caller would hand to the platform unchanged; each platform turns it into a
// running process its own way (process_posix.cpp, process_win32.cpp). The
// exporter's come as an argument vector (POSIX only).

// What became of the program.
enum class ProcessOutcome {
    Exited,       // it ended by itself; ProcessResult::Value is its exit code
    TimedOut,     // the limit passed first; it was stopped (and, where possible, reaped)
    StartFailed,  // it could not be started: missing, not executable, empty line
    WaitFailed,   // it was started, but its end could not be awaited
    Signalled,    // a signal ended it; ProcessResult::Value is the signal number
};

// The exit code a program stopped at its time limit gets where the platform
// gives it one (Windows); on POSIX a killed program has none of its own.
inline constexpr std::int32_t kStoppedProgramExitCode = -99;

struct ProcessResult {
    ProcessOutcome Outcome = ProcessOutcome::StartFailed;
    std::int32_t Value = 0;
    // POSIX: the largest resident size the program itself reached, in KiB
    // (not counting what it started); 0 where it is not known.
    std::uint64_t PeakResidentKiB = 0;
};

// Where the program's standard streams lead.
enum class ProcessStreams {
    Console,    // the caller's console, as the archiver of an installation has it
    Discarded,  // nowhere: input reads as empty, output and errors are dropped
};

struct ProcessOptions {
    ProcessStreams Streams = ProcessStreams::Console;
    // POSIX: a SIGINT, SIGTERM or SIGHUP that reaches this process while the
    // program runs does not end this process; it is passed on to the program
    // (a hang-up as SIGTERM, the signal on which an archiver removes its
    // temporary file), the call waits for the program's end as ever, and
    // the signal is noted (platform/stop_signal.h: NotedStopSignal). A
    // signal this process ignores stays ignored.
    // Calls that run at once on several threads (eight at most; a ninth
    // does not start) each pass every stop signal on to their program.
    // Windows has no such signals: a console's Ctrl+C reaches every process
    // on it by itself.
    bool PassOnStopSignals = false;
    // POSIX: the program starts as the leader of a process group of its own,
    // and the call answers for the whole group: a stop signal passed on goes
    // to the group, the time limit kills the group, and once the leader has
    // ended whatever of its group still runs is killed too. The call returns
    // when every member has gone, also those the leader left behind (for the
    // call's length this process adopts them; see RunProcess). A killed
    // caller takes the whole group along: the parent-death signal reaches
    // every member, and what still runs 5 seconds later is killed. A group of
    // its own is not the terminal's: a Ctrl+C there reaches only this
    // process, and a program that reads the terminal is stopped.
    // Windows: what the program starts is in its job, which ends with the
    // call in any case.
    bool OwnProcessGroup = false;
    // POSIX: "NAME=value" entries the program's environment gets in place of
    // the caller's entries of the same name, or beside them.
    std::vector<std::string> Environment;
    // POSIX: the program's address space may grow to this many bytes
    // (RLIMIT_AS, inherited by what it starts); beyond it an allocation
    // fails. 0 for no limit.
    std::uint64_t AddressSpaceLimitBytes = 0;
    // POSIX: a killed caller takes the program along by SIGKILL instead of
    // SIGTERM, for a program that may block or ignore SIGTERM and would
    // then outlive the caller.
    bool KillOnCallerDeath = false;
};

// The options of a helper program that a tool starts on the operator's
// data (LibreOffice, ffprobe, ffmpeg, the rendering child): its output is
// not the operator's, it runs in a process group of its own that a stop
// signal reaches and a killed caller takes along.
ProcessOptions HelperProgramOptions();

// Runs the command line as a new process with the caller's environment,
// current directory and (unless discarded) console; what the caller has
// buffered for that console it flushes first. Writes nothing itself. Blocks
// until the program ends or timeLimitMs milliseconds have passed. No handle,
// descriptor or child of the call outlives it (but for the pipe in which a
// call that passes stop signals on hears of them, which this process keeps,
// closed on exec, for the next such call), and the program does not outlive
// this process: a killed caller takes it along (POSIX: SIGTERM as the
// parent-death signal; Windows: a job object that kills on close).
// Process-wide settings that the call changes (signal dispositions) are back
// as they were when it returns.
//
// On POSIX the line becomes an argument vector as posix_arguments.h
// describes; on Windows it goes to the platform unchanged, and the program
// expands its own patterns.
//
// With OwnProcessGroup, this process is a child subreaper while such a call
// runs (PR_SET_CHILD_SUBREAPER, set by the first of such calls at once and
// given back by the last): a member of the group whose parent has gone can
// be awaited only by the process that adopts it, and without this that
// would be init, which may reap it late or, in a container, never.
ProcessResult RunProcess(std::string_view windowsCommandLine, std::uint32_t timeLimitMs,
                         const ProcessOptions& options);
inline ProcessResult RunProcess(std::string_view windowsCommandLine, std::uint32_t timeLimitMs,
                                ProcessStreams streams = ProcessStreams::Console) {
    ProcessOptions options;
    options.Streams = streams;
    return RunProcess(windowsCommandLine, timeLimitMs, options);
}

// POSIX only: RunProcess for a program given as its argument vector, which
// it receives exactly as it is: nothing is split, no pattern expanded, no
// shell involved. The first argument is the program's path, executed as it
// stands (never searched on PATH, no ".exe" dropped). StartFailed for an
// empty vector or program path.
ProcessResult RunProgram(const std::vector<std::string>& arguments, std::uint32_t timeLimitMs,
                         const ProcessOptions& options);

// The file that RunProcess starts for a program named by a Windows path with
// a folder, as a command line's first argument names it.
struct ProgramFile {
    // Native form; empty when nothing is there. On POSIX the path itself, or
    // the path without its ".exe" when only that exists; on Windows the path.
    std::string Path;
    // A file (links followed) that this process may start: on POSIX a
    // regular file with an execute permission that applies to this process,
    // on Windows any file.
    bool Startable = false;
};
ProgramFile FindProgramFile(std::string_view windowsProgramPath);

// The identifier of this process, as the platform numbers processes.
std::uint32_t CurrentProcessId();
