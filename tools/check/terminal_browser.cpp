/*
 * Finds the browser a site names for its kiosk terminals and judges from a fixed table whether it
 * shows WebP. NamedTerminalBrowser picks the settings file (the environment variable when it is
 * set and non-empty, else the fixed path), reads it under a size cap and hands the text to
 * TerminalBrowserIn, which scans its shell-style assignments. ShowsWebp then compares the result's
 * name and major version with kFirstShowingWebp.
 */
#include "terminal_browser.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/files.h"

namespace {

// A settings file of a few lines; more is not one.
constexpr std::uint64_t kMaxSettingsBytes = 1 << 20;

// One row of the WebP table: a lower-case browser name and the first major version that shows
// WebP.
struct FirstShowing {
    const char* name;
    int version;  // 0: never
};

constexpr FirstShowing kFirstShowingWebp[] = {
    {"chromium", 32},
    {"chrome", 32},
    {"google-chrome", 32},
    {"firefox", 65},
    {"firefox-esr", 65},
    {"safari", 14},
    {"edge", 18},
    {"opera", 19},
    {"msie", 0},
    {"ie", 0},
    {"internet-explorer", 0},
};

std::string Lowered(std::string_view text) {
    std::string lowered;
    for (char c : text) lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

// The value of an assignment as a shell reads a plain one: quotes taken
// off.
std::string Unquoted(std::string_view value) {
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

}  // namespace

std::optional<TerminalBrowser> TerminalBrowserIn(std::string_view settings, std::string source) {
    std::optional<TerminalBrowser> named;
    std::istringstream lines{std::string(settings)};
    std::string line;
    const std::string key = std::string(kKioskBrowserSetting) + "=";
    while (std::getline(lines, line)) {
        std::string_view text(line);
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        // Only a line that begins with the key, after blanks and an optional "export ", counts; a
        // line starting with "#" never matches.
        if (text.rfind("export ", 0) == 0) text.remove_prefix(7);
        if (text.rfind(key, 0) != 0) continue;
        // The last assignment counts, as in the shell.
        TerminalBrowser browser;
        browser.Source = source;
        // Example: SLIDEPUB_KIOSK_BROWSER="Firefox-ESR 60" gives Name "firefox-esr" and
        // MajorVersion 60; without a second word atoi reads "" as 0, and an empty value leaves
        // Name empty.
        std::istringstream words(Lowered(Unquoted(text.substr(key.size()))));
        std::string version;
        words >> browser.Name >> version;
        browser.MajorVersion = std::atoi(version.c_str());
        named = browser;
    }
    return named;
}

std::optional<TerminalBrowser> NamedTerminalBrowser() {
    const char* chosen = std::getenv(kKioskDefaultsVariable);
    const std::string file = chosen != nullptr && chosen[0] != '\0' ? chosen : kKioskDefaultsFile;
    const std::optional<std::string> settings = ReadFileBytes(file, kMaxSettingsBytes);
    if (!settings) return std::nullopt;
    return TerminalBrowserIn(*settings, file);
}

WebpSupport ShowsWebp(const TerminalBrowser& browser) {
    for (const FirstShowing& known : kFirstShowingWebp) {
        if (browser.Name != known.name) continue;
        if (known.version == 0) return WebpSupport::DoesNotShow;
        if (browser.MajorVersion <= 0) return WebpSupport::Unknown;
        // Example: firefox-esr 60 against its row's 65 gives DoesNotShow; 65 or later gives Shows.
        return browser.MajorVersion >= known.version ? WebpSupport::Shows
                                                     : WebpSupport::DoesNotShow;
    }
    return WebpSupport::Unknown;
}
