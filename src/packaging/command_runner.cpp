#include "packaging/command_runner.h"

#include "platform/process.h"

namespace {

// Shells report a signal death as 128 + the signal number: a non-zero code
// that names the signal.
constexpr std::int32_t kSignalResultBase = 128;

CommandOutcome RunWithOptions(std::string_view commandLine, std::uint32_t timeLimitMs,
                              const ProcessOptions& options) {
    const ProcessResult process = RunProcess(commandLine, timeLimitMs, options);
    switch (process.Outcome) {
        case ProcessOutcome::Exited:
            return {CommandEnd::Exited, process.Value};
        case ProcessOutcome::Signalled:
            return {CommandEnd::Exited, kSignalResultBase + process.Value};
        case ProcessOutcome::TimedOut:
            return {CommandEnd::TimedOut, 0};
        case ProcessOutcome::StartFailed:
            return {CommandEnd::NotStarted, 0};
        case ProcessOutcome::WaitFailed:
            break;
    }
    return {CommandEnd::NotAwaited, 0};
}

}  // namespace

CommandOutcome RunCommandWithLimit(std::string_view commandLine, std::uint32_t timeLimitMs) {
    return RunWithOptions(commandLine, timeLimitMs, ProcessOptions{});
}

CommandOutcome RunCommand(std::string_view commandLine) {
    return RunCommandWithLimit(commandLine, kCommandTimeLimitMs);
}

CommandOutcome RunStoppableCommand(std::string_view commandLine, std::uint32_t timeLimitMs) {
    ProcessOptions options;
    options.PassOnStopSignals = true;
    options.OwnProcessGroup = true;
    return RunWithOptions(commandLine, timeLimitMs, options);
}
