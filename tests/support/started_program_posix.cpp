#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <thread>

#include "support/started_program.h"

namespace testing_support {

namespace {

// Makes the system call fail with EACCES for this process and what it starts.
bool RefuseSystemCall(long number) {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(number), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EACCES),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

StartedProgram::StartedProgram(const std::filesystem::path& program,
                               const std::vector<std::string>& args,
                               const std::filesystem::path& workDir, const StartOptions& options)
    : killAfterSeconds_(options.killAfterSeconds) {
    const std::filesystem::path outPath = capture_.Path() / "out",
                                errPath = capture_.Path() / "err";
    std::vector<std::string> argvText{program.string()};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& text : argvText) argv.push_back(text.data());
    argv.push_back(nullptr);

    // Looked up before the fork: the child may only make plain system calls.
    uid_t user = 0;
    gid_t group = 0;
    if (!options.runAsUser.empty()) {
        const passwd* entry = getpwnam(options.runAsUser.c_str());
        if (entry == nullptr) throw std::runtime_error("no user " + options.runAsUser);
        user = entry->pw_uid;
        group = entry->pw_gid;
    }

    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int in = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0 || chdir(workDir.c_str()) != 0) _exit(200);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // Started as from a terminal, whatever the test runner ignores: a
        // shell's background job ignores SIGINT, and exec would keep that.
        signal(SIGINT, SIG_DFL);
        signal(SIGQUIT, SIG_DFL);
        if (options.fileSizeLimit > 0) {
            // An ignored signal stays ignored across exec.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                               static_cast<rlim_t>(options.fileSizeLimit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(202);
        }
        if (!options.runAsUser.empty() &&
            (setgroups(1, &group) != 0 || setgid(group) != 0 || setuid(user) != 0))
            _exit(203);
        for (const auto& entry : options.extraEnvironment) putenv(const_cast<char*>(entry.c_str()));
        if (options.refusedSystemCall != 0 && !RefuseSystemCall(options.refusedSystemCall))
            _exit(204);
        execv(argv[0], argv.data());
        _exit(201);
    }
}

StartedProgram::~StartedProgram() {
    if (reaped_ || pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

void StartedProgram::Signal(int signal) const {
    if (!reaped_) kill(pid_, signal);
}

BinaryRun StartedProgram::Wait() {
    if (reaped_) return run_;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(killAfterSeconds_);
    int status = 0;
    // Most programs end within milliseconds: look often at first.
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) break;
        if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(2 * pause, std::chrono::milliseconds(10));
    }
    Collect(status);
    return run_;
}

bool StartedProgram::HasEnded() {
    if (reaped_) return true;
    int status = 0;
    pid_t done;
    while ((done = waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (done != pid_) return false;
    Collect(status);
    return true;
}

void StartedProgram::Collect(int status) {
    reaped_ = true;
    run_.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run_.out = ReadBytes(capture_.Path() / "out");
    run_.err = ReadBytes(capture_.Path() / "err");
}

std::unique_ptr<StartedProgram> StartInstaller(const ProductTree& tree,
                                               const std::vector<std::string>& args,
                                               const StartOptions& options) {
    return std::make_unique<StartedProgram>(SLIDEPUB_BINARY, args, tree.WorkDir(), options);
}

}  // namespace testing_support
