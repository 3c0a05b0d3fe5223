#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/http_file_server.h"
#include "support/started_program.h"
#include "support/test_files.h"

// Real browsers driven headless for the player's tests: Debian's Chromium
// and Firefox ESR, each run with a fresh profile of its own that goes with
// the call, no network services and nothing shared between runs. POSIX only.

namespace testing_support {

inline constexpr char kChromium[] = "/usr/bin/chromium";
inline constexpr char kFirefox[] = "/usr/bin/firefox-esr";

// A picture as rows of RGB bytes, top row first.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    struct Pixel {
        std::uint8_t r, g, b;
        bool operator==(const Pixel&) const = default;
    };
    Pixel At(int x, int y) const;
    Pixel Centre() const { return At(width / 2, height / 2); }
};

// Writes a PNG of one colour.
void WriteSolidPng(const std::filesystem::path& path, int width, int height,
                   RgbImage::Pixel colour);

// The PNG decoded, or nothing when it cannot be read.
std::optional<RgbImage> ReadPng(const std::filesystem::path& path);
std::optional<RgbImage> DecodePng(const std::string& bytes);

// True when every pixel has the same colour: a page that shows nothing.
bool PngIsBlank(const RgbImage& image);

// The file's file:// URL, every byte outside the unreserved set
// percent-encoded (the product's folders hold a blank).
std::string FileUrl(const std::filesystem::path& path);

// The page's DOM as Chromium serialises it after running the page's timers
// for budgetMs of virtual time (a ChromiumSession's, in its slices).
std::string ChromiumDumpDom(const std::string& url, int budgetMs);

// A screenshot of the page after budgetMs of virtual time, its window
// width x height. A browser that hangs is tried again, twice.
std::optional<RgbImage> ChromiumScreenshot(const std::string& url, int budgetMs, int width,
                                           int height);

// A screenshot by Firefox once the page has loaded.
std::optional<RgbImage> FirefoxScreenshot(const std::string& url, int width, int height);

// The URLs of the pages open in a headless Chromium that was started on url
// with the extra flags, once a page whose URL ends in waitFor is open or
// waitSeconds have passed. Read from Chromium's DevTools target list.
std::vector<std::string> ChromiumOpenPages(const std::string& url,
                                           const std::vector<std::string>& extraFlags,
                                           const std::string& waitFor, int waitSeconds);

// The file server's earlier name here, for tests written against it.
using LocalFileServer = HttpFileServer;

// Firefox headless on a page, a fresh profile of its own, until the object
// goes; what the page does is seen through what it asks an HttpFileServer.
class FirefoxPage {
  public:
    FirefoxPage(const std::string& url, int width, int height);
    ~FirefoxPage();
    FirefoxPage(const FirefoxPage&) = delete;
    FirefoxPage& operator=(const FirefoxPage&) = delete;

  private:
    TempFolder home_;
    std::unique_ptr<StartedProgram> program_;
};

// The flags and environment every start of Chromium here gets: headless, no
// network services, the profile and home folders given.
std::vector<std::string> ChromiumFlags(const std::filesystem::path& profile);
std::vector<std::string> BrowserEnvironment(const std::filesystem::path& home);

// The value of an attribute of the serialised DOM's <body> element; nothing
// when the body does not carry it.
std::optional<std::string> BodyAttribute(const std::string& dom, const std::string& attribute);

}  // namespace testing_support
