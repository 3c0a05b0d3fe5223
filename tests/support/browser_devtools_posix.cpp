#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/browser_devtools.h"

extern char** environ;

namespace testing_support {

namespace {

// How long a command may go without an answer before the browser counts as
// hung: far beyond any step of a test, short of the suite's own timeout.
constexpr int kAnswerMs = 30000;

std::string Base64Decoded(const std::string& text) {
    std::string bytes;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        int digit;
        if (c >= 'A' && c <= 'Z')
            digit = c - 'A';
        else if (c >= 'a' && c <= 'z')
            digit = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            digit = c - '0' + 52;
        else if (c == '+')
            digit = 62;
        else if (c == '/')
            digit = 63;
        else
            continue;
        value = (value << 6) | static_cast<unsigned>(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return bytes;
}

}  // namespace

ChromiumSession::ChromiumSession(int width, int height) {
    std::vector<std::string> args{kChromium};
    for (auto& flag : ChromiumFlags(home_.Path() / "profile")) args.push_back(flag);
    args.push_back("--remote-debugging-pipe");
    args.push_back("--window-size=" + std::to_string(width) + "," + std::to_string(height));
    args.push_back("about:blank");
    std::vector<std::string> environment = BrowserEnvironment(home_.Path());
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string name = std::string(*entry).substr(0, std::string(*entry).find('=') + 1);
        bool replaced = false;
        for (const auto& ours : environment) replaced = replaced || ours.starts_with(name);
        if (!replaced) environment.push_back(*entry);
    }
    // Built before the fork: the child makes plain system calls only.
    std::vector<char*> argv, envp;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string workDir = home_.Path().string();

    int commands[2], replies[2];
    if (pipe2(commands, O_CLOEXEC) != 0 || pipe2(replies, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe for Chromium");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // Its own process group, so that the browser's helpers go with it.
        setpgid(0, 0);
        // Chromium reads commands on descriptor 3 and answers on 4; the
        // pipes and /dev/null are first moved above them, so that none is
        // overwritten.
        const int in = fcntl(commands[0], F_DUPFD, 10);
        const int out = fcntl(replies[1], F_DUPFD, 10);
        const int quiet = fcntl(open("/dev/null", O_RDWR), F_DUPFD, 10);
        if (in < 0 || out < 0 || quiet < 0 || dup2(in, 3) < 0 || dup2(out, 4) < 0 ||
            dup2(quiet, 0) < 0 || dup2(quiet, 1) < 0 || dup2(quiet, 2) < 0 ||
            chdir(workDir.c_str()) != 0)
            _exit(200);
        execve(argv[0], argv.data(), envp.data());
        _exit(201);
    }
    // Also here, so the group exists before the child gets to it.
    setpgid(pid_, pid_);
    close(commands[0]);
    close(replies[1]);
    toBrowser_ = commands[1];
    fromBrowser_ = replies[0];

    try {
        std::string target;
        // Kept by name: a range-for over a part of a temporary reads freed memory.
        const nlohmann::json targets = Command("Target.getTargets", {}, false);
        for (const auto& info : targets["targetInfos"])
            if (info["type"] == "page") target = info["targetId"];
        if (target.empty())
            target = Command("Target.createTarget", {{"url", "about:blank"}}, false)["targetId"];
        session_ = Command("Target.attachToTarget", {{"targetId", target}, {"flatten", true}},
                           false)["sessionId"];
        Command("Page.enable", {});
        // The page gets width x height: the window is that much larger as
        // the browser's own parts take.
        const nlohmann::json inner = Evaluate("[innerWidth, innerHeight]");
        const int wider = width - inner[0].get<int>(), taller = height - inner[1].get<int>();
        if (wider != 0 || taller != 0) {
            const nlohmann::json window =
                Command("Browser.getWindowForTarget", {{"targetId", target}}, false);
            Command("Browser.setWindowBounds",
                    {{"windowId", window["windowId"]},
                     {"bounds",
                      {{"width", window["bounds"]["width"].get<int>() + wider},
                       {"height", window["bounds"]["height"].get<int>() + taller}}}},
                    false);
        }
    } catch (...) {
        Stop();
        throw;
    }
}

ChromiumSession::~ChromiumSession() {
    Stop();
}

void ChromiumSession::Stop() {
    if (pid_ > 0) {
        if (kill(-pid_, SIGKILL) != 0) kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    if (toBrowser_ >= 0) close(toBrowser_);
    if (fromBrowser_ >= 0) close(fromBrowser_);
    toBrowser_ = fromBrowser_ = -1;
}

nlohmann::json ChromiumSession::Receive() {
    for (;;) {
        const std::size_t end = received_.find('\0');
        if (end != std::string::npos) {
            nlohmann::json message = nlohmann::json::parse(received_.substr(0, end));
            received_.erase(0, end + 1);
            return message;
        }
        pollfd readable{fromBrowser_, POLLIN, 0};
        const int ready = poll(&readable, 1, kAnswerMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) throw std::runtime_error("Chromium answers nothing");
        char buffer[65536];
        const ssize_t got = read(fromBrowser_, buffer, sizeof buffer);
        if (got <= 0) throw std::runtime_error("Chromium has gone");
        received_.append(buffer, static_cast<std::size_t>(got));
    }
}

nlohmann::json ChromiumSession::Command(const std::string& method, const nlohmann::json& params,
                                        bool onPage) {
    const int id = ++lastId_;
    nlohmann::json message{{"id", id}, {"method", method}, {"params", params}};
    if (onPage) message["sessionId"] = session_;
    const std::string bytes = message.dump() + '\0';
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t wrote = write(toBrowser_, bytes.data() + sent, bytes.size() - sent);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) throw std::runtime_error("Chromium takes no command");
        sent += static_cast<std::size_t>(wrote);
    }
    for (;;) {
        nlohmann::json answer = Receive();
        if (answer.contains("id") && answer["id"] == id) {
            if (answer.contains("error"))
                throw std::runtime_error(method + ": " + answer["error"].dump());
            return answer["result"];
        }
        if (answer.contains("method")) events_.push_back(std::move(answer));
    }
}

nlohmann::json ChromiumSession::WaitFor(const std::string& event) {
    // "A|B": whichever comes first.
    const auto wanted = [&](const nlohmann::json& message) {
        if (!message.contains("method")) return false;
        const std::string method = message["method"];
        const std::string alternatives = "|" + event + "|";
        return alternatives.find("|" + method + "|") != std::string::npos;
    };
    for (auto it = events_.begin(); it != events_.end(); ++it) {
        if (wanted(*it)) {
            nlohmann::json found = std::move(*it);
            events_.erase(it);
            return found;
        }
    }
    for (;;) {
        nlohmann::json message = Receive();
        if (wanted(message)) return message;
        if (message.contains("method")) events_.push_back(std::move(message));
    }
}

void ChromiumSession::Open(const std::string& url, bool virtualTime) {
    events_.clear();
    if (virtualTime) {
        Command("Emulation.setVirtualTimePolicy", {{"policy", "pause"}});
        Command("Page.navigate", {{"url", url}});
    } else {
        // Not the load event: a picture that never arrives would hold it.
        Command("Page.navigate", {{"url", url}});
        WaitFor("Page.domContentEventFired");
    }
}

void ChromiumSession::AddStartupScript(const std::string& source) {
    Command("Page.addScriptToEvaluateOnNewDocument", {{"source", source}});
}

void ChromiumSession::HoldAnimations() {
    Command("Animation.enable", {});
    Command("Animation.setPlaybackRate", {{"playbackRate", 0}});
}

void ChromiumSession::Advance(int ms, int sliceMs) {
    for (int done = 0; done < ms; done += sliceMs) {
        Command("Emulation.setVirtualTimePolicy", {{"policy", "pauseIfNetworkFetchesPending"},
                                                   {"budget", std::min(sliceMs, ms - done)}});
        WaitFor("Emulation.virtualTimeBudgetExpired");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!waitWhile_.empty() && Evaluate(waitWhile_) == true &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

nlohmann::json ChromiumSession::Evaluate(const std::string& expression) {
    const nlohmann::json result =
        Command("Runtime.evaluate",
                {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
    if (result.contains("exceptionDetails"))
        throw std::runtime_error(expression + ": " + result["exceptionDetails"].dump());
    const nlohmann::json& value = result["result"];
    return value.contains("value") ? value["value"] : nlohmann::json();
}

RgbImage ChromiumSession::Screenshot() {
    const nlohmann::json shot = Command("Page.captureScreenshot", {{"format", "png"}});
    std::optional<RgbImage> image = DecodePng(Base64Decoded(shot["data"]));
    if (!image) throw std::runtime_error("Chromium's screenshot is no PNG");
    return *image;
}

void ChromiumSession::PressKey(const std::string& key, bool ctrl) {
    static const std::map<std::string, int> kMovingKeys = {
        {"ArrowLeft", 37}, {"ArrowRight", 39}, {"Home", 36}, {"End", 35}, {"Escape", 27}};
    nlohmann::json down{{"type", "keyDown"}, {"modifiers", ctrl ? 2 : 0}, {"key", key}};
    if (const auto moving = kMovingKeys.find(key); moving != kMovingKeys.end()) {
        down.update({{"code", key}, {"windowsVirtualKeyCode", moving->second}});
    } else if (key == "Enter") {
        down.update({{"code", "Enter"}, {"windowsVirtualKeyCode", 13}, {"text", "\r"}});
    } else if (key == " ") {
        down.update({{"code", "Space"}, {"windowsVirtualKeyCode", 32}, {"text", " "}});
    } else if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') {
        const char upper = static_cast<char>(key[0] - 'a' + 'A');
        down.update({{"code", std::string("Key") + upper}, {"windowsVirtualKeyCode", upper}});
        if (!ctrl) down["text"] = key;
    } else {
        throw std::invalid_argument("no such key here: " + key);
    }
    // A key with Ctrl types nothing: it is a shortcut.
    if (ctrl) down["type"] = "rawKeyDown";
    Command("Input.dispatchKeyEvent", down);
    down["type"] = "keyUp";
    down.erase("text");
    Command("Input.dispatchKeyEvent", down);
}

void ChromiumSession::Click(double x, double y) {
    for (const char* type : {"mousePressed", "mouseReleased"}) {
        Command("Input.dispatchMouseEvent",
                {{"type", type}, {"x", x}, {"y", y}, {"button", "left"}, {"clickCount", 1}});
    }
}

int ChromiumSession::LiveObjects(const std::string& constructorName) {
    Command("HeapProfiler.collectGarbage", {});
    // Every object handed out here is let go at the end, or it would stay
    // alive for the next count.
    const std::string group = "live-objects";
    const nlohmann::json prototype =
        Command("Runtime.evaluate",
                {{"expression", constructorName + ".prototype"}, {"objectGroup", group}})["result"];
    const nlohmann::json objects =
        Command("Runtime.queryObjects",
                {{"prototypeObjectId", prototype["objectId"]}, {"objectGroup", group}})["objects"];
    const nlohmann::json count = Command(
        "Runtime.callFunctionOn", {{"objectId", objects["objectId"]},
                                   {"functionDeclaration", "function () { return this.length; }"},
                                   {"returnByValue", true}})["result"]["value"];
    Command("Runtime.releaseObjectGroup", {{"objectGroup", group}});
    return count.get<int>();
}

double ChromiumSession::ScriptHeapBytes() {
    Command("HeapProfiler.collectGarbage", {});
    return Command("Runtime.getHeapUsage", {})["usedSize"].get<double>();
}

void ChromiumSession::ThrottleCpu(double rate) {
    Command("Emulation.setCPUThrottlingRate", {{"rate", rate}});
}

void ChromiumSession::StartTracing(const std::string& categories) {
    Command("Tracing.start", {{"categories", categories}, {"transferMode", "ReportEvents"}}, false);
}

std::vector<nlohmann::json> ChromiumSession::StopTracing() {
    Command("Tracing.end", {}, false);
    std::vector<nlohmann::json> trace;
    for (;;) {
        const nlohmann::json message = WaitFor("Tracing.dataCollected|Tracing.tracingComplete");
        if (message["method"] == "Tracing.tracingComplete") return trace;
        for (const auto& event : message["params"]["value"]) trace.push_back(event);
    }
}

long long ChromiumSession::RendererResidentBytes() {
    // The browser's processes are the group it leads (see the start).
    long long bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
        // After the name in parentheses: state, parent, group.
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        std::string state;
        long parent = 0, group = 0;
        if (!(fields >> state >> parent >> group) || group != pid_) continue;
        std::ifstream cmdline(entry.path() / "cmdline");
        const std::string command((std::istreambuf_iterator<char>(cmdline)),
                                  std::istreambuf_iterator<char>());
        if (command.find("--type=renderer") == std::string::npos) continue;
        std::ifstream status(entry.path() / "status");
        while (std::getline(status, line)) {
            if (line.starts_with("VmRSS:")) bytes += std::stoll(line.substr(6)) * 1024;
        }
    }
    return bytes;
}

std::optional<std::string> ChromiumSession::BodyAttribute(const std::string& name) {
    const nlohmann::json value = Evaluate("document.body && document.body.getAttribute(" +
                                          nlohmann::json(name).dump() + ")");
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

namespace {

// A headless browser now and then hangs at its start or in a step on a
// loaded machine, whatever the page does. Such a run is given up and tried
// again in a fresh browser; the page's own faults still fail the test, since
// each try sees the same page.
template <typename Result>
Result WithFreshBrowser(const std::function<Result()>& run) {
    constexpr int kTries = 3;
    for (int attempt = 1;; ++attempt) {
        try {
            return run();
        } catch (const std::runtime_error&) {
            if (attempt == kTries) throw;
        }
    }
}

}  // namespace

std::string ChromiumDumpDom(const std::string& url, int budgetMs) {
    return WithFreshBrowser<std::string>([&] {
        ChromiumSession browser(800, 600);
        browser.WaitWhile(kPlayerAwaitsPicture);
        browser.Open(url, true);
        browser.Advance(budgetMs);
        return "<!DOCTYPE html>\n" +
               browser.Evaluate("document.documentElement.outerHTML").get<std::string>() + "\n";
    });
}

std::optional<RgbImage> ChromiumScreenshot(const std::string& url, int budgetMs, int width,
                                           int height) {
    return WithFreshBrowser<std::optional<RgbImage>>([&] {
        ChromiumSession browser(width, height);
        browser.WaitWhile(kPlayerAwaitsPicture);
        browser.Open(url, true);
        browser.Advance(budgetMs);
        return std::optional<RgbImage>(browser.Screenshot());
    });
}

}  // namespace testing_support
