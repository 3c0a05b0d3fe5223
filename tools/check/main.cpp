// slidepub-check: the operator's check of a product tree before the
// installer runs in it. Reports what is wrong - folders, archiver, settings,
// data source, catalogue, rights - and changes nothing that stays.

#include <cstdio>
#include <string>
#include <vector>

#include "check_messages.h"
#include "check_report.h"
#include "driver/db_connect.h"
#include "export_checks.h"
#include "export_removal.h"
#include "options/option_table.h"
#include "preflight_checks.h"
#include "text/format_text.h"
#include "text/shown_text.h"

namespace {

constexpr int kExitWrongUsage = 2;

int WrongUsage(const std::string& message, const std::string& usage) {
    std::fputs(message.c_str(), stderr);
    std::fputs(usage.c_str(), stderr);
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
    std::vector<std::string> exports;
    bool audit = false;
    bool remove = false;
    // The name is taken as it stands, a leading "-" included: the report
    // then says that the installer refuses it.
    const OptionSpec table[] = {
        {.Name = "--audit",
         .Help = "also compare every archive's fingerprint with its rows",
         .Switch = &audit},
        {.Name = "--export",
         .ValueName = "NAME",
         .Help = "report on the export NAME waiting in the transfer folder",
         .Texts = &exports},
        {.Name = "--remove",
         .Help = "with --export: remove the export NAME instead",
         .Switch = &remove},
    };
    const std::string usage = std::string(kUsage) + kUsageExport + kUsageRemove + "\n" +
                              kUsageOptions + OptionsHelp(table);
    const ParsedArguments parsed =
        ParseOptions(std::vector<std::string>(argv + 1, argv + argc), table);
    switch (parsed.Error) {
        case OptionError::None:
            break;
        case OptionError::Unknown:
        case OptionError::BadNumber:
            return WrongUsage(FormatText(kUnknownOption, ShownText(parsed.Argument).c_str()),
                              usage);
        case OptionError::MissingValue:
            return WrongUsage(kExportNameMissing, usage);
    }
    if (parsed.Help) {
        std::fputs(usage.c_str(), stdout);
        return 0;
    }
    const std::vector<std::string>& dirs = parsed.Operands;
    if (dirs.size() > 1) return WrongUsage(kMoreThanOneDir, usage);
    if (exports.size() > 1) return WrongUsage(kMoreThanOneExport, usage);
    if (remove && exports.empty()) return WrongUsage(kRemoveWithoutExport, usage);
    const std::string dir = dirs.empty() ? std::string() : dirs.front();
    const int status = exports.empty() ? RunChecks(dir, audit)
                       : remove        ? RunExportRemoval(dir, exports.front())
                                       : RunExportChecks(dir, exports.front());
    std::fflush(stdout);
    return status;
}
