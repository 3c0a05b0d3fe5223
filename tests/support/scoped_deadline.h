#pragma once

#include <signal.h>

#include <string>

namespace testing_support {

// Ends the test program, with a line that names what it waited for, when it
// is still inside the scope after the seconds. For a call into the code
// under test that a fault would make wait for ever, such as an open of a
// pipe that has no writer: the fault then fails its test within seconds,
// and says where, instead of at CTest's timeout. POSIX only (SIGALRM); one
// at a time.
class ScopedDeadline {
  public:
    ScopedDeadline(unsigned seconds, std::string waitingFor);
    ~ScopedDeadline();
    ScopedDeadline(const ScopedDeadline&) = delete;
    ScopedDeadline& operator=(const ScopedDeadline&) = delete;

  private:
    std::string message_;
    struct sigaction previous_ {};
};

}  // namespace testing_support
