#include "export/prepare_export.h"

#include <initializer_list>

#include "export/line_list.h"
#include "export/script_patches.h"
#include "platform/paths.h"
#include "platform/staged_file.h"

namespace {

// The launcher page opens the main page in a full-screen window. The name
// is inserted unchanged; the line holding it has no semicolon.
constexpr std::string_view kLauncherDoctype =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">";
constexpr std::string_view kLauncherBody = "<HTML><HEAD></HEAD><BODY>";
constexpr std::string_view kLauncherScript = "<SCRIPT LANGUAGE=\"JavaScript\">";
constexpr std::string_view kLauncherOpenBeforeName = "var temp_win=window.open(\"";
constexpr std::string_view kLauncherOpenAfterName = ".htm\",\"Pr\xE4sentation\",\"fullscreen\")";
constexpr std::string_view kLauncherEnd = "</SCRIPT></BODY></HTML>";

constexpr std::string_view kDescriptorSection = "[ExtPres]";
constexpr std::string_view kDescriptorProgram = "PrgName=start.html";

// Writes the lines whole into a new file of the transfer folder, to be put in
// place once all three files are written.
bool WriteStaged(StagedFile& staged, const LineListHandle& list) {
    return staged.Stream() != nullptr && LineListWriteStream(list, staged.Stream()) == 1 &&
           staged.Finish();
}

LineListHandle LinesOf(std::initializer_list<std::string_view> lines) {
    LineListHandle list;
    for (std::string_view line : lines) {
        if (LineListAppend(list, line) == 0) return {};
    }
    return list;
}

}  // namespace

std::int32_t PrepareExport(std::string_view transferFolder, std::string_view scriptPath,
                           std::string_view presName) {
    LineListHandle script = LineListRead(scriptPath);
    if (!script) return kPreparationFailed;
    PatchScriptSet1(*script);
    PatchScriptSet2(*script);

    std::string openLine(kLauncherOpenBeforeName);
    openLine.append(presName);
    openLine.append(kLauncherOpenAfterName);
    const LineListHandle launcher =
        LinesOf({kLauncherDoctype, kLauncherBody, kLauncherScript, openLine, kLauncherEnd});
    const LineListHandle descriptor = LinesOf({kDescriptorSection, kDescriptorProgram});

    // The player script's stand-in lies in the transfer folder too, also for
    // the 2000 layout, where the export folder's pattern would take it.
    StagedFile stagedScript(transferFolder), stagedLauncher(transferFolder),
        stagedDescriptor(transferFolder);
    const bool written = WriteStaged(stagedScript, script) &&
                         WriteStaged(stagedLauncher, launcher) &&
                         WriteStaged(stagedDescriptor, descriptor);
    LineListDispose(script);
    if (!written) return kPreparationFailed;
    // The script last: whatever fails before, it is still the original.
    if (!stagedLauncher.PutInPlaceOf(PathInFolder(transferFolder, kLauncherFileName)) ||
        !stagedDescriptor.PutInPlaceOf(PathInFolder(transferFolder, kDescriptorFileName)) ||
        !stagedScript.PutInPlaceOf(scriptPath))
        return kPreparationFailed;

    return 0;
}
