#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/posix_arguments.h"
#include "platform/process.h"
#include "platform/stop_signal.h"

extern char** environ;

namespace {

class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    void Close() { Reset(-1); }
    void Reset(int fd) {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }

  private:
    int fd_;
};

// A pipe whose two ends are closed on exec.
bool OpenPipe(Descriptor& readEnd, Descriptor& writeEnd, int extraFlags) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | extraFlags) != 0) return false;
    readEnd.Reset(ends[0]);
    writeEnd.Reset(ends[1]);
    return true;
}

int WaitForEnd(pid_t child, int* status, rusage* usage = nullptr) {
    int result;
    do {
        result = wait4(child, status, 0, usage);
    } while (result < 0 && errno == EINTR);
    return result;
}

// Reaps every child of this process in the group until none is left. Its
// members are killed: each ends soon, and one whose parent ends is adopted
// (AdoptedOrphans) before that parent can be reaped, so when none is left
// to await, none of the group runs.
void ReapGroup(pid_t group) {
    while (waitpid(-group, nullptr, 0) >= 0 || errno == EINTR) {
    }
}

// While one lives, this process is a child subreaper: a program's group
// member whose parent ends is adopted by us instead of by init, so that the
// call can await it. Process-wide, so shared by the calls that run at once:
// the first sets it, the last gives back what was there before.
class AdoptedOrphans {
  public:
    AdoptedOrphans() {
        const std::lock_guard<std::mutex> hold(mutex_);
        if (users_++ > 0) return;
        int already = 0;
        prctl(PR_GET_CHILD_SUBREAPER, &already);
        turnedOn_ = already == 0 && prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
    }
    ~AdoptedOrphans() {
        const std::lock_guard<std::mutex> hold(mutex_);
        if (--users_ > 0 || !turnedOn_) return;
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        turnedOn_ = false;
    }
    AdoptedOrphans(const AdoptedOrphans&) = delete;
    AdoptedOrphans& operator=(const AdoptedOrphans&) = delete;

  private:
    static inline std::mutex mutex_;
    static inline int users_ = 0;
    static inline bool turnedOn_ = false;
};

using Clock = std::chrono::steady_clock;

long long MillisecondsUntil(Clock::time_point deadline) {
    return std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

// The signals by which an operator or the system asks a run to stop.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Where the handler notes a stop signal: one pipe for each call that passes
// stop signals on, so that calls on several threads each hear of every one.
// A pipe is made once and kept for the life of the process, so the handler
// never writes to a descriptor that has been closed and numbered anew; a
// call that takes a slot first empties what an earlier one left in it. A
// handler can reach nothing but these.
struct RelaySlot {
    std::atomic<int> writeEnd{-1};
    std::atomic<bool> inUse{false};
    int readEnd = -1;
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "a signal handler may touch lock-free atomics only");
constexpr std::size_t kRelaySlots = 8;
RelaySlot relaySlots[kRelaySlots];

extern "C" void RelayFromHandler(int signal) {
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    for (RelaySlot& slot : relaySlots) {
        // A full pipe already holds a stop signal to pass on.
        if (slot.inUse && write(slot.writeEnd, &number, 1) < 0) {
        }
    }
    errno = savedErrno;
}

// While it lives, the stop signals no longer end this process: each is noted
// in a pipe that the wait watches beside the program. A signal ignored when
// the first relay starts stays ignored, as a started program would inherit
// it. Relays that live at once share the handler; the dispositions before
// the first are back when the last goes. At most kRelaySlots live at once.
class StopSignalRelay {
  public:
    StopSignalRelay() {
        const std::lock_guard<std::mutex> hold(mutex_);
        for (RelaySlot& candidate : relaySlots) {
            if (candidate.inUse) continue;
            if (candidate.writeEnd < 0) {
                int ends[2];
                if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
                candidate.readEnd = ends[0];
                candidate.writeEnd = ends[1];
            }
            slot_ = &candidate;
            break;
        }
        if (slot_ == nullptr) return;
        TakeNoted();
        slot_->inUse = true;
        if (users_++ == 0) InstallHandler();
    }
    ~StopSignalRelay() {
        if (slot_ == nullptr) return;
        const std::lock_guard<std::mutex> hold(mutex_);
        // The handler goes before the slot does: a signal in between has
        // its ordinary effect rather than none.
        if (--users_ == 0) {
            for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
                if (relayed_[i]) sigaction(kStopSignals[i], &previous_[i], nullptr);
        }
        slot_->inUse = false;
    }
    StopSignalRelay(const StopSignalRelay&) = delete;
    StopSignalRelay& operator=(const StopSignalRelay&) = delete;

    bool Ok() const { return slot_ != nullptr; }
    int ReadEnd() const { return slot_->readEnd; }

    // The stop signals noted so far, oldest first.
    std::vector<int> TakeNoted() {
        std::vector<int> noted;
        unsigned char numbers[16];
        ssize_t count;
        while ((count = read(slot_->readEnd, numbers, sizeof numbers)) > 0 ||
               (count < 0 && errno == EINTR))
            for (ssize_t i = 0; i < count; ++i) noted.push_back(numbers[i]);
        return noted;
    }

    // In a started program before its exec: our handler does not survive
    // the exec anyway, but a signal between the start and the exec must
    // already have its ordinary effect. Only plain system calls here.
    void RestoreInProgram() const {
        struct sigaction ordinary {};
        ordinary.sa_handler = SIG_DFL;
        sigemptyset(&ordinary.sa_mask);
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
            if (relayed_[i]) sigaction(kStopSignals[i], &ordinary, nullptr);
    }

  private:
    static void InstallHandler() {
        struct sigaction note {};
        note.sa_handler = RelayFromHandler;
        sigemptyset(&note.sa_mask);
        for (int signal : kStopSignals) sigaddset(&note.sa_mask, signal);
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
            relayed_[i] = false;
            if (sigaction(kStopSignals[i], nullptr, &previous_[i]) != 0) continue;
            if (previous_[i].sa_handler == SIG_IGN) continue;
            relayed_[i] = sigaction(kStopSignals[i], &note, nullptr) == 0;
        }
    }

    static inline std::mutex mutex_;
    static inline int users_ = 0;
    static inline struct sigaction previous_[std::size(kStopSignals)]{};
    static inline bool relayed_[std::size(kStopSignals)] = {};
    RelaySlot* slot_ = nullptr;
};

// zip removes its temporary file on SIGINT and SIGTERM, but not on SIGHUP,
// which would leave a stray "zi*" file beside the archive: a hang-up asks
// for a stop like SIGTERM, so it is passed on as that.
int SignalToPassOn(int stopSignal) {
    return stopSignal == SIGHUP ? SIGTERM : stopSignal;
}

// What the wait tells the program and reports: the first stop signal that
// came, passed on at once; any later one is passed on as well.
struct StopState {
    StopSignalRelay* relay = nullptr;  // null: stop signals keep their effect
    pid_t child = 0;
    bool group = false;   // the child leads a process group of its own
    bool reaped = false;  // the number may belong to another process by now

    // Whom a signal for the program reaches: its group where it leads one.
    // Only while the child is not reaped: until then its number also names
    // its group.
    pid_t Target() const { return group ? -child : child; }

    void PassOnNoted() {
        if (relay == nullptr) return;
        for (int signal : relay->TakeNoted()) {
            NoteStopSignal(signal);
            if (!reaped) kill(Target(), SignalToPassOn(signal));
        }
    }
};

// No child may outlive the call: a program we cannot await is stopped and
// reaped all the same, with its whole group where it leads one.
void StopAndReap(StopState& stop) {
    kill(stop.Target(), SIGKILL);
    int status = 0;
    WaitForEnd(stop.child, &status);
    stop.reaped = true;
    if (stop.group) ReapGroup(stop.child);
}

// A process-wide setting the runner needs while a program runs: SIGCHLD at
// its default. A parent that ignores SIGCHLD hands that on through exec, and
// the kernel would then reap the program itself: its end could not be
// awaited, and a finished archive would count as a failed run. What the
// caller had is back when it goes.
class DefaultChildSignal {
  public:
    DefaultChildSignal() {
        struct sigaction childDefault {};
        childDefault.sa_handler = SIG_DFL;
        sigemptyset(&childDefault.sa_mask);
        ok_ = sigaction(SIGCHLD, &childDefault, &previous_) == 0;
    }
    ~DefaultChildSignal() {
        if (ok_) sigaction(SIGCHLD, &previous_, nullptr);
    }
    DefaultChildSignal(const DefaultChildSignal&) = delete;
    DefaultChildSignal& operator=(const DefaultChildSignal&) = delete;

  private:
    struct sigaction previous_ {};
    bool ok_ = false;
};

// Signals held back for the calling thread while it lives.
class BlockedSignals {
  public:
    explicit BlockedSignals(const sigset_t& signals) : set_(signals) {
        ok_ = pthread_sigmask(SIG_BLOCK, &set_, &previous_) == 0;
    }
    explicit BlockedSignals(std::initializer_list<int> signals) : BlockedSignals(SetOf(signals)) {}
    ~BlockedSignals() {
        if (ok_) pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    BlockedSignals(const BlockedSignals&) = delete;
    BlockedSignals& operator=(const BlockedSignals&) = delete;
    bool Ok() const { return ok_; }
    const sigset_t& Set() const { return set_; }
    const sigset_t& Previous() const { return previous_; }

  private:
    static sigset_t SetOf(std::initializer_list<int> signals) {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : signals) sigaddset(&set, signal);
        return set;
    }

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
// the signal was held back is seen by the first look. The stop signals are
// held back and taken here too, so none slips in between a look and the wait.
bool AwaitEndBySignal(StopState& stop, Clock::time_point deadline, bool* waitFailed) {
    sigset_t awaited;
    sigemptyset(&awaited);
    sigaddset(&awaited, SIGCHLD);
    if (stop.relay != nullptr)
        for (int signal : kStopSignals) sigaddset(&awaited, signal);
    BlockedSignals blocked(awaited);
    if (!blocked.Ok()) {
        *waitFailed = true;
        return false;
    }
    while (true) {
        stop.PassOnNoted();
        const int ended = HasEnded(stop.child);
        if (ended != 0) {
            *waitFailed = ended < 0;
            return ended > 0;
        }
        const long long remaining = MillisecondsUntil(deadline);
        if (remaining <= 0) return false;
        const timespec timeout{static_cast<time_t>(remaining / 1000),
                               static_cast<long>(remaining % 1000) * 1000000L};
        // Whatever ends the wait - the signal, the limit or another signal -
        // the next look decides. A stop signal taken here went past the
        // handler, so it is noted as the handler would have.
        const int taken = sigtimedwait(&awaited, nullptr, &timeout);
        if (taken > 0 && taken != SIGCHLD) RelayFromHandler(taken);
    }
}

// Waits on a descriptor for the process, so the wait blocks until the end or
// the limit without polling. True when the program ended, false at the limit;
// waitFailed is set when the wait itself failed.
bool AwaitEnd(StopState& stop, std::uint32_t timeLimitMs, bool* waitFailed) {
    *waitFailed = false;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs);
    Descriptor process(static_cast<int>(syscall(SYS_pidfd_open, stop.child, 0)));
    if (process.Get() < 0) {
        if (errno == ENOSYS || errno == EPERM) return AwaitEndBySignal(stop, deadline, waitFailed);
        *waitFailed = true;
        return false;
    }
    pollfd waitOn[2] = {{process.Get(), POLLIN, 0},
                        {stop.relay != nullptr ? stop.relay->ReadEnd() : -1, POLLIN, 0}};
    while (true) {
        stop.PassOnNoted();
        const long long remaining = MillisecondsUntil(deadline);
        if (remaining <= 0) return false;
        int ready = poll(waitOn, 2, static_cast<int>(std::min<long long>(remaining, INT_MAX)));
        if (ready > 0 && (waitOn[0].revents & POLLIN) != 0) return true;
        if (ready < 0 && errno != EINTR) {
            *waitFailed = true;
            return false;
        }
    }
}

// The caller's environment with the entries given in place of those of the
// same name, the others added at the end.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& changes) {
    auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> merged;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view name = nameOf(*entry);
        const bool replaced = std::any_of(changes.begin(), changes.end(),
                                          [&](const std::string& c) { return nameOf(c) == name; });
        if (!replaced) merged.emplace_back(*entry);
    }
    merged.insert(merged.end(), changes.begin(), changes.end());
    return merged;
}

// Everything a started program needs between fork and exec, prepared before
// the fork: after it, the program may only make plain system calls.
struct ProgramStart {
    const char* program = nullptr;
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    rlim_t addressSpaceLimit = 0;  // 0: none
    int parentDeathSignal = SIGTERM;
    bool discardStreams = false;
    bool ownGroup = false;
    int errorPipe = -1;  // write end: the errno of a failed exec
    pid_t parent = 0;
    const sigset_t* mask = nullptr;  // the caller's signal mask
    const StopSignalRelay* relay = nullptr;
    long descriptorLimit = 0;
};

// Closes every descriptor from 3 up but the kept one (-1 for none).
void CloseOtherDescriptors(int kept, long descriptorLimit) {
    unsigned int from = 3;
    if (kept >= static_cast<int>(from)) {
        if (kept > static_cast<int>(from) &&
            syscall(SYS_close_range, from, static_cast<unsigned int>(kept - 1), 0) != 0) {
            for (int fd = static_cast<int>(from); fd < kept; ++fd) close(fd);
        }
        from = static_cast<unsigned int>(kept) + 1;
    }
    if (syscall(SYS_close_range, from, ~0U, 0) != 0) {
        for (long fd = from; fd < descriptorLimit; ++fd) close(static_cast<int>(fd));
    }
}

// Tells the parent why the program could not start, and ends.
[[noreturn]] void FailStart(int errorPipe) {
    const int error = errno;
    if (write(errorPipe, &error, sizeof error) < 0) {
    }
    _exit(127);
}

// The exec itself, once everything the program inherits is in place.
[[noreturn]] void BecomeProgram(const ProgramStart& start) {
    if (start.addressSpaceLimit != 0) {
        const rlimit limit{start.addressSpaceLimit, start.addressSpaceLimit};
        if (setrlimit(RLIMIT_AS, &limit) != 0) FailStart(start.errorPipe);
    }
    pthread_sigmask(SIG_SETMASK, start.mask, nullptr);
    execve(start.program, start.argv, start.envp);
    FailStart(start.errorPipe);
}

// Streams and descriptors as the program is to have them.
void PrepareInheritance(const ProgramStart& start) {
    if (start.discardStreams) {
        for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            const int fd = open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (fd < 0 || dup2(fd, stream) < 0) _exit(127);
            if (fd != stream) close(fd);
        }
    }
    // Like a Windows start without handle inheritance: the program gets the
    // console's three streams and none of the caller's other descriptors (a
    // folder lock among them, which would outlive this process in whatever
    // the program leaves running).
    CloseOtherDescriptors(start.errorPipe, start.descriptorLimit);
}

// A parent-death signal reaches only the process it is set for, so a group's
// leader that starts others (an archiver that is a wrapper script,
// LibreOffice's helpers) would leave them running when the caller is
// killed, writing on. Beside the leader the
// group therefore gets a watcher: a copy of the caller that holds nothing
// (no descriptor, no lock) and only waits for the caller's death. Then it
// asks every member to stop as the caller's death asks the leader, leaves
// the group, and kills what is still in it after a grace. While the caller
// lives, the caller ends it with the rest of the group.
constexpr int kCallerGoneSignal = SIGUSR1;
constexpr int kGraceMs = 5000;
volatile sig_atomic_t callerGone = 0;

extern "C" void NoteCallerGone(int) {
    callerGone = 1;
}

// Only plain system calls: the watcher is a copy of a process that may have
// had other threads.
[[noreturn]] void WatchGroup(pid_t group, pid_t caller, int stopSignal, long descriptorLimit) {
    if (setpgid(0, group) != 0) _exit(0);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int signal : kStopSignals) sigaction(signal, &ignore, nullptr);
    struct sigaction note {};
    note.sa_handler = NoteCallerGone;
    sigemptyset(&note.sa_mask);
    sigaction(kCallerGoneSignal, &note, nullptr);
    const int quiet = open("/dev/null", O_RDWR);
    for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        if (quiet >= 0) dup2(quiet, stream);
    CloseOtherDescriptors(-1, descriptorLimit);
    if (prctl(PR_SET_PDEATHSIG, kCallerGoneSignal) != 0) _exit(0);
    // The caller may have gone before the parent-death signal was set.
    if (getppid() != caller) callerGone = 1;

    // The note is held back but while the watcher sleeps, so none comes
    // between a look and the sleep.
    sigset_t all, allButNote;
    sigfillset(&all);
    sigfillset(&allButNote);
    sigdelset(&allButNote, kCallerGoneSignal);
    sigprocmask(SIG_SETMASK, &all, nullptr);
    while (callerGone == 0) sigsuspend(&allButNote);

    kill(0, stopSignal);
    // Outside the group, the watcher can tell when the group is empty.
    if (setpgid(0, 0) != 0) {
        kill(0, SIGKILL);
        _exit(0);
    }
    const timespec step{0, 20 * 1000000L};
    for (int waited = 0; waited < kGraceMs; waited += 20) {
        if (kill(-group, 0) != 0 && errno == ESRCH) _exit(0);
        nanosleep(&step, nullptr);
    }
    kill(-group, SIGKILL);
    _exit(0);
}

// Starts the watcher of the program's group, which exists by now: the
// program has been started. Without one (fork failed) the group is taken
// along as far as the leader's parent-death signal reaches.
void StartGroupWatch(pid_t group, int stopSignal, long descriptorLimit) {
    const pid_t caller = getpid();
    BlockedSignals held{SIGCHLD, SIGINT, SIGTERM, SIGHUP, kCallerGoneSignal};
    const pid_t watcher = fork();
    if (watcher == 0) WatchGroup(group, caller, stopSignal, descriptorLimit);
    if (watcher < 0) return;
    // Set from both sides, so it holds before either goes on. A watcher
    // outside the group would not be awaited with it: it goes at once.
    if (setpgid(watcher, group) != 0 && getpgid(watcher) != group) {
        kill(watcher, SIGKILL);
        WaitForEnd(watcher, nullptr);
    }
}

[[noreturn]] void ExecProgram(const ProgramStart& start) {
    // The program ends with this process: a killed installer must not leave
    // an archiver packing alone. The parent may have gone before the setting
    // took hold; then no signal will ever come.
    if (prctl(PR_SET_PDEATHSIG, start.parentDeathSignal) != 0 || getppid() != start.parent)
        _exit(127);
    // Before the exec, so that the group exists when the parent learns that
    // the program started.
    if (start.ownGroup && setpgid(0, 0) != 0) FailStart(start.errorPipe);
    if (start.relay != nullptr) start.relay->RestoreInProgram();
    PrepareInheritance(start);
    BecomeProgram(start);
}

// True when the exec failed: the program wrote its errno before it ended.
// A pipe closed on exec with nothing in it is a started program.
bool ExecFailed(int errorPipe) {
    int error = 0;
    ssize_t count;
    do {
        count = read(errorPipe, &error, sizeof error);
    } while (count < 0 && errno == EINTR);
    return count != 0;
}

// Starts arguments[0] with the arguments and awaits it as RunProcess
// promises.
ProcessResult StartAndAwait(std::vector<std::string> arguments, std::uint32_t timeLimitMs,
                            const ProcessOptions& options) {
    DefaultChildSignal childDefault;

    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = MergedEnvironment(options.Environment);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::optional<StopSignalRelay> relay;
    if (options.PassOnStopSignals) {
        relay.emplace();
        if (!relay->Ok()) return {ProcessOutcome::StartFailed, 0};
    }
    Descriptor errorRead, errorWrite;
    if (!OpenPipe(errorRead, errorWrite, 0)) return {ProcessOutcome::StartFailed, 0};
    // In place before the program can start anything that outlives it.
    std::optional<AdoptedOrphans> adopting;
    if (options.OwnProcessGroup) adopting.emplace();

    ProgramStart start;
    start.program = arguments[0].c_str();
    start.argv = argv.data();
    start.envp = envp.data();
    start.addressSpaceLimit = static_cast<rlim_t>(options.AddressSpaceLimitBytes);
    start.parentDeathSignal = options.KillOnCallerDeath ? SIGKILL : SIGTERM;
    start.discardStreams = options.Streams == ProcessStreams::Discarded;
    start.ownGroup = options.OwnProcessGroup;
    start.errorPipe = errorWrite.Get();
    start.parent = getpid();
    start.relay = relay ? &*relay : nullptr;
    start.descriptorLimit = sysconf(_SC_OPEN_MAX);

    StopState stop;
    stop.relay = relay ? &*relay : nullptr;
    stop.group = options.OwnProcessGroup;
    {
        // Until the program has its own dispositions, a signal for it or for
        // us waits; ours then reaches the relay.
        BlockedSignals held{SIGCHLD, SIGINT, SIGTERM, SIGHUP};
        if (!held.Ok()) return {ProcessOutcome::StartFailed, 0};
        start.mask = &held.Previous();
        stop.child = fork();
        if (stop.child == 0) ExecProgram(start);
    }
    if (stop.child < 0) return {ProcessOutcome::StartFailed, 0};
    errorWrite.Close();
    if (ExecFailed(errorRead.Get())) {
        // Nothing ran that could have joined its group.
        int status = 0;
        WaitForEnd(stop.child, &status);
        stop.reaped = true;
        stop.PassOnNoted();
        return {ProcessOutcome::StartFailed, 0};
    }

    if (options.OwnProcessGroup)
        StartGroupWatch(stop.child, start.parentDeathSignal, start.descriptorLimit);

    bool waitFailed = false;
    if (!AwaitEnd(stop, timeLimitMs, &waitFailed)) {
        StopAndReap(stop);
        stop.PassOnNoted();
        return {waitFailed ? ProcessOutcome::WaitFailed : ProcessOutcome::TimedOut, 0};
    }
    // What the leader left running goes with it.
    if (stop.group) kill(stop.Target(), SIGKILL);
    int status = 0;
    rusage usage{};
    const bool reaped = WaitForEnd(stop.child, &status, &usage) >= 0;
    // A stop that came as the program ended was not passed on, but it was
    // kept from ending this process, so the caller hears of it all the same.
    stop.reaped = true;
    stop.PassOnNoted();
    if (stop.group) ReapGroup(stop.child);
    if (!reaped) return {ProcessOutcome::WaitFailed, 0};
    // ru_maxrss is in KiB on Linux.
    const std::uint64_t peak =
        usage.ru_maxrss > 0 ? static_cast<std::uint64_t>(usage.ru_maxrss) : 0;
    if (WIFSIGNALED(status)) return {ProcessOutcome::Signalled, WTERMSIG(status), peak};
    return {ProcessOutcome::Exited, WEXITSTATUS(status), peak};
}

}  // namespace

ProcessResult RunProcess(std::string_view windowsCommandLine, std::uint32_t timeLimitMs,
                         const ProcessOptions& options) {
    std::vector<std::string> arguments = PosixArguments(windowsCommandLine);
    if (arguments.empty()) return {ProcessOutcome::StartFailed, 0};
    arguments[0] = ResolveProgram(arguments[0]);
    if (arguments[0].empty()) return {ProcessOutcome::StartFailed, 0};
    return StartAndAwait(std::move(arguments), timeLimitMs, options);
}

ProcessResult RunProgram(const std::vector<std::string>& arguments, std::uint32_t timeLimitMs,
                         const ProcessOptions& options) {
    if (arguments.empty() || arguments[0].empty()) return {ProcessOutcome::StartFailed, 0};
    return StartAndAwait(arguments, timeLimitMs, options);
}

ProgramFile FindProgramFile(std::string_view windowsProgramPath) {
    ProgramFile file;
    const std::string path = ResolveProgram(NativePath(windowsProgramPath));
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0) return file;
    file.Path = path;
    file.Startable = IsExecutableFile(path);
    return file;
}

std::uint32_t CurrentProcessId() {
    return static_cast<std::uint32_t>(getpid());
}

ProcessOptions HelperProgramOptions() {
    ProcessOptions options;
    options.Streams = ProcessStreams::Discarded;
    options.OwnProcessGroup = true;
    // In a group of its own the program no longer hears the terminal.
    options.PassOnStopSignals = true;
    return options;
}
