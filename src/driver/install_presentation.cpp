#include "driver/install_presentation.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "catalogue/catalogue_name.h"
#include "catalogue/presentation_catalogue.h"
#include "driver/db_connect.h"
#include "driver/driver_messages.h"
#include "driver/exit_codes.h"
#include "driver/run_frame.h"
#include "driver/run_log.h"
#include "export/archive_command.h"
#include "export/export_detection.h"
#include "export/export_files.h"
#include "export/original_script.h"
#include "export/prepare_export.h"
#include "export/product_folders.h"
#include "packaging/command_runner.h"
#include "packaging/fingerprint.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/staged_file.h"
#include "platform/stop_signal.h"

namespace {

void Verbose(const RunContext& run, const char* format, ...) SLIDEPUB_PRINTF_FORMAT(2, 3);

void Verbose(const RunContext& run, const char* format, ...) {
    if (!run.Verbose) return;
    std::va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

// How the archiver ended, on the console of every run, verbose or not.
void ShowArchiverEnd(const CommandOutcome& outcome) {
    if (outcome.End == CommandEnd::TimedOut) std::fputs(kConsoleProgramTimedOut, stdout);
    if (outcome.End == CommandEnd::NotStarted) std::fputs(kConsoleProgramNotStarted, stdout);
    std::fputs(kConsoleProgramEnded, stdout);
}

// What the archiver's run gives the installation: its result, and the stop
// signal that came meanwhile.
struct ArchiverRun {
    std::int32_t Result = kExitArchiverNotRun;
    int StopSignal = 0;  // passed on to the archiver and noted (NotedStopSignal)
};

// Runs the archiver with the transfer folder as the current directory, so the
// member names of the command are found there; the working directory is back
// before anything else happens, the caller's log line included. A change of
// directory that fails ends the stage like an archiver that could not be
// started: it never runs in another folder, and nothing after it runs with
// another working directory than the run's own.
ArchiverRun RunArchiverInTransferFolder(const std::string& command) {
    const std::string workDir = CurrentDirectory();
    if (workDir.empty() || !ChangeDirectory(kTransferFolder)) return {kExitArchiverNotRun, 0};
    // The archiver writes to this run's console: what the run printed so far
    // goes first.
    std::fflush(stdout);
    const CommandOutcome outcome = RunStoppableCommand(command);
    ShowArchiverEnd(outcome);
    ArchiverRun run{ArchiverResult(outcome), NotedStopSignal()};
    if (!ChangeDirectory(workDir) && run.Result == 0) run.Result = kExitArchiverNotRun;
    return run;
}

// A stopped run leaves the export as it found it, so that a new run
// installs it as one run would have; the kept original (original_script.h)
// is then no longer needed. False when the script could not be put back.
bool PutBackOriginalScript(const std::string& scriptPath, const std::string& original) {
    if (original.empty()) return false;
    StagedFile staged(kTransferFolder);
    if (staged.Stream() == nullptr) return false;
    if (std::fwrite(original.data(), 1, original.size(), staged.Stream()) != original.size())
        return false;
    return staged.Finish() && staged.PutInPlaceOf(scriptPath);
}

// A missing template still leaves an (empty) picture: the product shows the
// archive with whatever picture is there. The picture is put in place only
// once it is complete, so a copy that fails leaves no partial picture, and a
// link at its name is replaced, never written through.
void CopyPreviewPicture(const RunContext& run) {
    const std::string templatePath = PathInFolder(kPresentationsFolder, kPreviewTemplateName);
    const std::string picturePath =
        PathInFolder(kPresentationsFolder, run.PresName, kPreviewExtension);
    FileHandle source = OpenFileToRead(templatePath);
    if (!source) {
        LogWrite(kPreviewTemplateMissing);
        Verbose(run, "%s", kPreviewTemplateMissing);
    }
    StagedFile picture(kPresentationsFolder);
    bool copied = picture.Stream() != nullptr;
    if (copied && source) {
        // Any size gives the same picture: stdio buffers both files, and the
        // picture counts only once it is whole.
        char chunk[BUFSIZ];
        std::size_t read;
        while (copied && (read = std::fread(chunk, 1, sizeof chunk, source.get())) > 0)
            copied = std::fwrite(chunk, 1, read, picture.Stream()) == read;
        copied = copied && !std::ferror(source.get());
    }
    if (!copied || !picture.Finish() || !picture.PutInPlaceOf(picturePath)) {
        LogWrite(kPreviewNotCreated);
        Verbose(run, "%s", kPreviewNotCreated);
    }
}

}  // namespace

std::int32_t InstallPresentation(RunContext& run) {
    // Released when the run ends, however it ends.
    CatalogueConnection catalogue;
    run.LastResult = DbConnect(catalogue, run.Verbose);
    if (run.LastResult != 0) {
        LogWrite(LogLine(kLogDbConnectFailed, run.LastResult));
        return run.LastResult;
    }
    Verbose(run, kConsoleDbConnected);

    // The catalogue holds the name in its data source's character set: a
    // UTF-8 name (Linux gives names so) is converted where that set is
    // Windows-1252 or Latin-1, and refused before anything changes where the
    // set cannot hold one of its letters. The files keep the name's bytes.
    const CatalogueName catalogueName = CatalogueNameOf(catalogue, run.PresName);
    if (catalogueName.Form == NameForm::NotHeld) {
        LogWrite(LogLine(kLogNameNotInCharset, catalogueName.ClientEncoding.c_str()));
        Verbose(run, kConsoleNameNotInCharset);
        return kExitNameNotInCharset;
    }

    // Only an entry that is there stops the run: a query that failed lets it
    // go on, and the registration at its end meets whatever made it fail.
    if (PresentationExists(catalogue, catalogueName.Bytes, run.Lizenz, run.Mandant).Answer ==
        Presence::Found) {
        LogWrite(LogLine(kLogAlreadyRegistered, LogText(run.PresName).c_str()));
        Verbose(run, kConsoleAlreadyRegistered);
        return kExitAlreadyRegistered;
    }

    std::string scriptPath;
    run.ExportVersion = DetectExportVersion(kTransferFolder, run.PresName, scriptPath);
    if (run.ExportVersion == ExportVersion::Layout2000) {
        LogWrite(kLogVersion2000);
        Verbose(run, kConsoleVersion2000);
    } else if (run.ExportVersion == ExportVersion::Layout2003) {
        LogWrite(kLogVersion2003);
        Verbose(run, kConsoleVersion2003);
    } else {
        LogWrite(kLogNoExport);
        Verbose(run, kConsoleNoExport);
        return kExitNoExport;
    }

    // Before anything in the transfer folder changes.
    const std::string irregular =
        FindIrregularExportFile(kTransferFolder, run.PresName, run.ExportVersion);
    if (!irregular.empty()) {
        // A name of the folder's listing, whatever its bytes.
        LogWrite(LogLine(kLogIrregularExportFile, LogText(ShownOutsideText(irregular)).c_str()));
        Verbose(run, kConsoleIrregularExportFile);
        return kExitNoExport;
    }

    // The archive's path as the command names it, relative to the transfer
    // folder: from there "..\..\" leads to the same base folder.
    const std::string archivePath =
        PathInFolder(kPresentationsFolder, run.PresName, kArchiveExtension);
    // The archiver updates an archive that is there: through a link it would
    // write elsewhere, and a foreign archive's members would be registered
    // with the export.
    const FileType archiveType = FileTypeOf(archivePath);
    if (archiveType != FileType::Missing && archiveType != FileType::Regular) {
        LogWrite(LogLine(kLogIrregularExportFile, LogText(archivePath).c_str()));
        Verbose(run, kConsoleIrregularExportFile);
        return kExitNoExport;
    }

    // A run that was killed before its archiver moved the export left the
    // script patched; this one starts from the original that run kept. A
    // script that cannot be put back is not patched once more. A kept copy
    // too large to be this script's original is not this run's to read.
    const OriginalScript kept =
        KeepOriginalScript(kLogFolder, kTransferFolder, scriptPath, run.PresName);
    if (kept == OriginalScript::NotRestored) {
        LogWrite(LogLine(kLogPrepareFailed, kPreparationFailed));
        Verbose(run, kConsolePrepareFailed, kPreparationFailed);
        return kPreparationFailed;
    }
    if (kept == OriginalScript::ForeignSetAside)
        LogWrite(LogLine(kLogKeptOriginalSetAside,
                         OriginalScriptPath(kLogFolder, run.PresName).c_str()));
    // Taken before the preparation patches it, so that a stopped run can
    // leave the export as it found it.
    const std::string originalScript = ReadScriptBytes(scriptPath);
    run.LastResult = PrepareExport(kTransferFolder, scriptPath, run.PresName);
    if (run.LastResult != 0) {
        // The preparation leaves the original in place.
        DropOriginalScript(kLogFolder, run.PresName);
        LogWrite(LogLine(kLogPrepareFailed, run.LastResult));
        Verbose(run, kConsolePrepareFailed, run.LastResult);
        return run.LastResult;
    }
    LogWrite(kLogPrepared);
    Verbose(run, kConsolePrepared);

    run.ArchiveCommand =
        BuildArchiveCommand(kArchiverPath, archivePath, run.PresName, run.ExportVersion);

    LogWrite(kLogArchiverCall);
    LogWrite(LogLine(kLogArchiveCommand, LogText(run.ArchiveCommand).c_str()));
    Verbose(run, kConsoleArchiverCall);
    const ArchiverRun archiver = RunArchiverInTransferFolder(run.ArchiveCommand);
    run.LastResult = archiver.Result;
    // A stop that reached the run while the archiver packed ends it once the
    // archiver has gone: zip moves the files only after the whole archive is
    // written, so the export is still in the transfer folder for a new run.
    // An archiver that finished all the same has moved the export into the
    // archive, and stopping now would leave an archive without its row.
    if (archiver.StopSignal != 0 && run.LastResult != 0) {
        if (PutBackOriginalScript(scriptPath, originalScript))
            DropOriginalScript(kLogFolder, run.PresName);
        LogWrite(LogLine(kLogRunStopped, archiver.StopSignal));
        return kExitStoppedBySignal + archiver.StopSignal;
    }
    if (run.LastResult != 0) {
        LogWrite(LogLine(kLogArchiverFailed, run.LastResult));
        Verbose(run, kConsoleArchiverFailed, run.LastResult);
        return run.LastResult;
    }

    // An archiver that reports success without leaving an archive must not
    // lead to a catalogue row for nothing; it is seen before the export
    // folder goes and a picture is put beside an archive that is not there.
    const std::string fingerprint = FileFingerprint(archivePath);
    if (fingerprint.empty()) {
        LogWrite(LogLine(kLogArchiveMissing, LogText(archivePath).c_str()));
        Verbose(run, kConsoleArchiveMissing);
        return kExitArchiveMissing;
    }

    // Only an emptied folder goes; anything the archiver left stays.
    RemoveEmptyDirectory(PathInFolder(kTransferFolder, ExportFolderName(run.PresName)));
    CopyPreviewPicture(run);

    run.LastResult = RegistrationResult(
        RegisterPresentation(catalogue, catalogueName.Bytes, fingerprint, run.Lizenz, run.Mandant));
    // The export is in the archive, its script out of the transfer folder.
    DropOriginalScript(kLogFolder, run.PresName);
    if (run.LastResult != 0) {
        LogWrite(LogLine(kLogRegisterFailed, run.LastResult));
        Verbose(run, kConsoleRegisterFailed, run.LastResult);
    } else {
        LogWrite(LogLine(kLogInstalled, LogText(run.PresName).c_str()));
        Verbose(run, kConsoleInstalled, ShownOutsideText(run.PresName).c_str());
    }
    LogWrite(kLogProgramEnd);
    return run.LastResult;
}
