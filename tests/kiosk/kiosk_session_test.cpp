// The terminal's kiosk as the deployment guide sets it up, on a real X
// server: Xvfb, the shipped session script doc/kiosk/slidepub-kiosk-session
// (its window manager and its Chromium flags) and the shipped Chromium
// policy, on a show whose name has an umlaut, exported by the real
// slidepub-export, installed by the real installer against the throwaway
// PostgreSQL, unpacked as a terminal receives it and opened through its
// start.html. A screenshot of the whole X screen shows the show filling it,
// with no address bar, and moving on to its next slide.
//
// Chromium reads its policies from /etc/chromium/policies alone; the session
// runs in a mount namespace of its own in which the test's copy of the
// policy is bound there, so the machine's /etc never changes. That needs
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
        objects.push_back("<< /Length " + std::to_string(contents[page].size()) + " >>\nstream\n" +
                          contents[page] + "endstream");
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        const std::string digits = std::to_string(offset);
        pdf += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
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
                    "-nolisten", "tcp"},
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

class KioskSession : public ::testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "binding the test's policy in place needs root";
        for (const char* program : {"/usr/bin/Xvfb", "/usr/bin/xwd", "/usr/bin/openbox",
                                    "/usr/bin/unshare", "/usr/bin/unzip", kChromium})
            if (!IsExecutable(program)) GTEST_SKIP() << "no " << program;
    }
};

TEST_F(KioskSession, ShowsAnInstalledShowThroughItsLauncherOnTheWholeScreenAndPlaysIt) {
    const PostgresTestDatabase& db = TestDatabase::Get();
    ProductTree tree;
    TempFolder scratch;
    tree.InstallRealArchiver();
    WriteConnectionSettings(tree.SettingsFile(), db.Settings());
    WriteBytes(tree.Presentations() / "_Eigene.gif", "GIF89a preview");
    db.Query("DELETE FROM Ovsystem.O2006TrmDatei WHERE TrdLiz = 'KIO' AND TrdMnd = '1'");

    const RgbImage::Pixel orange{230, 120, 20}, teal{20, 120, 200};
    const fs::path deck = scratch.Path() / "deck.pdf";
    WriteBytes(deck, TwoColourPdf(orange, teal));
    const BinaryRun exported = RunProgram(
        SLIDEPUB_EXPORT_TOOL,
        {"--width", std::to_string(kScreenWidth), "--seconds", "3", deck.string(), kSpring},
        tree.WorkDir(), {"TMPDIR=" + scratch.Path().string()});
    ASSERT_EQ(exported.exitStatus, 0) << exported.err;
    const BinaryRun installed = tree.Run({"operator", kSpring, "KIO", "1"}, db.OdbcEnvironment());
    ASSERT_EQ(installed.exitStatus, 0) << installed.out << tree.ReadLog();
    const fs::path terminal = scratch.Path() / "terminal";
    const BinaryRun unpacked = RunProgram(
        "/usr/bin/unzip",
        {"-q", (tree.Presentations() / (kSpring + ".exc")).string(), "-d", terminal.string()},
        scratch.Path());
    ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.err;
    db.Query("DELETE FROM Ovsystem.O2006TrmDatei WHERE TrdLiz = 'KIO' AND TrdMnd = '1'");

    // The colours as the slides' pictures hold them.
    const auto first = ReadPng(terminal / (kSpring + "_slide0001.png"));
    const auto second = ReadPng(terminal / (kSpring + "_slide0002.png"));
    ASSERT_TRUE(first && second);
    const RgbImage::Pixel firstColour = first->Centre(), secondColour = second->Centre();
    ASSERT_FALSE(Near(firstColour, secondColour));

    // The policy where Chromium reads it, in the session's own view of /etc.
    const fs::path etcChromium = scratch.Path() / "etc-chromium";
    fs::create_directories(etcChromium / "policies" / "managed");
    fs::copy_file(kKioskFolder / "chromium-policy.json",
                  etcChromium / "policies" / "managed" / "slidepub-kiosk.json");

    XServer x;
    ASSERT_TRUE(x.Running()) << "no free display for Xvfb";
    const fs::path home = scratch.Path() / "home";
    fs::create_directories(home);
    StartOptions options;
    options.killAfterSeconds = 900;
    options.extraEnvironment = BrowserEnvironment(home);
    options.extraEnvironment.push_back("DISPLAY=" + x.Display());
    options.extraEnvironment.push_back("SLIDEPUB_KIOSK_URL=" + FileUrl(terminal / "start.html"));
    options.extraEnvironment.push_back("SLIDEPUB_KIOSK_PROFILE=" + (home / "profile").string());
    // Root's Chromium runs only without its sandbox; Xvfb has no GPU.
    options.extraEnvironment.push_back("SLIDEPUB_KIOSK_FLAGS=--no-sandbox --disable-gpu");
    // A PID namespace too: when the session's first process ends, the
    // kernel ends every process it started, window manager and browser.
    StartedProgram session(
        "/usr/bin/unshare",
        {"--mount", "--propagation", "private", "--pid", "--fork", "--kill-child", "--mount-proc",
         "/bin/sh", "-c", "mount --bind \"$1\" /etc/chromium && exec \"$2\"", "sh",
         etcChromium.string(), (kKioskFolder / "slidepub-kiosk-session").string()},
        home, options);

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
                     << " % of its top band in the slide's colour (" << Describe(*screen) << ")";
                last = seen.str();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return false;
    };
    // Generous: a loaded machine starts a browser slowly, and the slides
    // take 3 s each (4 with the fade).
    ASSERT_TRUE(awaitFilled(firstColour, Clock::now() + std::chrono::seconds(180)))
        << "the first slide never filled the screen: " << last;
    EXPECT_TRUE(awaitFilled(secondColour, Clock::now() + std::chrono::seconds(60)))
        << "the show did not move on to its second slide: " << last;
    EXPECT_FALSE(session.HasEnded()) << session.Wait().err;

    // unshare ignores SIGTERM while it waits; its end takes the namespace's
    // processes along.
    session.Signal(SIGKILL);
    session.Wait();
}

}  // namespace
