// Test helper: runs its first argument as a command line through the
// platform's runner and exits with the program's exit code, so that a test
// can kill a caller while its program runs.
#include <cstdlib>

#include "platform/process.h"

int main(int argc, char* argv[]) {
    if (argc < 2) return 2;
    const ProcessResult result = RunProcess(argv[1], 600000);
    return result.Outcome == ProcessOutcome::Exited ? static_cast<int>(result.Value) : 3;
}
