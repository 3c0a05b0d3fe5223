// The archives in the presentations folder against the catalogue's rows: what
// a run that ended between packing and registering leaves (an archive without
// a row), a row whose archive is gone and, asked to, a row whose fingerprint
// its archive no longer gives.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "catalogue/catalogue_name.h"
#include "catalogue/client_encoding.h"
#include "catalogue/presentation_catalogue.h"
#include "check_messages.h"
#include "export/presentation_name.h"
#include "export/product_folders.h"
#include "packaging/fingerprint.h"
#include "platform/file_pattern.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/paths.h"
#include "preflight_checks.h"
#include "text/format_text.h"
#include "text/text_case.h"

namespace {

namespace fs = std::filesystem;

constexpr char kArchivePattern[] = "*.exc";

std::string ArchivePath(const std::string& name) {
    return PathInFolder(kPresentationsFolder, name, kArchiveExtension);
}

std::string Lowered(std::string text) {
    return LowerCaseText(text);
}

// Whether the archive file (a name the folder listed) is the archive of the
// row's name. Byte for byte it is; a name that differs in letter case only
// is the same file where the file system ignores case, which the system
// itself tells.
bool IsArchiveOf(const std::string& archiveName, const std::string& rowName) {
    if (archiveName == rowName) return true;
    if (Lowered(archiveName) != Lowered(rowName)) return false;
    std::error_code error;
    return fs::equivalent(NativePath(ArchivePath(archiveName)), NativePath(ArchivePath(rowName)),
                          error);
}

// Whether the row's archive is there. A name that the installer refuses has
// none, and leads nowhere on disk: it is not looked up.
bool HasArchive(const CatalogueEntry& row) {
    return IsSafePresentationName(row.Name) &&
           FileTypeOf(ArchivePath(row.Name)) == FileType::Regular;
}

std::string RowWhat(const CatalogueEntry& row) {
    return FormatText(kWhatRow, row.Name.c_str(), row.Lizenz.c_str(), row.Mandant.c_str());
}

// The names of the archives in the presentations folder: regular files only,
// as the installer makes them. Nothing when the folder cannot be read.
bool ListArchives(std::vector<std::string>& names) {
    std::error_code error;
    fs::directory_iterator probe(NativePath(kPresentationsFolder), error);
    if (error) return false;
    const std::size_t extension = std::string_view(kArchiveExtension).size();
    for (const std::string& file : ExpandFilePattern(kPresentationsFolder, kArchivePattern)) {
        if (file.size() <= extension) continue;
        if (FileTypeOf(PathInFolder(kPresentationsFolder, file)) != FileType::Regular) continue;
        names.push_back(file.substr(0, file.size() - extension));
    }
    return true;
}

// The name by which the row's archive lies on disk: the row's name as the
// data source gives it back (a Windows-1252 caller's, or any name kept as it
// came), or else its UTF-8 form, from which the installer converted a Linux
// caller's name for a Windows-1252 or Latin-1 data source. Shown so too.
std::string ArchiveNameOfRow(const std::string& stored, const ClientEncodingAnswer& encoding) {
    const std::string asFileName = NameAsFileName(encoding, stored);
    if (asFileName == stored) return stored;
    if (IsSafePresentationName(stored) && FileTypeOf(ArchivePath(stored)) == FileType::Regular)
        return stored;
    return asFileName;
}

// One line per row whose fingerprint its archive does not give. Each archive
// is read once, however many rows share it.
void CheckFingerprints(CheckReport& report, const std::vector<CatalogueEntry>& rows) {
    std::map<std::string, std::vector<const CatalogueEntry*>> rowsOfName;
    std::size_t audited = 0;
    for (const CatalogueEntry& row : rows) {
        if (!HasArchive(row)) continue;
        rowsOfName[row.Name].push_back(&row);
        ++audited;
    }
    std::size_t mismatches = 0;
    for (const auto& [name, sharing] : rowsOfName) {
        const std::string shown = ShownPath(ArchivePath(name));
        const std::string fingerprint = FileFingerprint(ArchivePath(name));
        for (const CatalogueEntry* row : sharing) {
            if (fingerprint.empty()) {
                ++mismatches;
                report.Add(Verdict::Failed, RowWhat(*row),
                           FormatText(kArchiveUnreadable, shown.c_str()));
                continue;
            }
            if (row->Fingerprint == fingerprint) continue;
            ++mismatches;
            std::string detail = FormatText(kFingerprintDiffers, row->Fingerprint.c_str(),
                                            shown.c_str(), fingerprint.c_str());
            const CatalogueEntry* matching = nullptr;
            for (const CatalogueEntry* other : sharing)
                if (other->Fingerprint == fingerprint) matching = other;
            if (matching != nullptr)
                detail += FormatText(kFingerprintRepacked, matching->Lizenz.c_str(),
                                     matching->Mandant.c_str());
            else if (sharing.size() > 1)
                detail += kFingerprintShared;
            report.Add(Verdict::Failed, RowWhat(*row), detail);
        }
    }
    if (mismatches == 0) {
        report.Add(Verdict::Ok, kWhatFingerprints,
                   FormatText(kFingerprintsMatch, audited, rowsOfName.size()));
    }
}

}  // namespace

void CheckArchivesAgainstRows(CheckReport& report, CheckState& state, bool audit) {
    auto skip = [&](const std::string& why) {
        report.Add(Verdict::Skipped, kWhatArchivesAndRows, why);
        if (audit) report.Add(Verdict::Skipped, kWhatFingerprints, why);
    };
    if (!state.InWorkDir) return skip(kSkippedNoWorkDir);
    if (!state.PresentationsFolder)
        return skip(FormatText(kSkippedNoFolder, ShownPath(kPresentationsFolder).c_str()));
    if (!state.Connected) return skip(kSkippedNoConnection);
    if (!state.TableAnswers) return skip(kSkippedNoTable);

    // Between its archiver and its registration a running installation has
    // an archive without a row; it holds this lock all the while. Where no
    // lock can be had, installations are not kept apart either.
    FolderLock lock;
    if (state.TransferFolder && lock.TryTake(kTransferFolder) == FolderLock::Attempt::Busy)
        return skip(kSkippedInstallationRunning);

    CatalogueListing listing = ListPresentations(state.Catalogue);
    std::optional<std::vector<CatalogueEntry>>& rows = listing.Entries;
    if (!rows) {
        report.Add(Verdict::Failed, kWhatArchivesAndRows,
                   FormatText(kRowsUnreadable, CatalogueDiagnostics(listing.Refusal).c_str()));
        if (audit) report.Add(Verdict::Skipped, kWhatFingerprints, kSkippedNoRows);
        return;
    }
    const ClientEncodingAnswer encoding = ClientEncoding(state.Catalogue);
    for (CatalogueEntry& row : *rows) row.Name = ArchiveNameOfRow(row.Name, encoding);
    // Lines in the same order on every run, whatever order the database gives.
    std::sort(rows->begin(), rows->end(), [](const CatalogueEntry& a, const CatalogueEntry& b) {
        return std::tie(a.Name, a.Lizenz, a.Mandant) < std::tie(b.Name, b.Lizenz, b.Mandant);
    });
    std::vector<std::string> archives;
    if (!ListArchives(archives)) {
        report.Add(Verdict::Failed, kWhatArchivesAndRows, kPresentationsUnreadable);
        if (audit) CheckFingerprints(report, *rows);
        return;
    }

    std::set<std::string> rowNames;
    std::map<std::string, std::vector<std::string>> rowNamesByLowered;
    for (const CatalogueEntry& row : *rows) {
        if (rowNames.insert(row.Name).second)
            rowNamesByLowered[Lowered(row.Name)].push_back(row.Name);
    }

    std::size_t findings = 0;
    for (const std::string& archive : archives) {
        bool hasRow = rowNames.count(archive) > 0;
        const auto sameLetters = rowNamesByLowered.find(Lowered(archive));
        if (!hasRow && sameLetters != rowNamesByLowered.end()) {
            for (const std::string& rowName : sameLetters->second)
                hasRow = hasRow || IsArchiveOf(archive, rowName);
        }
        if (hasRow) continue;
        ++findings;
        report.Add(Verdict::Failed,
                   FormatText(kWhatArchive, ShownPath(ArchivePath(archive)).c_str()),
                   kArchiveWithoutRow);
    }
    for (const CatalogueEntry& row : *rows) {
        if (HasArchive(row)) continue;
        ++findings;
        report.Add(Verdict::Failed, RowWhat(row),
                   IsSafePresentationName(row.Name)
                       ? FormatText(kRowWithoutArchive, ShownPath(ArchivePath(row.Name)).c_str())
                       : std::string(kRowNameNoArchive));
    }
    if (findings == 0) {
        report.Add(Verdict::Ok, kWhatArchivesAndRows,
                   FormatText(kArchivesMatchRows, archives.size(), rows->size()));
    }
    if (audit) CheckFingerprints(report, *rows);
}
