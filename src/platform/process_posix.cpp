#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/posix_arguments.h"
#include "platform/process.h"

extern char** environ;

namespace {

class SpawnFileActions {
  public:
    SpawnFileActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
    ~SpawnFileActions() {
        if (ok_) posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;
    bool Ok() const { return ok_; }
    posix_spawn_file_actions_t* Get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
    bool ok_ = false;
};

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

int WaitForEnd(pid_t child, int* status) {
    int result;
    do {
        result = waitpid(child, status, 0);
    } while (result < 0 && errno == EINTR);
    return result;
}

// No child may outlive the call: a program we cannot await is stopped and
// reaped all the same.
void StopAndReap(pid_t child) {
    kill(child, SIGKILL);
    int status = 0;
    WaitForEnd(child, &status);
}

using Clock = std::chrono::steady_clock;

long long MillisecondsUntil(Clock::time_point deadline) {
    return std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

// SIGCHLD held back for the calling thread while it lives, so that the end
// of the program stays pending until the wait takes it.
class BlockedChildSignal {
  public:
    BlockedChildSignal() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGCHLD);
        ok_ = pthread_sigmask(SIG_BLOCK, &set_, &previous_) == 0;
    }
    ~BlockedChildSignal() {
        if (ok_) pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    BlockedChildSignal(const BlockedChildSignal&) = delete;
    BlockedChildSignal& operator=(const BlockedChildSignal&) = delete;
    bool Ok() const { return ok_; }
    const sigset_t& Set() const { return set_; }

  private:
    sigset_t set_, previous_;
    bool ok_ = false;
};

// 1 when the program has ended (it stays to be reaped), 0 while it runs, -1
// when it cannot be asked.
int HasEnded(pid_t child) {
    siginfo_t info{};
    int result;
    do {
        result = waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (result < 0 && errno == EINTR);
    if (result < 0) return -1;
    return info.si_pid == child ? 1 : 0;
}

// The wait where the kernel offers no process descriptors: pidfd_open came
// with Linux 5.3, and older kernels, some sandboxes and valgrind refuse it. It
// blocks on SIGCHLD instead, again without polling; an end that came before
// the signal was held back is seen by the first look.
bool AwaitEndBySignal(pid_t child, Clock::time_point deadline, bool* waitFailed) {
    BlockedChildSignal blocked;
    if (!blocked.Ok()) {
        *waitFailed = true;
        return false;
    }
    while (true) {
        const int ended = HasEnded(child);
        if (ended != 0) {
            *waitFailed = ended < 0;
            return ended > 0;
        }
        const long long remaining = MillisecondsUntil(deadline);
        if (remaining <= 0) return false;
        const timespec timeout{static_cast<time_t>(remaining / 1000),
                               static_cast<long>(remaining % 1000) * 1000000L};
        // Whatever ends the wait - the signal, the limit or another signal -
        // the next look decides.
        sigtimedwait(&blocked.Set(), nullptr, &timeout);
    }
}

// Waits on a descriptor for the process, so the wait blocks until the end or
// the limit without polling. True when the program ended, false at the limit;
// waitFailed is set when the wait itself failed.
bool AwaitEnd(pid_t child, std::uint32_t timeLimitMs, bool* waitFailed) {
    *waitFailed = false;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs);
    Descriptor process(static_cast<int>(syscall(SYS_pidfd_open, child, 0)));
    if (process.Get() < 0) {
        if (errno == ENOSYS || errno == EPERM) return AwaitEndBySignal(child, deadline, waitFailed);
        *waitFailed = true;
        return false;
    }
    while (true) {
        const long long remaining = MillisecondsUntil(deadline);
        if (remaining <= 0) return false;
        pollfd waitOn{process.Get(), POLLIN, 0};
        int ready = poll(&waitOn, 1, static_cast<int>(std::min<long long>(remaining, INT_MAX)));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) {
            *waitFailed = true;
            return false;
        }
    }
}

}  // namespace

ProcessResult RunProcess(std::string_view windowsCommandLine, std::uint32_t timeLimitMs,
                         ProcessStreams streams) {
    std::fflush(stdout);
    // A parent that ignores SIGCHLD hands that on through exec, and the
    // kernel would then reap the program itself: its end could not be
    // awaited, and a finished archive would count as a failed run.
    struct sigaction childDefault {};
    childDefault.sa_handler = SIG_DFL;
    sigemptyset(&childDefault.sa_mask);
    sigaction(SIGCHLD, &childDefault, nullptr);

    std::vector<std::string> arguments = PosixArguments(windowsCommandLine);
    if (arguments.empty()) return {ProcessOutcome::StartFailed, 0};
    std::string program = ResolveProgram(arguments[0]);
    if (program.empty()) return {ProcessOutcome::StartFailed, 0};
    arguments[0] = program;

    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    // Like a Windows start without handle inheritance: the program gets the
    // console's three streams and none of the caller's other descriptors.
    SpawnFileActions actions;
    if (!actions.Ok() || posix_spawn_file_actions_addclosefrom_np(actions.Get(), 3) != 0) {
        return {ProcessOutcome::StartFailed, 0};
    }
    if (streams == ProcessStreams::Discarded) {
        for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            const int mode = stream == STDIN_FILENO ? O_RDONLY : O_WRONLY;
            if (posix_spawn_file_actions_addopen(actions.Get(), stream, "/dev/null", mode, 0) != 0)
                return {ProcessOutcome::StartFailed, 0};
        }
    }
    pid_t child = 0;
    // posix_spawn reports a failed exec (missing, not executable) itself.
    if (posix_spawn(&child, program.c_str(), actions.Get(), nullptr, argv.data(), environ) != 0) {
        return {ProcessOutcome::StartFailed, 0};
    }

    bool waitFailed = false;
    if (!AwaitEnd(child, timeLimitMs, &waitFailed)) {
        StopAndReap(child);
        return {waitFailed ? ProcessOutcome::WaitFailed : ProcessOutcome::TimedOut, 0};
    }
    int status = 0;
    if (WaitForEnd(child, &status) < 0) return {ProcessOutcome::WaitFailed, 0};
    if (WIFSIGNALED(status)) return {ProcessOutcome::Signalled, WTERMSIG(status)};
    return {ProcessOutcome::Exited, WEXITSTATUS(status)};
}

ProgramFile FindProgramFile(std::string_view windowsProgramPath) {
    ProgramFile file;
    const std::string path = ResolveProgram(NativePath(windowsProgramPath));
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0) return file;
    file.path = path;
    file.startable = IsExecutableFile(path);
    return file;
}

std::uint32_t CurrentProcessId() {
    return static_cast<std::uint32_t>(getpid());
}
