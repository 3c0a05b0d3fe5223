// Clearing one waiting export safely: a plain "rm NAME_*" would take the
// files of "NAME_2017" along, and runs while an installation packs.
#include "export_removal.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "check_messages.h"
#include "check_report.h"
#include "export/original_script.h"
#include "export/presentation_name.h"
#include "export/product_folders.h"
#include "export/waiting_exports.h"
#include "platform/file_pattern.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/paths.h"
#include "preflight_checks.h"
#include "text/format_text.h"

namespace {

namespace fs = std::filesystem;

// The entries of the transfer folder that belong to the export: those whose
// export of the longest name, among the waiting ones and this one, is this.
std::vector<std::string> FilesOfExport(const std::string& presName) {
    std::vector<std::string> exports = WaitingExportNames(kTransferFolder);
    exports.push_back(presName);
    std::vector<std::string> own;
    for (const std::string& file : ExpandFilePattern(kTransferFolder, "*"))
        if (ExportOwningFile(exports, file) == presName) own.push_back(file);
    return own;
}

enum class Removal { Removed, Gone, Failed };

// Removes the transfer folder's entry of that name, its bytes as the listing
// gave them, without following a link at its name; a folder with what it
// holds (links in it removed as links). Only an entry that is no longer
// there counts as removed; Gone when there was none to remove.
Removal RemoveEntry(const std::string& name, std::string& reason) {
    std::error_code error;
    const std::uintmax_t count = fs::remove_all(NativeEntryPath(kTransferFolder, name), error);
    if (error) {
        reason = error.message();
        return Removal::Failed;
    }
    if (EntryTypeOf(kTransferFolder, name) != FileType::Missing) {
        reason = kRemovalStillThere;
        return Removal::Failed;
    }
    return count == 0 ? Removal::Gone : Removal::Removed;
}

void RemoveExport(CheckReport& report, const CheckState& state, const std::string& presName) {
    const std::string what = FormatText(kWhatRemoval, presName.c_str());
    if (!state.InWorkDir) return report.Add(Verdict::Skipped, what, kSkippedNoWorkDir);
    if (!IsAcceptablePresentationName(presName))
        return report.Add(Verdict::Failed, what, kRemovalNameRefused);
    FolderLock lock;
    switch (lock.TryTake(kTransferFolder)) {
        case FolderLock::Attempt::Taken:
            break;
        case FolderLock::Attempt::Unavailable:
            return report.Add(
                Verdict::Failed, what,
                FormatText(kExportNoTransferFolder, ShownPath(kTransferFolder).c_str()));
        case FolderLock::Attempt::Busy:
            std::fputs(kRemovalWaiting, stderr);
            if (!lock.Wait())
                return report.Add(
                    Verdict::Failed, what,
                    FormatText(kExportNoTransferFolder, ShownPath(kTransferFolder).c_str()));
            break;
    }

    std::string removed, reason;
    std::size_t count = 0;
    for (const std::string& file : FilesOfExport(presName)) {
        const Removal removal = RemoveEntry(file, reason);
        if (removal == Removal::Failed)
            return report.Add(
                Verdict::Failed, what,
                FormatText(kRemovalFailed, file.c_str(), reason.c_str(), count, removed.c_str()));
        if (removal == Removal::Gone) continue;
        removed += (removed.empty() ? "" : ", ") + file;
        ++count;
    }
    const std::string kept = OriginalScriptPath(kLogFolder, presName);
    std::string keptNote;
    if (FileTypeOf(kept) == FileType::Regular) {
        DropOriginalScript(kLogFolder, presName);
        keptNote = FormatText(kRemovalKeptOriginal, ShownPath(kept).c_str());
    }
    std::string others;
    for (const std::string& other : WaitingExportNames(kTransferFolder))
        if (other.rfind(presName + "_", 0) == 0) others += (others.empty() ? "" : ", ") + other;
    std::string detail = count == 0 ? std::string(kRemovalNothing)
                                    : FormatText(kRemovalDone, count, removed.c_str());
    detail += keptNote;
    if (!others.empty()) detail += FormatText(kRemovalOthersStay, others.c_str());
    report.Add(Verdict::Ok, what, detail);
}

}  // namespace

int RunExportRemoval(const std::string& dir, const std::string& presName) {
    CheckReport report(stdout);
    CheckState state;
    CheckWorkingDirectory(report, state, dir);
    RemoveExport(report, state, presName);
    report.PrintSummary();
    return report.ExitStatus();
}
