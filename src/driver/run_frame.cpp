#include "driver/run_frame.h"

#include <cstdio>
#include <optional>
#include <string>

#include "driver/driver_messages.h"
#include "driver/exit_codes.h"
#include "driver/install_presentation.h"
#include "driver/run_context.h"
#include "driver/run_log.h"
#include "driver/tree_owner.h"
#include "export/presentation_name.h"
#include "export/product_folders.h"
#include "platform/folder_lock.h"
#include "platform/paths.h"
#include "text/shown_text.h"
#include "text/text_case.h"

bool IsVerboseFlag(std::string_view argument) {
    std::string flag(argument);
    return UpperCaseText(flag) == kVerboseFlag;
}

std::string ShownOutsideText(std::string_view text) {
    if (PlatformFileNameBytes() != FileNameBytes::AsStored) return std::string(text);
    return ShownText(text, ShownBytes::AsTheyAre);
}

namespace {

void PrintUsage() {
    std::fputs(kUsageHeading, stdout);
    std::fputs(kUsageLine, stdout);
    std::fputs(kUsageEnd, stdout);
}

std::int32_t RefuseArguments(const char* consoleText, const char* logText, bool withUsage) {
    std::fputs(consoleText, stdout);
    if (withUsage) PrintUsage();
    LogWrite(logText);
    return kExitArgumentError;
}

}  // namespace

std::int32_t RunFrame(int argc, char* argv[]) {
    // Before any check, so that every start leaves its mark in the log.
    LogWrite(LogLine(kLogStartLine, FormatTimestamp(kTimestampFormat).c_str()));

    if (argc < 5) return RefuseArguments(kConsoleMissingParameter, kLogWrongParameterCount, true);

    RunContext run;
    std::string_view user = argv[1], presName = argv[2], lizenz = argv[3], mandant = argv[4];

    if (user.size() > kUserMaxLength)
        return RefuseArguments(kConsoleUserTooLong, kLogUserTooLong, true);
    run.User = user;

    if (presName.size() > kPresNameMaxLength)
        return RefuseArguments(kConsolePresNameTooLong, kLogPresNameTooLong, false);
    if (!IsSafePresentationName(presName))
        return RefuseArguments(kConsolePresNameUnsafe, kLogPresNameUnsafe, false);
    run.PresName = presName;
    LogWrite(LogLine(kLogPresName, LogText(run.PresName).c_str()));

    if (lizenz.size() > kLizenzMaxLength)
        return RefuseArguments(kConsoleLizenzTooLong, kLogLizenzTooLong, false);
    run.Lizenz = lizenz;

    if (mandant.size() > kMandantMaxLength)
        return RefuseArguments(kConsoleMandantTooLong, kLogMandantTooLong, false);
    run.Mandant = mandant;
    LogWrite(LogLine(kLogLizenzMandant, run.Lizenz.c_str(), run.Mandant.c_str()));

    // The optional fifth argument carries the flag; the licence number is
    // never read as one.
    if (argc > 5) run.Verbose = IsVerboseFlag(argv[5]);

    // Said before anything is written, in every run: root's archive and
    // preview picture would stand in the way of the service user's later
    // runs, which could not replace them.
    if (const std::optional<ForeignTreeOwner> foreign = FindForeignTreeOwner()) {
        std::printf(kConsoleRootInOthersTree, foreign->Owner.c_str(), foreign->Owner.c_str());
        LogWrite(LogLine(kLogRootInOthersTree, foreign->Owner.c_str()));
    }

    // One run at a time per transfer folder, until the run ends: two runs at
    // once would pack each other's launcher page and descriptor. Without the
    // folder there is nothing to guard, and the run ends at detection. A
    // lock that cannot be had at all does not stop the run. The run alone
    // holds it: a killed run's lock is free at once, whatever its archiver
    // left running.
    FolderLock transferLock;
    if (transferLock.TryTake(kTransferFolder) == FolderLock::Attempt::Busy) {
        LogWrite(kLogWaitingForOtherRun);
        transferLock.Wait();
    }
    return InstallPresentation(run);
}
