// slidepub-check: the operator's check of a product tree before the
// installer runs in it. Reports what is wrong - folders, archiver, settings,
// data source, catalogue, rights - and changes nothing that stays.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "check_messages.h"
#include "check_report.h"
#include "driver/db_connect.h"
#include "export_checks.h"
#include "export_removal.h"
#include "preflight_checks.h"
#include "text/format_text.h"
#include "text/shown_text.h"

namespace {

constexpr int kExitWrongUsage = 2;

int WrongUsage(const std::string& message) {
    std::fputs(message.c_str(), stderr);
    std::fputs(kUsage, stderr);
    std::fputs(kUsageExport, stderr);
    std::fputs(kUsageRemove, stderr);
    return kExitWrongUsage;
}

int RunChecks(const std::string& dir, bool audit) {
    CheckReport report(stdout);
    CheckState state;
    CheckWorkingDirectory(report, state, dir);
    // Known before anything else is shown, so that no line shows it.
    if (state.InWorkDir) report.HideSecret(ReadSettingsLogin().Connection.Password);

    CheckUser(report, state);
    CheckProductFolders(report, state);
    CheckTransferFolderWritable(report, state);
    CheckPresentationsFolderWritable(report, state);
    CheckPreviewTemplate(report, state);
    CheckArchiver(report, state);
    CheckLogFolder(report, state);
    CheckSettingsFile(report, state);
    CheckLoginSettings(report, state);
    CheckConnection(report, state);
    CheckClientEncoding(report, state);
    CheckCatalogueTable(report, state);
    CheckRights(report, state);
    CheckArchivesAgainstRows(report, state, audit);
    CheckTransferLock(report, state);
    report.PrintSummary();
    return report.ExitStatus();
}

}  // namespace

int main(int argc, char* argv[]) {
    std::vector<std::string> dirs;
    std::vector<std::string> exports;
    bool optionsEnd = false;
    bool audit = false;
    bool remove = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!optionsEnd && (argument == "--help" || argument == "-h")) {
            std::fputs(kUsage, stdout);
            std::fputs(kUsageExport, stdout);
            std::fputs(kUsageRemove, stdout);
            return 0;
        }
        // The name is taken as it stands, a leading "-" included: the report
        // then says that the installer refuses it.
        if (!optionsEnd && argument == "--export") {
            if (++i == argc) return WrongUsage(kExportNameMissing);
            exports.emplace_back(argv[i]);
        } else if (!optionsEnd && argument == "--audit") {
            audit = true;
        } else if (!optionsEnd && argument == "--remove") {
            remove = true;
        } else if (!optionsEnd && argument == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && argument.size() > 1 && argument.front() == '-') {
            return WrongUsage(FormatText(kUnknownOption, ShownText(argument).c_str()));
        } else {
            dirs.emplace_back(argument);
        }
    }
    if (dirs.size() > 1) return WrongUsage(kMoreThanOneDir);
    if (exports.size() > 1) return WrongUsage(kMoreThanOneExport);
    if (remove && exports.empty()) return WrongUsage(kRemoveWithoutExport);
    const std::string dir = dirs.empty() ? std::string() : dirs.front();
    const int status = exports.empty() ? RunChecks(dir, audit)
                       : remove        ? RunExportRemoval(dir, exports.front())
                                       : RunExportChecks(dir, exports.front());
    std::fflush(stdout);
    return status;
}
