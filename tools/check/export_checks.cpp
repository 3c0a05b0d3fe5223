// An export waiting in the transfer folder, read as the installer will find,
// patch and pack it: with the installer's own detection, file patterns and
// patch lines, so that the report cannot drift from what a run does.
#include "export_checks.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "check_messages.h"
#include "check_report.h"
#include "export/export_detection.h"
#include "export/export_files.h"
#include "export/line_list.h"
#include "export/name_risks.h"
#include "export/original_script.h"
#include "export/presentation_name.h"
#include "export/product_folders.h"
#include "export/script_patches.h"
#include "export/waiting_exports.h"
#include "platform/file_pattern.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "preflight_checks.h"
#include "show_checks.h"
#include "text/format_text.h"
#include "text/text_case.h"
#include "text/utf8.h"

namespace {

// An English PowerPoint 2000 names the export folder so, where a German one
// writes "-Dateien"; the installer looks only for the German name.
constexpr std::string_view kEnglishFolderSuffix = "_files";

// What a script that sends every other browser away looks for in the
// browser's name.
constexpr std::string_view kInternetExplorerTest = "MSIE";

// The export's files that a browser runs script from.
constexpr std::string_view kScriptedExtensions[] = {".htm", ".html", ".js"};

enum class Layout { None, Export2003, Export2000, English2000 };

// The installer's version of a layout it installs.
ExportVersion VersionOf(Layout layout) {
    return layout == Layout::Export2003 ? ExportVersion::Layout2003 : ExportVersion::Layout2000;
}

struct FoundExport {
    Layout layout = Layout::None;
    // The player script, as a Windows path from the working directory.
    std::string scriptPath;
    // The pattern of the files packed beside the main page, relative to the
    // transfer folder in Windows form.
    std::string filesPattern;
};

// The patches in the order the installer applies them.
struct PatchName {
    const char* number;
    const char* line;
    const ScriptPatch& patch;
};
const PatchName kPatches[] = {
    {kPatch11, kPatch11Line, kPatchSet1[0]}, {kPatch12, kPatch12Line, kPatchSet1[1]},
    {kPatch13, kPatch13Line, kPatchSet1[2]}, {kPatch21, kPatch21Line, kPatchSet2[0]},
    {kPatch22, kPatch22Line, kPatchSet2[1]},
};
enum PatchIndex { k11, k12, k13, k21, k22, kPatchCount };
static_assert(std::size(kPatches) == kPatchCount);
static_assert(std::size(kPatchSet1) + std::size(kPatchSet2) == kPatchCount,
              "a new patch needs its line in the report");

const char* const kShowLines[] = {kWhatUnattended, kWhatAdvances, kWhatLoops, kWhatAnyBrowser,
                                  kWhatName};

std::string InTransfer(std::string_view name) {
    return std::string(kTransferFolder) + std::string(name);
}

// A name relative to the transfer folder, as the archive command names it
// ("<name>-Dateien\\x.htm", or a name beside the main page), as the archive
// stores it: the export folder's separator as "/", the bytes of the file's
// own name as they are (a backslash in a POSIX name is one of them).
std::string Shown(std::string_view relativeName, std::string_view subFolder) {
    if (subFolder.empty() || relativeName.substr(0, subFolder.size()) != subFolder)
        return std::string(relativeName);
    return NativePath(subFolder) + std::string(relativeName.substr(subFolder.size()));
}

// Every line after the export's own: the files, the patches, the show.
void SkipAfterExport(CheckReport& report, const std::string& reason) {
    report.Add(Verdict::Skipped, kWhatExportFiles, reason);
    for (const PatchName& patch : kPatches)
        report.Add(Verdict::Skipped, FormatText(kWhatPatch, patch.number, patch.line), reason);
    for (const char* what : kShowLines) report.Add(Verdict::Skipped, what, reason);
}

FoundExport FindExport(const std::string& presName) {
    FoundExport found;
    const ExportVersion version = DetectExportVersion(kTransferFolder, presName, found.scriptPath);
    if (version != ExportVersion::None) {
        found.layout =
            version == ExportVersion::Layout2003 ? Layout::Export2003 : Layout::Export2000;
        found.filesPattern = ExportFilesPattern(presName, version);
        return found;
    }
    const std::string englishFolder = presName + std::string(kEnglishFolderSuffix);
    const std::string englishScript =
        PathInFolder(kTransferFolder, englishFolder, kScriptInExportFolder);
    if (FileCanBeRead(englishScript)) {
        found.layout = Layout::English2000;
        found.scriptPath = englishScript;
        found.filesPattern = englishFolder + "\\*.*";
    }
    return found;
}

std::size_t CountOccurrences(const LineList& text, std::string_view what) {
    std::size_t count = 0;
    for (const std::string& line : text) {
        for (std::size_t at = line.find(what); at != std::string::npos;
             at = line.find(what, at + what.size()))
            ++count;
    }
    return count;
}

// What a run before left of the player script: nothing, a script patched
// from an original that it kept beside the log (the installer starts from
// that), or one patched without it.
enum class EarlierPatch { None, FromKeptOriginal, WithoutOriginal };

void ReportExport(CheckReport& report, const std::string& presName, const FoundExport& found,
                  EarlierPatch earlier) {
    const std::string what = FormatText(kWhatExport, presName.c_str());
    const int layout = static_cast<int>(VersionOf(found.layout));
    const std::string script = ShownPath(found.scriptPath);
    switch (found.layout) {
        case Layout::Export2003:
        case Layout::Export2000:
            if (earlier == EarlierPatch::FromKeptOriginal) {
                const std::string kept = ShownPath(OriginalScriptPath(kLogFolder, presName));
                return report.Add(
                    Verdict::Ok, what,
                    FormatText(kExportInterrupted, layout, script.c_str(), kept.c_str()));
            }
            if (earlier == EarlierPatch::WithoutOriginal)
                return report.Add(Verdict::Warning, what,
                                  FormatText(kExportPatchedNotKept, layout, script.c_str()));
            return report.Add(Verdict::Ok, what, FormatText(kExportLayout, layout, script.c_str()));
        case Layout::English2000: {
            const std::string english = presName + std::string(kEnglishFolderSuffix);
            const std::string german = ExportFolderName(presName);
            const std::string mainPage = MainPageName(presName);
            const std::size_t links =
                CountOccurrences(LineListRead(InTransfer(mainPage)), english + "/");
            // The installer ends with 91 on it, so the check fails; the rest
            // of the report is about the export as it will be once renamed.
            return report.Add(Verdict::Failed, what,
                              FormatText(kExportEnglishFolder, english.c_str(), german.c_str(),
                                         english.c_str(), german.c_str(), mainPage.c_str(), links));
        }
        case Layout::None:
            break;
    }
    std::string script2003 = PathInFolder(kTransferFolder, presName, kScriptSuffix2003);
    std::string script2000 =
        PathInFolder(kTransferFolder, ExportFolderName(presName), kScriptInExportFolder);
    report.Add(
        Verdict::Failed, what,
        FormatText(kExportNone, ShownPath(script2003).c_str(), ShownPath(script2000).c_str()));
}

// The files the archive command names besides the launcher page and the
// descriptor, relative to the transfer folder: the main page, then what the
// pattern matches, as the installer expands it. The first that is not a
// regular file, as the installer judges it, stops an installation.
struct ExportListing {
    std::string subFolder;  // "<name>-Dateien\\" for the 2000 layouts, else empty
    std::vector<std::string> names;
    bool mainPage = false;
    std::string irregular;
};

ExportListing ListExport(const std::string& presName, const FoundExport& found) {
    ExportListing listing;
    const std::string mainPage = MainPageName(presName);
    const FileType mainPageType = FileTypeOf(InTransfer(mainPage));
    listing.mainPage = mainPageType != FileType::Missing;
    if (listing.mainPage) listing.names.push_back(mainPage);
    if (mainPageType != FileType::Missing && mainPageType != FileType::Regular)
        listing.irregular = mainPage;

    const std::size_t separator = found.filesPattern.rfind('\\');
    listing.subFolder = separator == std::string::npos
                            ? std::string()
                            : found.filesPattern.substr(0, separator + 1);
    const std::string& subFolder = listing.subFolder;
    if (!subFolder.empty() && listing.irregular.empty() &&
        FileTypeOf(InTransfer(subFolder.substr(0, subFolder.size() - 1))) != FileType::Folder)
        listing.irregular = subFolder.substr(0, subFolder.size() - 1);
    for (const std::string& name :
         ExpandFilePattern(InTransfer(subFolder), found.filesPattern.substr(subFolder.size()))) {
        listing.names.push_back(subFolder + name);
        if (listing.irregular.empty() &&
            EntryTypeOf(InTransfer(subFolder), name) != FileType::Regular)
            listing.irregular = subFolder + name;
    }
    // For the layouts it knows, the installer's own judgement decides.
    if (found.layout == Layout::Export2003 || found.layout == Layout::Export2000) {
        listing.irregular =
            FindIrregularExportFile(kTransferFolder, presName, VersionOf(found.layout));
    }
    return listing;
}

// The files of other waiting exports among the pattern's, each export's
// together: "a.htm, a_script.js of 'a'; ...".
std::string OthersFilesByExport(const std::vector<std::string>& files) {
    const std::vector<std::string> exports = WaitingExportNames(kTransferFolder);
    std::string text, owner, group;
    auto close = [&] {
        if (group.empty()) return;
        if (!text.empty()) text += "; ";
        text += FormatText(kExportFilesOfExport, group.c_str(), owner.c_str());
        group.clear();
    };
    for (const std::string& file : files) {
        const std::string fileOwner = ExportOwningFile(exports, file);
        if (fileOwner != owner) close();
        owner = fileOwner;
        if (!group.empty()) group += ", ";
        group += file;
    }
    close();
    return text;
}

void ReportFiles(CheckReport& report, const std::string& presName, const FoundExport& found,
                 const ExportListing& listing) {
    if (!listing.irregular.empty()) {
        return report.Add(
            Verdict::Failed, kWhatExportFiles,
            FormatText(kExportFileIrregular, Shown(listing.irregular, listing.subFolder).c_str()));
    }
    // Only the 2003 layout packs files beside its main page.
    if (found.layout == Layout::Export2003) {
        const std::vector<std::string> others = OthersFilesInPattern(kTransferFolder, presName);
        if (!others.empty())
            return report.Add(Verdict::Failed, kWhatExportFiles,
                              FormatText(kExportFilesOfOthers, others.size(),
                                         OthersFilesByExport(others).c_str()));
    }
    if (!listing.mainPage) {
        return report.Add(Verdict::Warning, kWhatExportFiles,
                          FormatText(kExportMainPageMissing, MainPageName(presName).c_str()));
    }
    std::string names;
    for (const std::string& name : listing.names) {
        if (!names.empty()) names += ", ";
        names += Shown(name, listing.subFolder);
    }
    const ExportClashFinding clash = FindExportClash(kTransferFolder, presName);
    if (clash.Clash == ExportClash::TakenByOther) {
        return report.Add(Verdict::Warning, kWhatExportFiles,
                          FormatText(kExportTakenByOther, listing.names.size(), names.c_str(),
                                     clash.OtherExport.c_str(), clash.OtherExport.c_str()));
    }
    report.Add(Verdict::Ok, kWhatExportFiles,
               FormatText(kExportFilesListed, listing.names.size(), names.c_str()));
}

// The numbers (from 1) of the lines equal to the text as a whole: for a
// patch's searched line, the first is the one the installer patches.
std::vector<int> LinesEqualTo(const LineList& script, std::string_view text) {
    std::vector<int> numbers;
    for (std::size_t index = 0; index < script.size(); ++index) {
        if (script[index] == text) numbers.push_back(static_cast<int>(index) + 1);
    }
    return numbers;
}

// Where a patch finds its line, or else where a run before has put its
// replacement already.
struct PatchLines {
    std::vector<int> searched;
    std::vector<int> replaced;

    bool Holds() const { return !searched.empty() || !replaced.empty(); }
};

void ReportPatch(CheckReport& report, const PatchName& patch, const PatchLines& found) {
    const std::string what = FormatText(kWhatPatch, patch.number, patch.line);
    const std::vector<int>& lines = found.searched;
    if (lines.empty() && !found.replaced.empty())
        return report.Add(Verdict::Ok, what,
                          FormatText(kPatchPatchedAlready, found.replaced.front()));
    if (lines.empty()) return report.Add(Verdict::Ok, what, kPatchNotFound);
    if (lines.size() == 1)
        return report.Add(Verdict::Ok, what, FormatText(kPatchFound, lines.front()));
    std::string again;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (!again.empty()) again += ", ";
        again += std::to_string(lines[i]);
    }
    again = FormatText(lines.size() == 2 ? kLineNumber : kLineNumbers, again.c_str());
    report.Add(Verdict::Ok, what, FormatText(kPatchFoundAgain, lines.front(), again.c_str()));
}

// The first line of the export's pages and scripts that looks for Internet
// Explorer, the player script first; empty name when none does.
struct BrowserTest {
    std::string file;
    int line = 0;
};

BrowserTest FindBrowserTest(const FoundExport& found, const ExportListing& listing) {
    std::vector<std::string> files = {found.scriptPath};
    for (const std::string& name : listing.names) {
        // A file's name with a backslash of its own is no path to read by.
        if (name.find('\\', listing.subFolder.size()) != std::string::npos) continue;
        for (std::string_view extension : kScriptedExtensions) {
            if (EndsWithIgnoringCase(name, extension)) {
                if (InTransfer(name) != found.scriptPath) files.push_back(InTransfer(name));
                break;
            }
        }
    }
    for (const std::string& file : files) {
        const LineList text = LineListRead(file);
        for (std::size_t index = 0; index < text.size(); ++index) {
            if (text[index].find(kInternetExplorerTest) != std::string::npos)
                return {file.substr(kTransferFolder.size()), static_cast<int>(index) + 1};
        }
    }
    return {};
}

// What the installed show does, from the lines the installer will patch.
// It applies both sets to every script, so either set's line will do.
void ReportShow(CheckReport& report, const PatchLines (&found)[kPatchCount],
                const BrowserTest& browserTest) {
    auto has = [&found](PatchIndex patch) { return found[patch].Holds(); };

    if (has(k11) || has(k21)) {
        report.Add(Verdict::Ok, kWhatUnattended,
                   FormatText(kUnattendedBy, has(k11) ? kPatch11 : kPatch21));
    } else {
        report.Add(Verdict::Warning, kWhatUnattended, kUnattendedMissing);
    }
    // The second set's line holds the timing flag already switched on.
    if (has(k12)) {
        report.Add(Verdict::Ok, kWhatAdvances, kAdvancesBy12);
    } else if (has(k21)) {
        report.Add(Verdict::Ok, kWhatAdvances, kAdvancesBy21);
    } else {
        report.Add(Verdict::Warning, kWhatAdvances, kAdvancesMissing);
    }
    if (has(k13) || has(k22)) {
        report.Add(Verdict::Ok, kWhatLoops, FormatText(kLoopsBy, has(k13) ? kPatch13 : kPatch22));
    } else {
        report.Add(Verdict::Warning, kWhatLoops, kLoopsMissing);
    }
    if (browserTest.file.empty()) {
        report.Add(Verdict::Ok, kWhatAnyBrowser, kAnyBrowser);
    } else {
        report.Add(Verdict::Warning, kWhatAnyBrowser,
                   FormatText(kOnlyInternetExplorer, NativePath(browserTest.file).c_str(),
                              browserTest.line));
    }
}

// What the name may meet on its way although the installer takes it: a
// warning where it breaks with the documented Windows-1252 data source or in
// a URL written by hand, otherwise what becomes of it.
void ReportName(CheckReport& report, const std::string& presName) {
    const NameRisks risks = RisksOfName(presName);
    std::string detail = IsAsciiText(presName)     ? kNameAscii
                         : risks.NotUtf8           ? kNameWindows1252
                         : risks.BeyondWindows1252 ? kNameBeyondWindows1252
                         : risks.BeyondLatin1      ? kNameUtf8BeyondLatin1
                                                   : kNameUtf8;
    if (risks.UrlSpecials) detail += kNameUrlSpecials;
    const bool breaks = risks.UrlSpecials || risks.BeyondWindows1252;
    report.Add(breaks ? Verdict::Warning : Verdict::Ok, kWhatName, detail);
}

void CheckExport(CheckReport& report, const CheckState& state, const std::string& presName) {
    const std::string what = FormatText(kWhatExport, presName.c_str());
    if (!state.InWorkDir) {
        report.Add(Verdict::Skipped, what, kSkippedNoWorkDir);
        return SkipAfterExport(report, kSkippedNoWorkDir);
    }
    if (!IsAcceptablePresentationName(presName)) {
        report.Add(Verdict::Failed, what, kExportNameRefused);
        return SkipAfterExport(report, kSkippedNoExport);
    }
    // Followed if it is a link, as every path of an installation follows it.
    std::error_code error;
    if (!std::filesystem::is_directory(NativePath(kTransferFolder), error)) {
        report.Add(Verdict::Failed, what,
                   FormatText(kExportNoTransferFolder, ShownPath(kTransferFolder).c_str()));
        return SkipAfterExport(report, kSkippedNoExport);
    }
    const FoundExport found = FindExport(presName);
    // The script the installer will patch: the kept original where a run
    // that did not finish patched the script from it.
    const bool interrupted = found.layout != Layout::None &&
                             PatchedByInterruptedRun(kLogFolder, found.scriptPath, presName);
    // Read as the installer reads it: its lines without their line ends.
    const LineList script =
        LineListRead(interrupted ? OriginalScriptPath(kLogFolder, presName) : found.scriptPath);
    PatchLines lines[kPatchCount];
    bool patchedAlready = false;
    for (int patch = 0; patch < kPatchCount; ++patch) {
        lines[patch].searched = LinesEqualTo(script, kPatches[patch].patch.Searched);
        if (lines[patch].searched.empty())
            lines[patch].replaced = LinesEqualTo(script, kPatches[patch].patch.Replacement);
        patchedAlready = patchedAlready || !lines[patch].replaced.empty();
    }
    ReportExport(report, presName, found,
                 interrupted      ? EarlierPatch::FromKeptOriginal
                 : patchedAlready ? EarlierPatch::WithoutOriginal
                                  : EarlierPatch::None);
    if (found.layout == Layout::None) return SkipAfterExport(report, kSkippedNoExport);

    const ExportListing listing = ListExport(presName, found);
    ReportFiles(report, presName, found, listing);

    for (int patch = 0; patch < kPatchCount; ++patch)
        ReportPatch(report, kPatches[patch], lines[patch]);
    ReportShow(report, lines, FindBrowserTest(found, listing));
    ReportName(report, presName);
    ReportShowSlides(report, script, listing.names);
}

}  // namespace

int RunExportChecks(const std::string& dir, const std::string& presName) {
    CheckReport report(stdout);
    CheckState state;
    CheckWorkingDirectory(report, state, dir);
    CheckExport(report, state, presName);
    report.PrintSummary();
    return report.ExitStatus();
}
