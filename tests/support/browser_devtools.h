#pragma once

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/browser.h"
#include "support/test_files.h"

// Headless Chromium driven through its DevTools protocol, for tests that
// look at one page many times in one start: screenshots, values of script
// expressions, keys pressed as a person presses them, and the page's clock
// run as virtual time in steps. The protocol runs over a pipe (Chromium's
// --remote-debugging-pipe), so nothing listens on a port. POSIX only.

namespace testing_support {

// True while the show player has the picture of a slide on its way: its
// decoding runs on the real clock, and a slide whose picture is not ready
// when it is due is skipped, so a page's virtual time must wait for it.
inline constexpr char kPlayerAwaitsPicture[] =
    "typeof g_show === 'object' && g_show !== null && g_show.coming !== null && "
    "g_show.coming.state === 'loading'";

class ChromiumSession {
  public:
    // A fresh browser with a window of width x height CSS pixels.
    ChromiumSession(int width, int height);
    ~ChromiumSession();
    ChromiumSession(const ChromiumSession&) = delete;
    ChromiumSession& operator=(const ChromiumSession&) = delete;

    // Opens url. With virtual time the page's clock (its timers,
    // performance.now) stands still from the start and runs only in
    // Advance; it also waits while the page fetches something, so a picture
    // that arrives late in real time arrives in time for the page. Without,
    // the page runs on the real clock.
    void Open(const std::string& url, bool virtualTime);

    // A script every page opened from now on runs before its own, to watch
    // it from the start.
    void AddStartupScript(const std::string& source);

    // CSS and Web Animations of the page open now stand still at their
    // start, until a test sets their time itself.
    void HoldAnimations();

    // Lets ms of the page's virtual time pass, in slices of sliceMs with a
    // moment of real time between them: work a page waits for outside its
    // clock (decoding a picture) needs real time to finish. While the
    // expression given to WaitWhile holds, the next slice waits for it, on
    // the real clock, a few seconds at most.
    void Advance(int ms, int sliceMs = 100);
    void WaitWhile(const std::string& expression) { waitWhile_ = expression; }

    // The value of a script expression (a promise is awaited), as JSON; a
    // thrown error fails the test.
    nlohmann::json Evaluate(const std::string& expression);

    // What the window shows now.
    RgbImage Screenshot();

    // A key pressed and let go, as the keyboard sends it: "a" with ctrl is
    // Ctrl+A. Keys: "a".."z", " ", "Enter", "ArrowLeft", "ArrowRight",
    // "Home", "End", "Escape".
    void PressKey(const std::string& key, bool ctrl = false);

    // A click of the left mouse button at the window's point x, y.
    void Click(double x, double y);

    // How many objects made by the named constructor ("HTMLVideoElement")
    // the page holds after a full garbage collection, and the bytes its
    // script heap holds then.
    int LiveObjects(const std::string& constructorName);
    double ScriptHeapBytes();

    // The page's script runs rate times slower than the machine could run
    // it, as on a weak terminal; 1 for full speed.
    void ThrottleCpu(double rate);

    // Records the browser's trace events of the named categories (comma
    // separated) until StopTracing, which gives them.
    void StartTracing(const std::string& categories);
    std::vector<nlohmann::json> StopTracing();

    // The resident bytes of the browser's renderer processes, where a page
    // keeps its decoded pictures: what a terminal's memory must hold.
    long long RendererResidentBytes();

    // A <body> attribute, or nothing when it is not set.
    std::optional<std::string> BodyAttribute(const std::string& name);

  private:
    void Stop();
    nlohmann::json Command(const std::string& method, const nlohmann::json& params,
                           bool onPage = true);
    nlohmann::json WaitFor(const std::string& event);
    nlohmann::json Receive();

    TempFolder home_;
    int pid_ = -1;
    int toBrowser_ = -1;
    int fromBrowser_ = -1;
    std::string received_;
    std::vector<nlohmann::json> events_;
    std::string session_;
    int lastId_ = 0;
    std::string waitWhile_;
};

}  // namespace testing_support
