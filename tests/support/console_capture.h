#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace testing_support {

// Sends the process's standard output into a file until Finish(), which gives
// back what arrived. The descriptor itself is redirected, so the output of
// programs started meanwhile is caught too, in its order.
class ConsoleCapture {
  public:
    ConsoleCapture() {
        std::fflush(stdout);
        ::testing::internal::CaptureStdout();
    }
    ~ConsoleCapture() { Finish(); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::string Finish() {
        if (finished_) return {};
        finished_ = true;
        std::fflush(stdout);
        return ::testing::internal::GetCapturedStdout();
    }

  private:
    bool finished_ = false;
};

}  // namespace testing_support
