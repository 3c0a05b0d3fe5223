// The terminal's kiosk as the deployment guide sets it up, on a real X
// server: Xvfb, the shipped session script doc/kiosk/slidepub-kiosk-session
// (its window manager and its Chromium flags) with the shipped Chromium
// policy, and Firefox ESR in kiosk mode with the shipped Firefox policy, on
// a show whose name has an umlaut, exported by the real slidepub-export,
// installed by the real installer against the throwaway PostgreSQL,
// unpacked as a terminal receives it and opened through its start.html. A
// screenshot of the whole X screen shows the show filling it, with no
// address bar, and moving on to its next slide; and a screenshot every 0.2 s
// over the show's first 10 s shows one colour each time, so no bar, bubble
// or prompt ever lies over the show, not even for a moment.
//
// The browsers read their policies from /etc alone; each kiosk runs in a
// mount namespace of its own in which the test's copy of the policy stands
// where the browser looks, so the machine's /etc never changes. That needs
// root, as CI is.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/browser.h"
#include "support/pdf_maker.h"
#include "support/product_tree.h"
#include "support/started_program.h"
#include "support/test_database.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using Clock = std::chrono::steady_clock;

const fs::path kKioskFolder = fs::path(SLIDEPUB_SOURCE_DIR) / "doc" / "kiosk";
const std::string kSpring = "Messe Fr\xC3\xBChjahr";

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;

// A PDF of two 16:9 pages, each filled with one colour (0-255 RGB), so the
// slides fit the screen's shape exactly and each is known by its colour.
std::string TwoColourPdf(RgbImage::Pixel first, RgbImage::Pixel second) {
    auto fill = [](RgbImage::Pixel c) {
        std::ostringstream out;
        out << c.r / 255.0 << ' ' << c.g / 255.0 << ' ' << c.b / 255.0 << " rg 0 0 320 180 re f\n";
        return out.str();
    };
    const std::vector<std::string> contents{fill(first), fill(second)};
    std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
    };
    for (std::size_t page = 0; page < contents.size(); ++page) {
        const std::size_t pageObject = objects.size() + 1;
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 320 180] /Contents " +
                          std::to_string(pageObject + 1) + " 0 R >>");
        objects.push_back(PdfStream(contents[page]));
    }
    return PdfOfObjects(objects);
}

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The picture of an xwd dump (X Window Dump, version 7) of a 24-bit screen
// at 32 bits a pixel, as Xvfb's is; nothing for any other kind. The header
// is big-endian whatever the machine; the pixels are in the byte order the
// header names, their colours where its masks say.
std::optional<RgbImage> DecodeXwd(const std::string& dump) {
    constexpr std::size_t kHeaderFields = 25;
    if (dump.size() < kHeaderFields * 4) return std::nullopt;
    std::vector<std::uint32_t> field(kHeaderFields);
    for (std::size_t i = 0; i < kHeaderFields; ++i) field[i] = BigEndian32(dump, i * 4);
    const std::uint32_t headerSize = field[0], version = field[1], format = field[2];
    const std::uint32_t width = field[4], height = field[5], byteOrder = field[7];
    const std::uint32_t bitsPerPixel = field[11], bytesPerLine = field[12];
    const std::uint32_t redMask = field[14], greenMask = field[15], blueMask = field[16];
    const std::uint32_t colourEntries = field[19];
    constexpr std::uint32_t kZPixmap = 2;
    if (version != 7 || format != kZPixmap || bitsPerPixel != 32 || width == 0 || height == 0)
        return std::nullopt;
    const std::size_t pixels = std::size_t{headerSize} + std::size_t{colourEntries} * 12;
    if (dump.size() < pixels + std::size_t{bytesPerLine} * height) return std::nullopt;

    auto channel = [](std::uint32_t value, std::uint32_t mask) {
        if (mask == 0) return std::uint8_t{0};
        while ((mask & 1) == 0) {
            mask >>= 1;
            value >>= 1;
        }
        return static_cast<std::uint8_t>((value & mask) * 255 / mask);
    };
    RgbImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.rgb.reserve(std::size_t{width} * height * 3);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = pixels + std::size_t{y} * bytesPerLine + std::size_t{x} * 4;
            std::uint32_t value = 0;
            for (std::size_t i = 0; i < 4; ++i) {
                const auto byte = static_cast<unsigned char>(dump[at + i]);
                value |= std::uint32_t{byte} << (byteOrder == 0 ? 8 * i : 8 * (3 - i));
            }
            image.rgb.push_back(channel(value, redMask));
            image.rgb.push_back(channel(value, greenMask));
            image.rgb.push_back(channel(value, blueMask));
        }
    }
    return image;
}

bool Near(RgbImage::Pixel a, RgbImage::Pixel b) {
    auto close = [](int x, int y) { return std::abs(x - y) <= 12; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

// The share of the screen's pixels (every fourth in each direction) of
// about this colour, and of its top band, where an address bar would be.
struct Coverage {
    double whole = 0;
    double top = 0;
};

Coverage CoverageOf(const RgbImage& screen, RgbImage::Pixel colour) {
    int all = 0, matching = 0, topAll = 0, topMatching = 0;
    for (int y = 0; y < screen.height; y += 4) {
        for (int x = 0; x < screen.width; x += 4) {
            const bool near = Near(screen.At(x, y), colour);
            ++all;
            matching += near;
            if (y < 64) {
                ++topAll;
                topMatching += near;
            }
        }
    }
    return {static_cast<double>(matching) / all, static_cast<double>(topMatching) / topAll};
}

// The share of the screen's pixels (every fourth in each direction) whose
// colour is not that of its centre. A slide, the black before it and a
// cross-fade between two slides each fill the whole screen with one colour;
// a bar, a bubble or a prompt over them does not.
double ShareNotLikeTheCentre(const RgbImage& screen) {
    const RgbImage::Pixel centre = screen.Centre();
    int all = 0, other = 0;
    for (int y = 0; y < screen.height; y += 4) {
        for (int x = 0; x < screen.width; x += 4) {
            ++all;
            other += !Near(screen.At(x, y), centre);
        }
    }
    return static_cast<double>(other) / all;
}

std::string Describe(const RgbImage& screen) {
    const RgbImage::Pixel top = screen.At(screen.width / 2, 10), centre = screen.Centre();
    std::ostringstream out;
    out << "top centre " << int{top.r} << ',' << int{top.g} << ',' << int{top.b} << ", centre "
        << int{centre.r} << ',' << int{centre.g} << ',' << int{centre.b};
    return out.str();
}

bool IsExecutable(const fs::path& program) {
    return access(program.c_str(), X_OK) == 0;
}

// A private X server on a display number of its own, until the object goes.
class XServer {
  public:
    XServer() {
        for (int attempt = 0; attempt < 40 && !server_; ++attempt) {
            const int display = 100 + (getpid() + attempt * 7) % 400;
            const std::string number = std::to_string(display);
            if (fs::exists("/tmp/.X" + number + "-lock") || fs::exists("/tmp/.X11-unix/X" + number))
                continue;
            StartOptions options;
            options.killAfterSeconds = 900;
            auto server = std::make_unique<StartedProgram>(
                "/usr/bin/Xvfb",
                std::vector<std::string>{
                    ":" + number, "-screen", "0",
                    std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24",
                    // A black root window, not the default weave: the
                    // screen before any window is one colour.
                    "-br", "-nolisten", "tcp"},
                "/", options);
            // Ready once its socket is there; a number taken meanwhile by
            // another server ends this one, and the next number is tried.
            const auto deadline = Clock::now() + std::chrono::seconds(30);
            while (Clock::now() < deadline && !server->HasEnded() &&
                   !fs::exists("/tmp/.X11-unix/X" + number))
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!server->HasEnded() && fs::exists("/tmp/.X11-unix/X" + number)) {
                server_ = std::move(server);
                display_ = ":" + number;
            }
        }
    }
    ~XServer() {
        // SIGTERM lets it remove its lock file and socket.
        if (server_) {
            server_->Signal(SIGTERM);
            server_->Wait();
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Running() const { return server_ != nullptr; }
    const std::string& Display() const { return display_; }

    std::optional<RgbImage> Screenshot() const {
        const BinaryRun dump =
            RunProgram("/usr/bin/xwd", {"-root", "-silent", "-display", display_}, "/");
        if (dump.exitStatus != 0) return std::nullopt;
        return DecodeXwd(dump.out);
    }

  private:
    std::unique_ptr<StartedProgram> server_;
    std::string display_;
};

// The installed show and the whole way to a screen: the export of a deck of
// two colours, installed and unpacked as a terminal receives it, an X
// server, and a kiosk started on the show's start.html in a namespace of
// its own, whose view of /etc a command line given prepares.
class KioskSession : public ::testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "binding the test's policy in place needs root";
        for (const char* program : {"/usr/bin/Xvfb", "/usr/bin/xwd", "/usr/bin/openbox",
                                    "/usr/bin/unshare", "/usr/bin/unzip", kChromium, kFirefox})
            if (!IsExecutable(program)) GTEST_SKIP() << "no " << program;

        const PostgresTestDatabase& db = TestDatabase::Get();
        ProductTree tree;
        tree.InstallRealArchiver();
        WriteConnectionSettings(tree.SettingsFile(), db.Settings());
        WriteBytes(tree.Presentations() / "_Eigene.gif", "GIF89a preview");
        const std::string rows =
            "FROM Ovsystem.O2006TrmDatei WHERE TrdLiz = 'KIO' AND TrdMnd = '1'";
        db.Query("DELETE " + rows);

        const RgbImage::Pixel orange{230, 120, 20}, teal{20, 120, 200};
        const fs::path deck = scratch_.Path() / "deck.pdf";
        WriteBytes(deck, TwoColourPdf(orange, teal));
        const BinaryRun exported =
            RunProgram(SLIDEPUB_EXPORT_TOOL,
                       {"--picture-format", "png", "--width", std::to_string(kScreenWidth),
                        "--seconds", "3", deck.string(), kSpring},
                       tree.WorkDir(), {"TMPDIR=" + scratch_.Path().string()});
        ASSERT_EQ(exported.exitStatus, 0) << exported.err;
        const BinaryRun installed =
            tree.Run({"operator", kSpring, "KIO", "1"}, db.OdbcEnvironment());
        db.Query("DELETE " + rows);
        ASSERT_EQ(installed.exitStatus, 0) << installed.out << tree.ReadLog();
        const BinaryRun unpacked = RunProgram(
            "/usr/bin/unzip",
            {"-q", (tree.Presentations() / (kSpring + ".exc")).string(), "-d", Terminal().string()},
            scratch_.Path());
        ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.err;

        // The colours as the slides' pictures hold them.
        const auto first = ReadPng(Terminal() / (kSpring + "_slide0001.png"));
        const auto second = ReadPng(Terminal() / (kSpring + "_slide0002.png"));
        ASSERT_TRUE(first && second);
        firstColour_ = first->Centre();
        secondColour_ = second->Centre();
        ASSERT_FALSE(Near(firstColour_, secondColour_));
        fs::create_directories(Home());
    }

    fs::path Terminal() const { return scratch_.Path() / "terminal"; }
    fs::path Home() const { return scratch_.Path() / "home"; }
    fs::path Scratch() const { return scratch_.Path(); }

    // Starts "sh -c script" with the arguments in a mount and PID namespace
    // of its own on the X server: when its first process ends, the kernel
    // ends every process it started, window manager and browser. Then
    // waits for the show to fill the screen with its first slide, and
    // then with its second.
    void ExpectTheShowOnTheWholeScreen(const std::string& script,
                                       const std::vector<std::string>& arguments,
                                       const std::vector<std::string>& environment) {
        XServer x;
        ASSERT_TRUE(x.Running()) << "no free display for Xvfb";
        StartOptions options;
        options.killAfterSeconds = 900;
        options.extraEnvironment = BrowserEnvironment(Home());
        options.extraEnvironment.push_back("DISPLAY=" + x.Display());
        options.extraEnvironment.insert(options.extraEnvironment.end(), environment.begin(),
                                        environment.end());
        std::vector<std::string> args{
            "--mount",      "--propagation", "private", "--pid", "--fork", "--kill-child",
            "--mount-proc", "/bin/sh",       "-c",      script,  "sh"};
        args.insert(args.end(), arguments.begin(), arguments.end());
        StartedProgram session("/usr/bin/unshare", args, Home(), options);

        // Waits for a screen that the colour fills, and reports the last one
        // seen otherwise.
        std::string last = "no screenshot";
        auto awaitFilled = [&](RgbImage::Pixel colour, Clock::time_point deadline) {
            while (Clock::now() < deadline && !session.HasEnded()) {
                if (const auto screen = x.Screenshot()) {
                    const Coverage coverage = CoverageOf(*screen, colour);
                    if (coverage.whole >= 0.98 && coverage.top >= 0.98) return true;
                    std::ostringstream seen;
                    seen << coverage.whole * 100 << " % of the screen and " << coverage.top * 100
                         << " % of its top band in the slide's colour (" << Describe(*screen)
                         << ")";
                    last = seen.str();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
            return false;
        };
        // Every 0.2 s from the moment the first slide first filled the screen
        // (generous until then: a loaded machine starts a browser slowly)
        // for 10 s, nothing but one colour on the whole screen: the show's
        // start is when a browser would lay its bar or bubble over it.
        const auto started = Clock::now();
        std::optional<Clock::time_point> shownAt;
        std::vector<std::string> covered;
        int frames = 0;
        for (auto tick = started; !session.HasEnded(); tick += std::chrono::milliseconds(200)) {
            std::this_thread::sleep_until(tick);
            const auto now = Clock::now();
            if (shownAt ? now > *shownAt + std::chrono::seconds(10)
                        : now > started + std::chrono::seconds(180))
                break;
            const auto screen = x.Screenshot();
            if (!screen) continue;
            const Coverage coverage = CoverageOf(*screen, firstColour_);
            if (!shownAt && coverage.whole >= 0.98 && coverage.top >= 0.98) shownAt = now;
            if (!shownAt) continue;
            ++frames;
            const double seconds = std::chrono::duration<double>(now - *shownAt).count();
            if (const double other = ShareNotLikeTheCentre(*screen); other > 0.001) {
                std::ostringstream seen;
                seen << seconds << " s into the show " << other * 100
                     << " % of the screen unlike its "
                     << "centre (" << Describe(*screen) << ")";
                covered.push_back(seen.str());
            }
        }
        EXPECT_TRUE(covered.empty()) << covered.size() << " of " << frames
                                     << " screenshots show something over the show, first "
                                     << (covered.empty() ? "" : covered.front());
        const bool shown = shownAt.has_value() ||
                           awaitFilled(firstColour_, Clock::now() + std::chrono::seconds(5));
        EXPECT_TRUE(shown) << "the first slide never filled the screen: " << last;
        if (shown) {
            EXPECT_TRUE(awaitFilled(secondColour_, Clock::now() + std::chrono::seconds(60)))
                << "the show did not move on to its second slide: " << last;
        }
        EXPECT_FALSE(session.HasEnded()) << session.Wait().err;

        // unshare ignores SIGTERM while it waits; its end takes the
        // namespace's processes along.
        session.Signal(SIGKILL);
        session.Wait();
    }

  private:
    TempFolder scratch_;
    RgbImage::Pixel firstColour_{}, secondColour_{};
};

// The shipped session script and Chromium policy: the launcher's pop-up
// opens, and the show fills the screen by itself, without an address bar.
TEST_F(KioskSession, ChromiumShowsAnInstalledShowThroughItsLauncherOnTheWholeScreen) {
    const fs::path etcChromium = Scratch() / "etc-chromium";
    fs::create_directories(etcChromium / "policies" / "managed");
    fs::copy_file(kKioskFolder / "chromium-policy.json",
                  etcChromium / "policies" / "managed" / "slidepub-kiosk.json");
    ExpectTheShowOnTheWholeScreen(
        "mount --bind \"$1\" /etc/chromium && exec \"$2\"",
        {etcChromium.string(), (kKioskFolder / "slidepub-kiosk-session").string()},
        {"SLIDEPUB_KIOSK_URL=" + FileUrl(Terminal() / "start.html"),
         "SLIDEPUB_KIOSK_PROFILE=" + (Home() / "profile").string(),
         // Root's Chromium runs only without its sandbox; Xvfb has no GPU.
         "SLIDEPUB_KIOSK_FLAGS=--no-sandbox --disable-gpu"});
}

// The shipped Firefox ESR policy where Debian's Firefox reads it, in a view
// of /etc of the test's own (an overlay, since the folder need not exist),
// and Firefox in kiosk mode under the window manager: the launcher's
// pop-up opens and fills the screen.
TEST_F(KioskSession, FirefoxShowsAnInstalledShowThroughItsLauncherOnTheWholeScreen) {
    const fs::path overlay = Scratch() / "etc-overlay";
    fs::create_directories(overlay / "upper");
    fs::create_directories(overlay / "work");
    fs::create_directories(Home() / "profile");
    ExpectTheShowOnTheWholeScreen(
        "mount -t overlay overlay -o \"lowerdir=/etc,upperdir=$1/upper,workdir=$1/work\" /etc"
        " && mkdir -p /etc/firefox/policies && cp \"$2\" /etc/firefox/policies/policies.json"
        " && ready=\"$1/ready\" && { openbox --startup \"touch '$ready'\" & }"
        " && while [ ! -e \"$ready\" ]; do sleep 0.1; done"
        " && exec firefox-esr --kiosk --no-remote --profile \"$3\" \"$4\"",
        {overlay.string(), (kKioskFolder / "firefox-policies.json").string(),
         (Home() / "profile").string(), FileUrl(Terminal() / "start.html")},
        {});
}

}  // namespace
