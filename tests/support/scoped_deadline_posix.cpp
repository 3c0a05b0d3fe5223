#include <signal.h>
#include <unistd.h>

#include <stdexcept>

#include "support/scoped_deadline.h"

namespace testing_support {

namespace {

// The line the handler writes; only plain system calls are safe there.
const char* g_message = nullptr;
std::size_t g_messageLength = 0;

void EndTheTest(int) {
    if (write(STDERR_FILENO, g_message, g_messageLength) < 0) {
        // Nothing left to tell it to.
    }
    _exit(1);
}

}  // namespace

ScopedDeadline::ScopedDeadline(unsigned seconds, std::string waitingFor)
    : message_("\n[  FAILED  ] still waiting after " + std::to_string(seconds) + " s for " +
               waitingFor + "\n") {
    if (g_message != nullptr) throw std::logic_error("one ScopedDeadline at a time");
    g_message = message_.c_str();
    g_messageLength = message_.size();
    struct sigaction action {};
    action.sa_handler = EndTheTest;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &previous_);
    alarm(seconds);
}

ScopedDeadline::~ScopedDeadline() {
    alarm(0);
    sigaction(SIGALRM, &previous_, nullptr);
    g_message = nullptr;
    g_messageLength = 0;
}

}  // namespace testing_support
