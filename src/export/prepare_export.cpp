#include "export/prepare_export.h"

#include <initializer_list>

#include "driver/product_folders.h"
#include "driver/run_context.h"
#include "export/export_detection.h"
#include "export/export_files.h"
#include "export/line_list.h"
#include "export/script_patches.h"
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

constexpr std::string_view kArchiverOptions = " -q -m ";
constexpr std::string_view kArchiveExtension = ".exc";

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

std::string InTransferFolder(std::string_view fileName) {
    std::string path(kTransferFolder);
    path.append(fileName);
    return path;
}

void AppendQuoted(std::string& command, std::string_view first, std::string_view second = {},
                  std::string_view third = {}) {
    command.push_back('"');
    command.append(first);
    command.append(second);
    command.append(third);
    command.push_back('"');
}

}  // namespace

std::string BuildArchiveCommand(std::string_view presName, std::int32_t exportVersion) {
    std::string command(kArchiverPath);
    command.append(kArchiverOptions);
    AppendQuoted(command, kPresentationsFolder, presName, kArchiveExtension);
    command.push_back(' ');
    AppendQuoted(command, kLauncherFileName);
    command.push_back(' ');
    AppendQuoted(command, kDescriptorFileName);
    command.push_back(' ');
    AppendQuoted(command, MainPageName(presName));
    command.push_back(' ');
    AppendQuoted(command, ExportFilesPattern(presName, exportVersion));
    return command;
}

std::int32_t PrepareExport(std::string_view scriptPath, std::string_view presName) {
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
    StagedFile stagedScript(kTransferFolder), stagedLauncher(kTransferFolder),
        stagedDescriptor(kTransferFolder);
    const bool written = WriteStaged(stagedScript, script) &&
                         WriteStaged(stagedLauncher, launcher) &&
                         WriteStaged(stagedDescriptor, descriptor);
    LineListDispose(script);
    if (!written) return kPreparationFailed;
    // The script last: whatever fails before, it is still the original.
    if (!stagedLauncher.PutInPlaceOf(InTransferFolder(kLauncherFileName)) ||
        !stagedDescriptor.PutInPlaceOf(InTransferFolder(kDescriptorFileName)) ||
        !stagedScript.PutInPlaceOf(scriptPath))
        return kPreparationFailed;

    RunContext& run = CurrentRun();
    run.ArchiveCommand = BuildArchiveCommand(presName, run.ExportVersion);
    return 0;
}
