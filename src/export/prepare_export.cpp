#include "export/prepare_export.h"

#include <new>
#include <string>
#include <utility>

#include "export/export_files.h"
#include "export/line_list.h"
#include "export/script_patches.h"
#include "platform/paths.h"
#include "platform/staged_file.h"
#include "text/hex.h"

namespace {

// The launcher page opens the main page in a full-screen window; the line
// holding the page's name has no semicolon.
constexpr std::string_view kLauncherDoctype =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">";
constexpr std::string_view kLauncherBody = "<HTML><HEAD></HEAD><BODY>";
constexpr std::string_view kLauncherScript = "<SCRIPT LANGUAGE=\"JavaScript\">";
constexpr std::string_view kLauncherOpenBeforeName = "var temp_win=window.open(\"";
constexpr std::string_view kLauncherOpenAfterName = "\",\"Pr\xE4sentation\",\"fullscreen\")";
constexpr std::string_view kLauncherEnd = "</SCRIPT></BODY></HTML>";

constexpr std::string_view kDescriptorSection = "[ExtPres]";
constexpr std::string_view kDescriptorProgram = "PrgName=start.html";

// The main page "<name>.htm" as the launcher's relative URL. Letters,
// digits, blanks and "-._" stand as they are, so a plain name keeps the
// bytes the product always wrote. Every other byte is percent-encoded: "#"
// and "?" would end the path, "%" would start an escape, a quote would end
// the script's text, and the page has no charset, so a browser reads it as
// Windows-1252 and would turn a UTF-8 name into other letters. Percent-
// encoded, the bytes reach the file as they are on disk. On Windows the
// bytes beyond ASCII are letters of that very code page, which the browser
// resolves to the file's Unicode name; they stand as they are.
std::string LauncherTarget(std::string_view presName) {
    const bool ansiNames = PlatformFileNameBytes() == FileNameBytes::AnsiCodePage;
    std::string target;
    for (char c : MainPageName(presName)) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == ' ' || byte == '-' ||
                           byte == '.' || byte == '_' || (ansiNames && byte >= 0x80);
        if (plain) {
            target += c;
        } else {
            target += '%';
            AppendHexUpperCase(target, std::string_view(&c, 1));
        }
    }
    return target;
}

// Writes the lines whole into a new file of the transfer folder, to be put in
// place once all three files are written.
bool WriteStaged(StagedFile& staged, const LineList& list) {
    return staged.Stream() != nullptr && LineListWriteStream(list, staged.Stream()) &&
           staged.Finish();
}

}  // namespace

std::int32_t PrepareExport(std::string_view transferFolder, std::string_view scriptPath,
                           std::string_view presName) {
    LineList script = LineListRead(scriptPath);
    if (script.empty()) return kPreparationFailed;
    LineList launcher, descriptor;
    // Out of memory here fails the stage before a file is touched; a script
    // patched only in part is never written.
    try {
        PatchScriptSet1(script);
        PatchScriptSet2(script);
        std::string openLine(kLauncherOpenBeforeName);
        openLine.append(LauncherTarget(presName));
        openLine.append(kLauncherOpenAfterName);
        launcher = {std::string(kLauncherDoctype), std::string(kLauncherBody),
                    std::string(kLauncherScript), std::move(openLine), std::string(kLauncherEnd)};
        descriptor = {std::string(kDescriptorSection), std::string(kDescriptorProgram)};
    } catch (const std::bad_alloc&) {
        return kPreparationFailed;
    }

    // The player script's stand-in lies in the transfer folder too, also for
    // the 2000 layout, where the export folder's pattern would take it.
    StagedFile stagedScript(transferFolder), stagedLauncher(transferFolder),
        stagedDescriptor(transferFolder);
    const bool written = WriteStaged(stagedScript, script) &&
                         WriteStaged(stagedLauncher, launcher) &&
                         WriteStaged(stagedDescriptor, descriptor);
    if (!written) return kPreparationFailed;
    // The script last: whatever fails before, it is still the original.
    if (!stagedLauncher.PutInPlaceOf(PathInFolder(transferFolder, kLauncherFileName)) ||
        !stagedDescriptor.PutInPlaceOf(PathInFolder(transferFolder, kDescriptorFileName)) ||
        !stagedScript.PutInPlaceOf(scriptPath))
        return kPreparationFailed;

    return 0;
}
