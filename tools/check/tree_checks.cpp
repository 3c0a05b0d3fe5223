// The product tree around the working directory: folders, the archiver, the
// log folder and the transfer folder's lock.
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include "check_messages.h"
#include "driver/tree_owner.h"
#include "export/product_folders.h"
#include "platform/directory.h"
#include "platform/file_owner.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/staged_file.h"
#include "preflight_checks.h"
#include "text/format_text.h"

namespace {

namespace fs = std::filesystem;

// "-v" prints a page and ends; one that takes longer is broken.
constexpr int kArchiverSeconds = 30;
// Appended to the installer-form archiver path to make the command line given to RunProcess.
constexpr char kArchiverVersionOption[] = " -v";

// Every product path begins with this, from the working directory to the
// base folder.
constexpr std::string_view kToBase = "../../";
// The same prefix in installer form, with backslashes; WorkDirHint uses its length to cut it off
// kTransferFolder.
constexpr std::string_view kToBaseWindows = "..\\..\\";

// Takes an installer-form path (backslashes, relative to the working directory) and converts it
// with NativePath; any error reads as false, so an unreachable path counts as absent, and the same
// holds for Exists below.
bool IsFolder(std::string_view installerPath) {
    std::error_code error;
    return fs::is_directory(NativePath(installerPath), error);
}

bool Exists(std::string_view installerPath) {
    std::error_code error;
    return fs::exists(NativePath(installerPath), error);
}

// The outcome of ProbeFolderWrite; only Writable means the whole create, write and remove round
// went through.
enum class FolderWrite { Writable, CannotCreate, CannotWrite, CannotRemove };

// What the installer does in a folder: a new file created, written and
// removed again - under a name that no archive pattern matches, so that an
// installation running meanwhile never packs it. Tried, not judged by the
// folder's permissions: root writes where they say no, and a read-only or
// full file system refuses whatever they say.
FolderWrite ProbeFolderWrite(std::string_view folder, std::string& probePath) {
    bool written = false;
    {
        // The probe lives in its own block so that it has ended before the check below looks for
        // its file; probePath stays empty when creation fails.
        StagedFile probe(folder);
        if (probe.Stream() == nullptr) return FolderWrite::CannotCreate;
        probePath = probe.Path();
        written = std::fputs("slidepub-check\n", probe.Stream()) >= 0 && probe.Finish();
    }
    // A probe file still present is reported as CannotRemove even when writing failed too, and
    // FolderWriteProblem shows its path.
    if (FileTypeOf(probePath) != FileType::Missing) return FolderWrite::CannotRemove;
    return written ? FolderWrite::Writable : FolderWrite::CannotWrite;
}

// Turns a failed outcome into the report's text; Writable gives an empty string, and both callers
// call this only for other outcomes.
std::string FolderWriteProblem(FolderWrite outcome, const std::string& probePath) {
    switch (outcome) {
        case FolderWrite::Writable:
            break;
        case FolderWrite::CannotCreate:
            return kCannotCreateFile;
        case FolderWrite::CannotWrite:
            return kCannotWriteFile;
        case FolderWrite::CannotRemove:
            return FormatText(kCannotRemoveFile, ShownPath(probePath).c_str());
    }
    return {};
}

// Shared by the transfer and presentations checks: skipped without a working directory or when the
// present flag, set by CheckProductFolders, is false; otherwise judged by a real probe write.
void CheckFolderWritable(CheckReport& report, const CheckState& state, const char* whatFormat,
                         std::string_view folder, bool present) {
    const std::string what = FormatText(whatFormat, ShownPath(folder).c_str());
    if (!state.InWorkDir) return report.Add(Verdict::Skipped, what, kSkippedNoWorkDir);
    if (!present)
        return report.Add(Verdict::Skipped, what,
                          FormatText(kSkippedNoFolder, ShownPath(folder).c_str()));
    std::string probePath;
    const FolderWrite outcome = ProbeFolderWrite(folder, probePath);
    if (outcome == FolderWrite::Writable) return report.Add(Verdict::Ok, what, kWritable);
    report.Add(Verdict::Failed, what, FolderWriteProblem(outcome, probePath));
}

// An empty result means the archiver ran and exited with status 0; every other outcome gives the
// report's reason, and a value outside the enumeration is reported as not started.
std::string ArchiverProblem(const ProcessResult& run) {
    switch (run.Outcome) {
        case ProcessOutcome::Exited:
            return run.Value == 0 ? std::string() : FormatText(kArchiverExitStatus, run.Value);
        case ProcessOutcome::Signalled:
            return FormatText(kArchiverSignal, run.Value);
        case ProcessOutcome::TimedOut:
            return FormatText(kArchiverTimedOut, kArchiverSeconds);
        case ProcessOutcome::StartFailed:
            return kArchiverNotStarted;
        case ProcessOutcome::WaitFailed:
            return kArchiverNotAwaited;
    }
    return kArchiverNotStarted;
}

// Why no product folder lies two levels up: most often the check (or the
// installer) was started in the wrong folder, such as the base folder itself
// or one just below it.
std::string WorkDirHint() {
    // kTransferFolder is written from the working directory; with its leading up-two-levels prefix
    // cut off it is the transfer folder as seen from the base folder.
    const std::string_view belowBase = kTransferFolder.substr(kToBaseWindows.size());
    fs::path folder = CurrentDirectory();
    // First the working directory itself is tried as the base, then its parent: if the transfer
    // folder lies at "X" below the current folder, the current folder is the base; if at "..\X",
    // the parent is. The message names that base twice.
    for (std::string_view up : {"", "..\\"}) {
        if (IsFolder(std::string(up) + std::string(belowBase))) {
            const std::string base = folder.string();
            return FormatText(kFoldersBaseIsHere, base.c_str(), base.c_str());
        }
        folder = folder.parent_path();
    }
    return kFoldersNoneBelowBase;
}

}  // namespace

// The folder part of an installer-form path, trailing backslash kept: "a\b\c.exe" gives "a\b\"; a
// path without a backslash gives an empty view, since npos + 1 wraps to 0.
std::string_view FolderOf(std::string_view installerPath) {
    return installerPath.substr(0, installerPath.rfind('\\') + 1);
}

// Native form with the leading "../../" taken off and trailing slashes trimmed, so paths show
// relative to the base folder; a lone "/" stays.
std::string ShownPath(std::string_view installerPath) {
    std::string path = NativePath(installerPath);
    if (path.compare(0, kToBase.size(), kToBase) == 0) path.erase(0, kToBase.size());
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

void CheckWorkingDirectory(CheckReport& report, CheckState& state, const std::string& dir) {
    std::error_code error;
    // An empty dir keeps the current directory, and error then stays clear.
    if (!dir.empty()) fs::current_path(dir, error);
    if (error) {
        return report.Add(Verdict::Failed, FormatText(kWhatWorkDir, dir.c_str()),
                          FormatText(kWorkDirNotEntered, error.message().c_str()));
    }
    // As the system resolves "..": from the real folder, links in its path
    // already followed.
    const fs::path workDir = CurrentDirectory();
    const std::string what = FormatText(kWhatWorkDir, workDir.string().c_str());
    const fs::path relative = workDir.relative_path();
    // Two levels must exist above the real working directory: "/srv/site/work" has three
    // components and reports "/srv" as the base, while "/srv" alone has one and fails.
    if (workDir.empty() || std::distance(relative.begin(), relative.end()) < 2) {
        return report.Add(Verdict::Failed, what, kWorkDirNoBase);
    }
    // All other checks in this file read InWorkDir and skip (CheckUser skips only its tree search)
    // when it is false, so this check runs before them.
    state.InWorkDir = true;
    report.Add(Verdict::Ok, what,
               FormatText(kWorkDirBelowBase, workDir.parent_path().parent_path().string().c_str()));
}

void CheckUser(CheckReport& report, const CheckState& state) {
    const uid_t uid = geteuid();
    // The user the tree belongs to is the one the installer runs as.
    const std::optional<ForeignTreeOwner> foreign =
        state.InWorkDir ? FindForeignTreeOwner() : std::nullopt;
    // Without a working directory the tree is not searched and the user is reported as checked; a
    // foreign owner turns the result into a warning naming that owner.
    if (!foreign)
        return report.Add(Verdict::Ok, kWhatUser,
                          FormatText(kUserChecked, CurrentUserName().c_str(), unsigned{uid}));
    const std::string& owner = foreign->Owner;
    const std::string shown =
        foreign->Place == "." ? std::string("the working directory") : ShownPath(foreign->Place);
    report.Add(Verdict::Warning, kWhatUser,
               FormatText(kUserRootInOthersTree, shown.c_str(), owner.c_str(), owner.c_str(),
                          owner.c_str()));
}

void CheckProductFolders(CheckReport& report, CheckState& state) {
    if (!state.InWorkDir)
        return report.Add(Verdict::Skipped, kWhatProductFolders, kSkippedNoWorkDir);
    // Each folder's presence is written back into CheckState; the writability, template, archiver
    // and lock checks read these flags, so this check runs before them.
    struct Folder {
        std::string_view path;
        bool* present;
    } folders[] = {
        {kTransferFolder, &state.TransferFolder},
        {kPresentationsFolder, &state.PresentationsFolder},
        {FolderOf(kArchiverPath), &state.CgiBinFolder},
        {FolderOf(kSettingsFilePath), &state.FilesFolder},
    };
    std::string all, missing, notFolders;
    auto append = [](std::string& list, std::string_view path) {
        if (!list.empty()) list += ", ";
        list += ShownPath(path);
    };
    for (const Folder& folder : folders) {
        *folder.present = IsFolder(folder.path);
        append(all, folder.path);
        // A path that exists but is not a folder goes in its own list, so the report tells
        // "missing" from "not a folder".
        if (!*folder.present) append(Exists(folder.path) ? notFolders : missing, folder.path);
    }
    if (missing.empty() && notFolders.empty()) {
        return report.Add(Verdict::Ok, kWhatProductFolders,
                          FormatText(kFoldersPresent, all.c_str()));
    }
    std::string problem;
    if (!missing.empty()) problem = FormatText(kFoldersMissing, missing.c_str());
    if (!notFolders.empty()) {
        if (!problem.empty()) problem += "; ";
        problem += FormatText(kFoldersNotFolders, notFolders.c_str());
    }
    // The hint is added only when none of the four paths exists at all, which points to the wrong
    // working directory rather than a damaged tree.
    const bool noneThere = std::none_of(std::begin(folders), std::end(folders),
                                        [](const Folder& folder) { return Exists(folder.path); });
    if (noneThere) problem += WorkDirHint();
    report.Add(Verdict::Failed, kWhatProductFolders, problem);
}

void CheckTransferFolderWritable(CheckReport& report, const CheckState& state) {
    CheckFolderWritable(report, state, kWhatTransferFolder, kTransferFolder, state.TransferFolder);
}

void CheckPresentationsFolderWritable(CheckReport& report, const CheckState& state) {
    CheckFolderWritable(report, state, kWhatPresentationsFolder, kPresentationsFolder,
                        state.PresentationsFolder);
}

void CheckPreviewTemplate(CheckReport& report, const CheckState& state) {
    const std::string path = std::string(kPresentationsFolder) + std::string(kPreviewTemplateName);
    const std::string what = FormatText(kWhatPreviewTemplate, ShownPath(path).c_str());
    if (!state.InWorkDir) return report.Add(Verdict::Skipped, what, kSkippedNoWorkDir);
    if (!state.PresentationsFolder) {
        return report.Add(Verdict::Skipped, what,
                          FormatText(kSkippedNoFolder, ShownPath(kPresentationsFolder).c_str()));
    }
    // Read as the installer copies it; a folder of that name copies nothing.
    std::error_code error;
    // Both tests must pass: a regular file that cannot be opened for reading counts as missing,
    // and that is only a warning.
    const bool present = fs::is_regular_file(NativePath(path), error) && OpenFile(path, "rb");
    if (present) return report.Add(Verdict::Ok, what, kTemplatePresent);
    report.Add(Verdict::Warning, what, kTemplateMissing);
}

void CheckArchiver(CheckReport& report, const CheckState& state) {
    const ProgramFile archiver = FindProgramFile(kArchiverPath);
    // When FindProgramFile finds nothing, the expected path is shown instead.
    const std::string shown = ShownPath(archiver.Path.empty() ? kArchiverPath : archiver.Path);
    const std::string what = FormatText(kWhatArchiver, shown.c_str());
    if (!state.InWorkDir) return report.Add(Verdict::Skipped, what, kSkippedNoWorkDir);
    if (!state.CgiBinFolder) {
        return report.Add(Verdict::Skipped, what,
                          FormatText(kSkippedNoFolder, ShownPath(FolderOf(kArchiverPath)).c_str()));
    }
    if (archiver.Path.empty()) {
        // The name without its extension for the message: "x\arc.exe" gives "x\arc"; a name
        // without a dot stays whole, since substr up to npos takes all.
        const std::string withoutExe = shown.substr(0, shown.rfind('.'));
        return report.Add(Verdict::Failed, what,
                          FormatText(kArchiverMissing, shown.c_str(), withoutExe.c_str()));
    }
    if (!archiver.Startable) return report.Add(Verdict::Failed, what, kArchiverNotExecutable);
    // Named as the installer's command line names it; its page is of no use
    // here.
    const ProcessResult run =
        RunProcess(std::string(kArchiverPath) + kArchiverVersionOption,
                   static_cast<std::uint32_t>(kArchiverSeconds) * 1000, ProcessStreams::Discarded);
    const std::string problem = ArchiverProblem(run);
    if (problem.empty()) return report.Add(Verdict::Ok, what, kArchiverRuns);
    report.Add(Verdict::Failed, what, problem);
}

void CheckLogFolder(CheckReport& report, const CheckState& state) {
    const std::string_view folder = FolderOf(kLogFilePath);
    const std::string what = FormatText(kWhatLogFolder, ShownPath(folder).c_str());
    if (!state.InWorkDir) return report.Add(Verdict::Skipped, what, kSkippedNoWorkDir);
    // Every problem with the log folder is a warning, not a failure.
    if (!IsFolder(folder)) return report.Add(Verdict::Warning, what, kLogFolderMissing);
    std::string probePath;
    const FolderWrite outcome = ProbeFolderWrite(folder, probePath);
    if (outcome != FolderWrite::Writable) {
        return report.Add(
            Verdict::Warning, what,
            FormatText(kLogFolderNotWritable, FolderWriteProblem(outcome, probePath).c_str()));
    }
    // An existing log is appended to; opened so, it stays as it is. One that
    // does not exist yet is not made here.
    if (Exists(kLogFilePath) && !OpenFile(kLogFilePath, "ab")) {
        return report.Add(Verdict::Warning, what,
                          FormatText(kLogFileNotAppendable, ShownPath(kLogFilePath).c_str()));
    }
    report.Add(Verdict::Ok, what, kWritable);
}

void CheckTransferLock(CheckReport& report, const CheckState& state) {
    if (!state.InWorkDir) return report.Add(Verdict::Skipped, kWhatLock, kSkippedNoWorkDir);
    if (!state.TransferFolder) {
        return report.Add(Verdict::Skipped, kWhatLock,
                          FormatText(kSkippedNoFolder, ShownPath(kTransferFolder).c_str()));
    }
    // Taken and let go at once, never awaited: a running installation holds
    // it until its end.
    FolderLock lock;
    // Busy and Unavailable are warnings; neither fails the check.
    switch (lock.TryTake(kTransferFolder)) {
        case FolderLock::Attempt::Taken:
            return report.Add(Verdict::Ok, kWhatLock, kLockFree);
        case FolderLock::Attempt::Busy:
            return report.Add(Verdict::Warning, kWhatLock, kLockBusy);
        case FolderLock::Attempt::Unavailable:
            return report.Add(Verdict::Warning, kWhatLock, kLockUnavailable);
    }
}
