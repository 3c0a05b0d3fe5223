// The way from the presentations folder to the screens, whole: a show
// exported by the real slidepub-export and installed by the real installer
// against the throwaway PostgreSQL, published by the real slidepub-publish,
// served by a real nginx on a loopback port with the package's own server
// configuration (only its root and port changed), and played by headless
// Chromium from the show's stable URL. While the browser plays it, the
// show is replaced the way the deployment guide says and published again:
// every screenshot shows a slide of one version (or a cross-fade between
// two of its slides), never a missing picture and never a slide of the old
// version after one of the new; the browser ends on the new version, and
// the old version's files go once they are due.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/browser.h"
#include "support/browser_devtools.h"
#include "support/http_file_server.h"
#include "support/pdf_maker.h"
#include "support/product_tree.h"
#include "support/started_program.h"
#include "support/test_database.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using Clock = std::chrono::steady_clock;
using Pixel = RgbImage::Pixel;

const std::string kSpring = "Messe Fr\xC3\xBChjahr";
constexpr int kWidth = 640;
constexpr int kHeight = 360;

// A PDF of 16:9 pages, each filled with one colour.
std::string ColourPdf(const std::vector<Pixel>& colours) {
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (const Pixel& c : colours) {
        std::ostringstream fill;
        fill << c.r / 255.0 << ' ' << c.g / 255.0 << ' ' << c.b / 255.0 << " rg 0 0 320 180 re f\n";
        const std::size_t page = objects.size() + 1;
        kids += std::to_string(page) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 320 180] /Contents " +
                          std::to_string(page + 1) + " 0 R >>");
        objects.push_back(PdfStream(fill.str()));
    }
    objects[1] =
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(colours.size()) + " >>";
    return PdfOfObjects(objects);
}

bool Near(Pixel a, Pixel b, int tolerance = 16) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// True when c lies on the way from p to q: a cross-fade's moment.
bool Between(Pixel c, Pixel p, Pixel q) {
    const int d[3] = {q.r - p.r, q.g - p.g, q.b - p.b};
    const int at = std::abs(d[0]) >= std::abs(d[1]) && std::abs(d[0]) >= std::abs(d[2]) ? 0
                   : std::abs(d[1]) >= std::abs(d[2])                                   ? 1
                                                                                        : 2;
    const int from[3] = {p.r, p.g, p.b}, seen[3] = {c.r, c.g, c.b};
    if (d[at] == 0) return Near(c, p);
    const double t = static_cast<double>(seen[at] - from[at]) / d[at];
    if (t < -0.05 || t > 1.05) return false;
    for (int i = 0; i < 3; ++i)
        if (std::abs(from[i] + t * d[i] - seen[i]) > 16) return false;
    return true;
}

std::string Describe(Pixel c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// The show's slide colours as its pictures hold them, and whether a colour
// is one of them or a fade between two.
struct Version {
    std::vector<Pixel> Colours;
    bool Shows(Pixel c) const {
        for (const Pixel& p : Colours)
            for (const Pixel& q : Colours)
                if (Between(c, p, q)) return true;
        return false;
    }
};

int FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

bool Answers(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// The text with `from` replaced by `to`, which must stand in it once.
std::string ReplacedOnce(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "the shipped configuration has no '" << from << "'";
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// nginx in the foreground with the package's server block, its root and
// port the test's, and the rest of its main configuration in a folder of
// its own; until the object goes.
class Nginx {
  public:
    Nginx(const fs::path& folder, const fs::path& root) {
        fs::create_directories(folder / "temp");
        for (int attempt = 0; attempt < 5 && !server_; ++attempt) {
            port_ = FreeLoopbackPort();
            std::string site =
                ReadBytes(fs::path(SLIDEPUB_SOURCE_DIR) / "doc" / "nginx" / "slidepub-shows.conf");
            site =
                ReplacedOnce(site, "listen 80;", "listen 127.0.0.1:" + std::to_string(port_) + ";");
            site = ReplacedOnce(site, "root /var/www/slidepub;", "root " + root.string() + ";");
            WriteBytes(folder / "site.conf", site);
            const std::string temp = (folder / "temp").string();
            WriteBytes(folder / "nginx.conf",
                       "daemon off;\npid " + (folder / "nginx.pid").string() + ";\nerror_log " +
                           (folder / "error.log").string() +
                           ";\nevents {}\nhttp {\n    include /etc/nginx/mime.types;\n"
                           "    default_type application/octet-stream;\n    access_log " +
                           (folder / "access.log").string() + ";\n    client_body_temp_path " +
                           temp + ";\n    proxy_temp_path " + temp + ";\n    fastcgi_temp_path " +
                           temp + ";\n    uwsgi_temp_path " + temp + ";\n    scgi_temp_path " +
                           temp + ";\n    include " + (folder / "site.conf").string() + ";\n}\n");
            StartOptions options;
            options.killAfterSeconds = 600;
            auto server = std::make_unique<StartedProgram>(
                "/usr/sbin/nginx",
                std::vector<std::string>{"-e", (folder / "error.log").string(), "-p",
                                         folder.string(), "-c", (folder / "nginx.conf").string()},
                folder, options);
            const auto deadline = Clock::now() + std::chrono::seconds(20);
            while (Clock::now() < deadline && !server->HasEnded() && !Answers(port_))
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!server->HasEnded() && Answers(port_)) server_ = std::move(server);
        }
        error_ = folder / "error.log";
    }
    ~Nginx() {
        // SIGQUIT: a graceful end of master and workers.
        if (server_) {
            server_->Signal(SIGQUIT);
            server_->Wait();
        }
    }
    Nginx(const Nginx&) = delete;
    Nginx& operator=(const Nginx&) = delete;

    bool Running() const { return server_ != nullptr; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::string ErrorLog() const { return fs::exists(error_) ? ReadBytes(error_) : ""; }

  private:
    std::unique_ptr<StartedProgram> server_;
    int port_ = 0;
    fs::path error_;
};

class PublishToTerminals : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* program : {kChromium, "/usr/sbin/nginx"})
            if (access(program, X_OK) != 0) GTEST_SKIP() << "no " << program;
        tree_.InstallRealArchiver();
        WriteConnectionSettings(tree_.SettingsFile(), db_.Settings());
        WriteBytes(tree_.Presentations() / "_Eigene.gif", "GIF89a preview");
        db_.Query("DELETE " + kRows);
        // The web server's workers run as another user than root's test,
        // and read what slidepub-publish wrote for them.
        fs::permissions(scratch_.Path(), fs::perms(0755));
        fs::create_directories(Served());
    }
    void TearDown() override { db_.Query("DELETE " + kRows); }

    fs::path Served() const { return scratch_.Path() / "served"; }
    fs::path Scratch() const { return scratch_.Path(); }

    // Exports the colours as the show, installs it (after taking away the
    // old version, as the deployment guide replaces a show) and publishes
    // it; the slides' colours as their pictures hold them.
    Version InstallAndPublish(const std::vector<Pixel>& colours, const std::string& deck) {
        db_.Query("DELETE " + kRows);
        fs::remove(tree_.Presentations() / (kSpring + ".exc"));
        fs::remove(tree_.Presentations() / (kSpring + ".gif"));
        const fs::path pdf = scratch_.Path() / (deck + ".pdf");
        WriteBytes(pdf, ColourPdf(colours));
        const BinaryRun exported =
            RunProgram(SLIDEPUB_EXPORT_TOOL,
                       {"--picture-format", "png", "--width", std::to_string(kWidth), "--seconds",
                        "2", pdf.string(), kSpring},
                       tree_.WorkDir(), {"TMPDIR=" + scratch_.Path().string()});
        EXPECT_EQ(exported.exitStatus, 0) << exported.err;
        const BinaryRun installed =
            tree_.Run({"operator", kSpring, "PUB", "1"}, db_.OdbcEnvironment());
        EXPECT_EQ(installed.exitStatus, 0) << installed.out << tree_.ReadLog();
        const BinaryRun published = Publish({kSpring});
        EXPECT_EQ(published.exitStatus, 0) << published.out << published.err;
        Version version;
        for (const char* picture : {"_slide0001.png", "_slide0002.png", "_slide0003.png"}) {
            const fs::path file = Newest() / (kSpring + picture);
            if (const auto image = fs::exists(file) ? ReadPng(file) : std::nullopt)
                version.Colours.push_back(image->Centre());
        }
        EXPECT_EQ(version.Colours.size(), colours.size());
        return version;
    }

    BinaryRun Publish(const std::vector<std::string>& arguments) {
        std::vector<std::string> args{"--root", Served().string()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        return RunProgram(SLIDEPUB_PUBLISH_TOOL, args, tree_.WorkDir());
    }

    // The newest version folder of the show.
    fs::path Newest() const {
        std::vector<std::string> names = FolderNames(Served() / kSpring);
        std::erase_if(names, [](const std::string& n) { return n.empty() || n[0] != 'v'; });
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return std::stoi(a.substr(1)) < std::stoi(b.substr(1));
        });
        return names.empty() ? fs::path() : Served() / kSpring / names.back();
    }

    const PostgresTestDatabase& db_ = TestDatabase::Get();
    const std::string kRows = "FROM Ovsystem.O2006TrmDatei WHERE TrdLiz = 'PUB' AND TrdMnd = '1'";

  private:
    TempFolder scratch_;
    ProductTree tree_;
};

// What the browser showed at one moment: its page, the slide its body
// names, and the colour at the middle of its window.
struct Sample {
    double Seconds = 0;
    std::string Path;
    std::string Slide;
    Pixel Colour{};
    int VersionOfPath() const {
        if (Path.find("/v1/") != std::string::npos) return 1;
        if (Path.find("/v2/") != std::string::npos) return 2;
        return 0;
    }
};

std::string Describe(const Sample& sample) {
    std::ostringstream out;
    out << "at " << sample.Seconds << " s on " << sample.Path << " slide '" << sample.Slide
        << "', colour " << Describe(sample.Colour);
    return out.str();
}

TEST_F(PublishToTerminals, ABrowserPlayingTheShowEndsOnItsNewVersionWithoutAMissingPicture) {
    const Version first = InstallAndPublish({{230, 120, 20}, {20, 120, 200}}, "first");
    ASSERT_FALSE(HasFailure());
    Nginx nginx(Scratch() / "nginx", Served());
    ASSERT_TRUE(nginx.Running()) << nginx.ErrorLog();

    // The stable URL a terminal's kiosk opens: the show's entry page.
    ChromiumSession browser(kWidth, kHeight);
    browser.Open(nginx.Url("/" + UrlPath(kSpring) + "/"), false);

    // Sampled until the new version has shown each of its slides, the
    // replacement made in a thread of its own meanwhile, half-way through
    // the first version's second round.
    std::vector<Sample> samples;
    Version second;
    std::atomic<bool> replaced{false};
    std::thread replacing;
    std::vector<std::string> newSlidesSeen;
    const auto started = Clock::now();
    std::optional<Clock::time_point> playing;
    while (Clock::now() < started + std::chrono::seconds(120)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Sample sample;
        try {
            const std::string seen =
                browser
                    .Evaluate(
                        "location.pathname + '|' + "
                        "(document.body && document.body.getAttribute('data-slide') || '')")
                    .get<std::string>();
            sample.Path = seen.substr(0, seen.find('|'));
            sample.Slide = seen.substr(seen.find('|') + 1);
            sample.Colour = browser.Screenshot().Centre();
        } catch (const std::exception&) {
            continue;  // a page on its way in has no context to ask yet
        }
        const auto now = Clock::now();
        sample.Seconds = std::chrono::duration<double>(now - started).count();
        if (!playing) {
            if (sample.Slide.empty() || sample.VersionOfPath() == 0) continue;
            playing = now;
        }
        samples.push_back(sample);
        if (!replacing.joinable() && now > *playing + std::chrono::milliseconds(6000)) {
            replacing = std::thread([&] {
                second =
                    InstallAndPublish({{140, 40, 160}, {240, 220, 40}, {40, 170, 70}}, "second");
                replaced = true;
            });
        }
        if (replaced && sample.VersionOfPath() == 2 &&
            std::find(newSlidesSeen.begin(), newSlidesSeen.end(), sample.Slide) ==
                newSlidesSeen.end())
            newSlidesSeen.push_back(sample.Slide);
        if (newSlidesSeen.size() == 3) break;
    }
    if (replacing.joinable()) replacing.join();
    ASSERT_TRUE(playing) << "the show never started from its entry page";
    ASSERT_TRUE(replaced);
    ASSERT_EQ(second.Colours.size(), 3u);

    // One version at a time, whole: every moment shows a slide of the page's
    // version (the old page's last picture may stand while the new page
    // comes in), never a missing picture, never the old after the new.
    // (A page coming in may paint its first picture a moment before its
    // body names it: the colour, not the attribute, tells what is seen.)
    bool newShown = false, newPage = false;
    for (const Sample& sample : samples) {
        const bool old = first.Shows(sample.Colour), fresh = second.Shows(sample.Colour);
        EXPECT_TRUE(old || fresh) << "neither version's slide " << Describe(sample);
        if (sample.VersionOfPath() == 1) {
            EXPECT_FALSE(newPage) << "back on the old version " << Describe(sample);
            EXPECT_TRUE(old) << "the old version's page shows something else " << Describe(sample);
        } else {
            newPage = true;
            EXPECT_TRUE(fresh || !newShown)
                << "the old version's picture after the new's " << Describe(sample);
            newShown = newShown || (fresh && !old);
        }
    }
    EXPECT_EQ(newSlidesSeen.size(), 3u) << "the browser did not end on the new version; last "
                                        << (samples.empty() ? "" : Describe(samples.back()));
    std::cout << samples.size() << " samples over " << samples.back().Seconds << " s\n";

    // The old version goes once it is due; with no time to keep, at once.
    const BinaryRun tidied = Publish({"--keep-minutes", "0", kSpring});
    EXPECT_EQ(tidied.exitStatus, 0) << tidied.out;
    EXPECT_EQ(FolderNames(Served() / kSpring), (std::vector<std::string>{"index.html", "v2"}))
        << tidied.out;
}

}  // namespace
