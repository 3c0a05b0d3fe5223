#pragma once

#include <optional>
#include <string>
#include <string_view>

// The browser a site names for its terminals, and the picture formats it
// shows. A terminal's kiosk reads /etc/default/slidepub-kiosk; the site
// names its terminals' browser there as
//
//   SLIDEPUB_KIOSK_BROWSER="firefox-esr 60"
//
// (a name and the major version), for this check alone: the shipped session
// starts Debian's chromium, and every current Chromium and Firefox ESR
// shows WebP, so a site that names nothing is taken to run one of them.
// SLIDEPUB_KIOSK_DEFAULTS names another file (a copy of the terminals'
// settings kept on the product's server).

inline constexpr char kKioskDefaultsFile[] = "/etc/default/slidepub-kiosk";
inline constexpr char kKioskDefaultsVariable[] = "SLIDEPUB_KIOSK_DEFAULTS";
inline constexpr char kKioskBrowserSetting[] = "SLIDEPUB_KIOSK_BROWSER";

struct TerminalBrowser {
    std::string Name;      // as the site wrote it, lower case: "firefox-esr"
    int MajorVersion = 0;  // 0 where the site gave none
    std::string Source;    // the file that names it
};

// The browser named in the kiosk's settings; empty where no file or no
// setting is there. A setting that names no browser is returned with an
// empty Name.
std::optional<TerminalBrowser> NamedTerminalBrowser();

// The same from a settings file's text (shell assignments, one a line).
std::optional<TerminalBrowser> TerminalBrowserIn(std::string_view settings, std::string source);

enum class WebpSupport { Shows, DoesNotShow, Unknown };

// Whether that browser shows WebP pictures: Chromium and Chrome from 32,
// Firefox and Firefox ESR from 65, Safari from 14, Edge from 18, Opera
// from 19; never Internet Explorer. Unknown for another browser, or a known
// one without its version.
WebpSupport ShowsWebp(const TerminalBrowser& browser);
