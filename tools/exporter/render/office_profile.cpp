#include "exporter/render/office_profile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace {

namespace fs = std::filesystem;

std::string XmlEscaped(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

struct Setting {
    const char* path;
    const char* name;
    const char* value;  // "" for an empty string list
};

// Written into the user layer, where they stand over the installation's
// defaults and an administrator's settings that are not final.
constexpr Setting kSettings[] = {
    // Links to anything outside the document ("stealth mode"): blocked for
    // a document from anywhere but a trusted place, and there is none.
    {"/org.openoffice.Office.Common/Security/Scripting", "BlockUntrustedRefererLinks", "true"},
    {"/org.openoffice.Office.Common/Security/Scripting", "SecureURL", ""},
    {"/org.openoffice.Office.Common/Security/Scripting", "MacroSecurityLevel", "3"},
    {"/org.openoffice.Office.Common/Security/Scripting", "DisableMacrosExecution", "true"},
    {"/org.openoffice.Office.Common/Security/Scripting", "CheckDocumentEvents", "true"},
    {"/org.openoffice.Office.Common/Security/Scripting", "AllowedDocumentEventURLs", ""},
    // A zipped OpenDocument file's pictures are loaded without the check
    // above: whatever asks the network goes to a proxy on the discard port,
    // which refuses it or drops it, and never leaves the machine.
    {"/org.openoffice.Inet/Settings", "ooInetProxyType", "1"},
    {"/org.openoffice.Inet/Settings", "ooInetNoProxy", ""},
    {"/org.openoffice.Inet/Settings", "ooInetHTTPProxyName", "127.0.0.1"},
    {"/org.openoffice.Inet/Settings", "ooInetHTTPProxyPort", "9"},
    {"/org.openoffice.Inet/Settings", "ooInetHTTPSProxyName", "127.0.0.1"},
    {"/org.openoffice.Inet/Settings", "ooInetHTTPSProxyPort", "9"},
    {"/org.openoffice.Inet/Settings", "ooInetFTPProxyName", "127.0.0.1"},
    {"/org.openoffice.Inet/Settings", "ooInetFTPProxyPort", "9"},
    {"/org.openoffice.Inet/Settings", "ConnectTimeout", "1"},
    {"/org.openoffice.Office.Common/Filter/PDF/Export", "ReduceImageResolution", "false"},
};

// The proxy of kSettings for programs that read the environment instead
// (GStreamer's and GIO's network sources).
constexpr std::string_view kDeadProxy = "http://127.0.0.1:9";

// Office's default fonts and their metric-compatible substitutes.
constexpr std::pair<const char*, const char*> kFontAliases[] = {
    {"Calibri", "Carlito"},
    {"Calibri Light", "Carlito"},
    {"Cambria", "Caladea"},
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
};

bool WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return !out.fail();
}

std::string FontConfiguration(const std::string& workFolder) {
    const char* system = std::getenv("FONTCONFIG_FILE");
    std::string text =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
        "<fontconfig>\n  <include ignore_missing=\"yes\">" +
        XmlEscaped(system != nullptr && system[0] == '/' ? system : "/etc/fonts/fonts.conf") +
        "</include>\n";
    // The fonts the operator installed for their own account; the system's
    // configuration names them by a home that LibreOffice no longer has.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        text += "  <dir>" + XmlEscaped(std::string(dataHome) + "/fonts") + "</dir>\n";
    } else if (home != nullptr && home[0] == '/') {
        text += "  <dir>" + XmlEscaped(std::string(home) + "/.local/share/fonts") + "</dir>\n";
    }
    if (home != nullptr && home[0] == '/')
        text += "  <dir>" + XmlEscaped(std::string(home) + "/.fonts") + "</dir>\n";
    text += "  <cachedir>" + XmlEscaped(workFolder + "/home/.cache/fontconfig") + "</cachedir>\n";
    for (const auto& [office, substitute] : kFontAliases)
        text += std::string("  <alias binding=\"same\"><family>") + office +
                "</family><accept><family>" + substitute + "</family></accept></alias>\n";
    return text + "</fontconfig>\n";
}

}  // namespace

bool WriteOfficeProfile(const std::string& profileFolder) {
    std::error_code error;
    const fs::path user = fs::path(profileFolder) / "user";
    fs::create_directories(user, error);
    if (error) return false;
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
        "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
    for (const Setting& setting : kSettings) {
        text += std::string("<item oor:path=\"") + setting.path + "\"><prop oor:name=\"" +
                setting.name + "\" oor:op=\"fuse\"><value>" + setting.value +
                "</value></prop></item>\n";
    }
    return WriteFile(user / "registrymodifications.xcu", text + "</oor:items>\n");
}

std::vector<std::string> PrepareOfficeEnvironment(const std::string& workFolder) {
    const std::string home = workFolder + "/home";
    const std::string runtime = workFolder + "/runtime";
    const std::string temporary = workFolder + "/tmp";
    std::error_code error;
    for (const std::string& folder :
         {home + "/.config", home + "/.cache", home + "/.local/share", runtime, temporary}) {
        fs::create_directories(folder, error);
        if (error) return {};
    }
    fs::permissions(runtime, fs::perms::owner_all, error);
    const std::string fonts = workFolder + "/fonts.conf";
    if (error || !WriteFile(fonts, FontConfiguration(workFolder))) return {};
    const std::string proxy(kDeadProxy);
    return {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
            "XDG_CACHE_HOME=" + home + "/.cache", "XDG_DATA_HOME=" + home + "/.local/share",
            "XDG_STATE_HOME=" + home + "/.local/state", "XDG_RUNTIME_DIR=" + runtime,
            "TMPDIR=" + temporary, "FONTCONFIG_FILE=" + fonts,
            // No session bus: nothing is started that would outlive the run.
            "DBUS_SESSION_BUS_ADDRESS=disabled:", "http_proxy=" + proxy, "https_proxy=" + proxy,
            "ftp_proxy=" + proxy, "all_proxy=" + proxy, "HTTP_PROXY=" + proxy,
            "HTTPS_PROXY=" + proxy, "FTP_PROXY=" + proxy, "ALL_PROXY=" + proxy,
            "no_proxy=", "NO_PROXY="};
}

std::string_view MetricCompatibleFont(std::string_view office) {
    for (const auto& [name, substitute] : kFontAliases)
        if (office == name) return substitute;
    return {};
}
