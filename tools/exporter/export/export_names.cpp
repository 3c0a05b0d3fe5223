#include "exporter/export/export_names.h"

#include <algorithm>
#include <cstdio>

#include "export/name_risks.h"
#include "export/presentation_name.h"
#include "export/waiting_exports.h"
#include "exporter/messages/export_messages.h"
#include "platform/file_pattern.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "text/format_text.h"
#include "text/shown_text.h"

bool IsAcceptableExportName(std::string_view name) {
    return IsAcceptablePresentationName(name);
}

std::string DefaultExportName(std::string_view presentationPath) {
    const std::size_t slash = presentationPath.find_last_of('/');
    std::string_view file =
        slash == std::string_view::npos ? presentationPath : presentationPath.substr(slash + 1);
    const std::size_t dot = file.find_last_of('.');
    // ".pptx" alone is a name without an extension, not an empty name.
    if (dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
    return std::string(file);
}

std::string PictureFileName(std::string_view name, int number, std::string_view extension) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_slide%04d", number);
    return std::string(name) + suffix + std::string(extension);
}

std::string LayerFileName(std::string_view name, int number, int layer,
                          std::string_view extension) {
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, "_slide%04d_layer%02d", number, layer);
    return std::string(name) + suffix + std::string(extension);
}

std::string MediaFileName(std::string_view name, int number, std::string_view extension) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_media%03d", number);
    return std::string(name) + suffix + std::string(extension);
}

std::vector<std::string> WaitingExportFiles(std::string_view transferFolder,
                                            std::string_view name) {
    const std::vector<std::string> exports = WaitingExportNames(transferFolder);
    std::vector<std::string> waiting;
    for (std::string& file : ExpandFilePattern(transferFolder, std::string(name) + "_*")) {
        const std::string owner = ExportOwningFile(exports, file);
        if (owner.empty() || owner == name) waiting.push_back(std::move(file));
    }
    for (const char* suffix : {".htm", "-Dateien"}) {
        const std::string file = std::string(name) + suffix;
        if (FileTypeOf(PathInFolder(transferFolder, file)) != FileType::Missing)
            waiting.push_back(file);
    }
    std::sort(waiting.begin(), waiting.end());
    return waiting;
}

WaitingFinding FindWaitingObstacle(std::string_view transferFolder, std::string_view name) {
    if (const std::vector<std::string> waiting = WaitingExportFiles(transferFolder, name);
        !waiting.empty())
        return {WaitingObstacle::Waiting, waiting.front(), {}};
    const ExportClashFinding clash = FindExportClash(transferFolder, name);
    switch (clash.Clash) {
        case ExportClash::None:
            break;
        case ExportClash::TakesOthersFiles:
            return {WaitingObstacle::TakesOthersFiles, clash.File, clash.OtherExport};
        case ExportClash::TakenByOther:
            return {WaitingObstacle::TakenByOther, clash.File, clash.OtherExport};
    }
    return {};
}

std::string WaitingMessage(const WaitingFinding& finding, std::string_view name,
                           std::string_view shownFolder) {
    const std::string n = ShownText(name), folder = ShownText(shownFolder),
                      other = ShownText(finding.OtherExport), file = ShownText(finding.File);
    switch (finding.Obstacle) {
        case WaitingObstacle::None:
            break;
        case WaitingObstacle::Waiting:
            return FormatText(kExportWaiting, n.c_str(), folder.c_str(), file.c_str());
        case WaitingObstacle::TakesOthersFiles:
            return FormatText(kExportTakesOthers, n.c_str(), other.c_str(), folder.c_str(),
                              n.c_str(), file.c_str(), other.c_str());
        case WaitingObstacle::TakenByOther:
            return FormatText(kExportTakenByOther, other.c_str(), folder.c_str(), other.c_str(),
                              file.c_str(), other.c_str());
    }
    return {};
}

void WarnOfNameRisks(std::string_view name) {
    const NameRisks risks = RisksOfName(name);
    const std::string shown = ShownText(name);
    const std::pair<bool, const char*> warnings[] = {
        {risks.UrlSpecials, kNameUrlSpecials},
        {risks.NotUtf8, kNameNotUtf8},
        {risks.BeyondWindows1252, kNameBeyondWindows1252},
        {risks.BeyondLatin1, kNameBeyondLatin1},
    };
    for (const auto& [applies, text] : warnings)
        if (applies) std::fputs(FormatText(text, shown.c_str()).c_str(), stderr);
}
