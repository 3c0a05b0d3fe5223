// The player's script part by part: each test page of player_parts/ loads
// the parts it tests from the source tree, with the harness and its test
// file, in headless Chromium, and every case it reports must pass. A
// failing case is named with what differed. The C++ browser tests beside
// this one play the whole script as an export carries it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/browser.h"
#include "support/browser_devtools.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const fs::path kPages = fs::path(SLIDEPUB_SOURCE_DIR) / "tests" / "exporter" / "player_parts";

// The cases of a page as the harness reports them, once all have run. The
// page is asked now and then rather than awaited: a page of many cases on a
// busy machine takes longer than the browser's answer to one command may.
nlohmann::json PageResults(const fs::path& page) {
    // A browser that hangs on a loaded machine is given up and started
    // afresh; the page's own faults fail every try alike.
    constexpr int kTries = 3;
    for (int attempt = 1;; ++attempt) {
        try {
            ChromiumSession browser(640, 480);
            browser.Open(FileUrl(page), false);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
            for (;;) {
                nlohmann::json results = browser.Evaluate("PlayerTest.Finished()");
                if (!results.is_null() || std::chrono::steady_clock::now() > deadline)
                    return results;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        } catch (const std::runtime_error&) {
            if (attempt == kTries) throw;
        }
    }
}

class PlayerPartTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        if (!fs::exists(kChromium)) GTEST_SKIP() << "no " << kChromium;
    }
};

TEST_P(PlayerPartTest, EveryCasePasses) {
    const fs::path page = kPages / (GetParam() + ".html");
    ASSERT_TRUE(fs::exists(page)) << page;
    const nlohmann::json results = PageResults(page);
    ASSERT_TRUE(results.is_array()) << page << " did not finish: " << results.dump();
    ASSERT_FALSE(results.empty()) << page << " ran no case";
    for (const nlohmann::json& result : results) {
        std::string failures;
        for (const nlohmann::json& failure : result["failures"])
            failures += "\n  " + failure.get<std::string>();
        EXPECT_TRUE(failures.empty())
            << GetParam() << ": " << result["name"].get<std::string>() << failures;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PlayerPartTest,
                         ::testing::Values("schedule", "transition_shapes", "input", "versions",
                                           "builds"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

}  // namespace
