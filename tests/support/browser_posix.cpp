#include <arpa/inet.h>
#include <netinet/in.h>
#include <png.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <functional>
#include <regex>
#include <stdexcept>
#include <thread>

#include "support/browser.h"
#include "support/started_program.h"
#include "support/test_files.h"

namespace testing_support {

// Chromium as root refuses to start without --no-sandbox; the rest keeps a
// run from reaching out to the network or reusing anything of an earlier one.
std::vector<std::string> ChromiumFlags(const std::filesystem::path& profile) {
    std::vector<std::string> flags{"--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--no-default-browser-check",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--hide-scrollbars",
                                   "--user-data-dir=" + profile.string()};
    if (geteuid() == 0) flags.insert(flags.begin(), "--no-sandbox");
    return flags;
}

// TMPDIR too: Chromium keeps its singleton socket in a folder there, which a
// browser that had to be killed would leave behind.
std::vector<std::string> BrowserEnvironment(const std::filesystem::path& home) {
    return {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
            "XDG_CACHE_HOME=" + (home / ".cache").string(), "TMPDIR=" + home.string()};
}

namespace {

// A headless browser now and then hangs at its start or at the end of its
// virtual time on a loaded machine, whatever the page does (seen with
// Chromium's --screenshot). Such a run is killed early and tried again in a
// fresh folder; one that ends but leaves nothing is tried again as well.
// The page's own faults still fail the test: each try sees the same page.
BinaryRun RunBrowser(
    const std::filesystem::path& browser, const std::filesystem::path& home,
    const std::function<std::vector<std::string>(const std::filesystem::path&)>& argsFor,
    const std::function<bool(const BinaryRun&, const std::filesystem::path&)>& delivered) {
    constexpr int kTries = 3;
    BinaryRun run;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        const std::filesystem::path folder = home / ("try" + std::to_string(attempt));
        std::filesystem::create_directories(folder);
        StartOptions options;
        options.extraEnvironment = BrowserEnvironment(folder);
        options.killAfterSeconds = 45;
        StartedProgram started(browser, argsFor(folder), folder, options);
        run = started.Wait();
        if (delivered(run, folder)) break;
    }
    return run;
}

// Everything Chromium's DevTools HTTP endpoint answers to a GET, or empty.
std::string HttpGet(int port, const std::string& path) {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0) return {};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A stalled endpoint must not stall the test.
    const timeval timeout{2, 0};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string answer;
    if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // The endpoint answers HTTP/1.0 requests with nothing at all.
        const std::string request =
            "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (write(sock, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            ssize_t got;
            while ((got = read(sock, buffer, sizeof buffer)) > 0) answer.append(buffer, got);
        }
    }
    close(sock);
    return answer;
}

}  // namespace

RgbImage::Pixel RgbImage::At(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

void WriteSolidPng(const std::filesystem::path& path, int width, int height,
                   RgbImage::Pixel colour) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    for (int i = 0; i < width * height; ++i) rgb.insert(rgb.end(), {colour.r, colour.g, colour.b});
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path.string());
}

namespace {

std::optional<RgbImage> FinishPng(png_image& image) {
    image.format = PNG_FORMAT_RGB;
    RgbImage result;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return result;
}

}  // namespace

std::optional<RgbImage> ReadPng(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    return FinishPng(image);
}

std::optional<RgbImage> DecodePng(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    return FinishPng(image);
}

bool PngIsBlank(const RgbImage& image) {
    for (std::size_t i = 3; i + 2 < image.rgb.size(); i += 3) {
        if (image.rgb[i] != image.rgb[0] || image.rgb[i + 1] != image.rgb[1] ||
            image.rgb[i + 2] != image.rgb[2])
            return false;
    }
    return true;
}

std::string FileUrl(const std::filesystem::path& path) {
    return "file://" + UrlPath(std::filesystem::absolute(path).string());
}

std::optional<RgbImage> FirefoxScreenshot(const std::string& url, int width, int height) {
    TempFolder home;
    std::filesystem::path shot;
    RunBrowser(
        kFirefox, home.Path(),
        [&](const std::filesystem::path& folder) {
            const std::filesystem::path profile = folder / "profile";
            std::filesystem::create_directories(profile);
            shot = folder / "shot.png";
            return std::vector<std::string>{
                "--headless",
                "--no-remote",
                "-profile",
                profile.string(),
                "--screenshot",
                shot.string(),
                "--window-size=" + std::to_string(width) + "," + std::to_string(height),
                url};
        },
        [&](const BinaryRun&, const std::filesystem::path&) { return ReadPng(shot).has_value(); });
    return ReadPng(shot);
}

FirefoxPage::FirefoxPage(const std::string& url, int width, int height) {
    const std::filesystem::path profile = home_.Path() / "profile";
    std::filesystem::create_directories(profile);
    StartOptions options;
    options.extraEnvironment = BrowserEnvironment(home_.Path());
    // From the end of the test on: Firefox gets that long to close.
    options.killAfterSeconds = 10;
    program_ = std::make_unique<StartedProgram>(
        kFirefox,
        std::vector<std::string>{
            "--headless", "--no-remote", "-profile", profile.string(),
            "--window-size=" + std::to_string(width) + "," + std::to_string(height), url},
        home_.Path(), options);
}

FirefoxPage::~FirefoxPage() {
    program_->Signal(SIGTERM);
    program_->Wait();
}

std::vector<std::string> ChromiumOpenPages(const std::string& url,
                                           const std::vector<std::string>& extraFlags,
                                           const std::string& waitFor, int waitSeconds) {
    TempFolder home;
    const std::filesystem::path profile = home.Path() / "profile";
    std::vector<std::string> args = ChromiumFlags(profile);
    args.insert(args.end(), extraFlags.begin(), extraFlags.end());
    // Port 0: Chromium picks a free port and names it in the profile folder.
    args.push_back("--remote-debugging-port=0");
    args.push_back(url);
    StartOptions options;
    options.extraEnvironment = BrowserEnvironment(home.Path());
    options.killAfterSeconds = waitSeconds + 30;
    StartedProgram browser(kChromium, args, home.Path(), options);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
    std::vector<std::string> pages;
    const std::regex pageUrl("\"url\"\\s*:\\s*\"([^\"]*)\"");
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::string portFile = ReadBytes(profile / "DevToolsActivePort");
        if (portFile.empty()) continue;
        const std::string list = HttpGet(std::stoi(portFile), "/json/list");
        pages.clear();
        for (std::sregex_iterator it(list.begin(), list.end(), pageUrl), end; it != end; ++it)
            pages.push_back((*it)[1]);
        bool found = false;
        for (const auto& page : pages)
            found =
                found || (page.size() >= waitFor.size() &&
                          page.compare(page.size() - waitFor.size(), waitFor.size(), waitFor) == 0);
        if (found) break;
    }
    browser.Signal(SIGTERM);
    browser.Wait();
    return pages;
}

std::optional<std::string> BodyAttribute(const std::string& dom, const std::string& attribute) {
    const std::size_t body = dom.find("<body");
    if (body == std::string::npos) return std::nullopt;
    const std::string tag = dom.substr(body, dom.find('>', body) - body);
    const std::regex value("\\s" + attribute + "=\"([^\"]*)\"");
    std::smatch match;
    if (!std::regex_search(tag, match, value)) return std::nullopt;
    return match[1].str();
}

}  // namespace testing_support
