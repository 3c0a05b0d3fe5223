#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/product_tree.h"

namespace testing_support {

// How a program is started in the background.
struct StartOptions {
    // NAME=value entries added to the environment.
    std::vector<std::string> extraEnvironment;
    // Largest file the program may write, in bytes (RLIMIT_FSIZE), with
    // SIGXFSZ ignored, so a write past it fails with EFBIG; 0 for no limit.
    // Needs no privileges, unlike a small file system.
    long long fileSizeLimit = 0;
    // A program still running after this many seconds is killed, so a run
    // that hangs fails its test instead of stalling the suite. Generous: it
    // guards against a hang, it does not measure anything.
    int killAfterSeconds = 120;
    // A system call (its SYS_ number) that fails with EACCES for the program
    // and every program it starts, as the kernel's refusal would; 0 for
    // none. Reaches failures that no state of the file system gives root.
    long refusedSystemCall = 0;
    // The user the program runs as, with that user's group and no others;
    // empty for the caller's own. Only root may name another user.
    std::string runAsUser;
};

// A program running beside the test, its output captured as RunProgram
// does. POSIX only. The destructor kills and reaps a program not waited for.
class StartedProgram {
  public:
    StartedProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                   const std::filesystem::path& workDir, const StartOptions& options = {});
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    int Pid() const { return pid_; }

    // Sends the signal to the program (not to programs it started).
    void Signal(int signal) const;

    // Waits for the end, at most until the kill-after time, and returns what
    // the program left; 128 + 9 when the guard had to kill it.
    BinaryRun Wait();

    // True once the program has ended, without waiting; Wait() then returns
    // what it left at once. A test that waits for the program to do
    // something stops waiting here, so a run that ended early fails the test
    // at once.
    bool HasEnded();

  private:
    void Collect(int status);

    TempFolder capture_;
    int pid_ = -1;
    bool reaped_ = false;
    int killAfterSeconds_;
    BinaryRun run_;
};

// The real SlidePub_ODBC binary started in the tree's working directory
// with these arguments (argument 0 is added).
std::unique_ptr<StartedProgram> StartInstaller(const ProductTree& tree,
                                               const std::vector<std::string>& args,
                                               const StartOptions& options = {});

}  // namespace testing_support
