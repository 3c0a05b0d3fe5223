#pragma once

// Texts of slidepub-check. A line of the report is its verdict, what was
// checked and, after ": ", the detail or the reason; %s and %d are filled in.
// Usage errors go to standard error, everything else to standard output.

inline constexpr char kUsage[] =
    "usage: slidepub-check [--audit] [DIR]\n"
    "       slidepub-check --help\n"
    "Checks the product tree around DIR, the working directory of SlidePub_ODBC\n"
    "(the current directory when omitted): folders, archiver, log folder,\n"
    "settings, data source, catalogue table, rights, archives against catalogue\n"
    "rows and lock. With --audit it also reads every archive and compares its\n"
    "fingerprint with its rows. Changes nothing that stays. Prints one line per\n"
    "check (ok, warning, FAILED or skipped) and a summary; exit status 0 when\n"
    "nothing failed, 1 otherwise, 2 for wrong usage.\n";
inline constexpr char kUnknownOption[] = "slidepub-check: unknown option '%s'\n";
inline constexpr char kMoreThanOneDir[] = "slidepub-check: more than one DIR\n";

// Verdicts, as the first column shows them.
inline constexpr char kVerdictOk[] = "ok";
inline constexpr char kVerdictWarning[] = "warning";
inline constexpr char kVerdictFailed[] = "FAILED";
inline constexpr char kVerdictSkipped[] = "skipped";

inline constexpr char kSummary[] = "%d checks: %d ok, %d warning, %d FAILED, %d skipped\n";

// Stands wherever the password would.
inline constexpr char kHiddenSecret[] = "***";

// What is checked.
inline constexpr char kWhatWorkDir[] = "working directory %s";
inline constexpr char kWhatUser[] = "user";
inline constexpr char kWhatProductFolders[] = "product folders";
inline constexpr char kWhatTransferFolder[] = "transfer folder %s";
inline constexpr char kWhatPresentationsFolder[] = "presentations folder %s";
inline constexpr char kWhatPreviewTemplate[] = "preview template %s";
inline constexpr char kWhatArchiver[] = "archiver %s";
inline constexpr char kWhatLogFolder[] = "log folder %s";
inline constexpr char kWhatSettingsFile[] = "settings file %s";
inline constexpr char kWhatSetting[] = "setting %s";
inline constexpr char kWhatConnection[] = "connection";
inline constexpr char kWhatClientEncoding[] = "client encoding";
inline constexpr char kWhatCatalogueTable[] = "catalogue table";
inline constexpr char kWhatRights[] = "login's rights";
inline constexpr char kWhatLock[] = "transfer folder's lock";

// Working directory and folders.
inline constexpr char kWorkDirBelowBase[] = "two levels below the base folder %s";
inline constexpr char kWorkDirNotEntered[] = "cannot be entered (%s)";
inline constexpr char kWorkDirNoBase[] =
    "no folder lies two levels above it; the working directory is likely the mistake";
// The user the check runs as: what it finds holds for that user alone (its
// rights, its own data sources in ~/.odbc.ini).
inline constexpr char kUserChecked[] = "checks as %s (uid %u)";
inline constexpr char kUserRootInOthersTree[] =
    "checks as root, while %s belongs to %s: root writes where %s cannot and reads its own data "
    "sources (~/.odbc.ini), so what passes here may fail for the installer; run the check as "
    "the user that runs the installer, e.g. sudo -u %s slidepub-check";
inline constexpr char kFoldersPresent[] = "%s";
inline constexpr char kFoldersMissing[] = "missing: %s";
inline constexpr char kFoldersNotFolders[] = "not a folder: %s";
inline constexpr char kFoldersNoneBelowBase[] =
    "; none of them lies two levels above the working directory: the working directory is "
    "likely the mistake (run the check in the installer's working directory, two levels below "
    "the product's base folder, or name it as DIR)";
inline constexpr char kFoldersBaseIsHere[] =
    "; %s looks like the product's base folder: the working directory is likely the mistake "
    "(the installer's lies two levels below it, e.g. %s/Programme/SlidePub)";
inline constexpr char kWritable[] = "writable";
inline constexpr char kCannotCreateFile[] = "a new file cannot be created in it";
inline constexpr char kCannotWriteFile[] = "a new file in it cannot be written";
inline constexpr char kCannotRemoveFile[] = "the new file %s cannot be removed from it";
inline constexpr char kTemplatePresent[] = "present";
inline constexpr char kTemplateMissing[] =
    "missing; installations still succeed, with an empty preview picture";
inline constexpr char kLogFolderMissing[] = "missing; runs go unlogged";
inline constexpr char kLogFolderNotWritable[] = "%s; runs go unlogged";
inline constexpr char kLogFileNotAppendable[] =
    "the log %s cannot be appended to; runs go unlogged";

// Archiver.
inline constexpr char kArchiverRuns[] = "runs (-v, exit status 0)";
inline constexpr char kArchiverMissing[] = "missing (neither %s nor %s)";
inline constexpr char kArchiverNotExecutable[] = "not executable";
inline constexpr char kArchiverNotStarted[] = "cannot be started";
inline constexpr char kArchiverExitStatus[] = "-v ended with exit status %d";
inline constexpr char kArchiverSignal[] = "-v was ended by signal %d";
inline constexpr char kArchiverTimedOut[] = "-v did not end within %d seconds";
inline constexpr char kArchiverNotAwaited[] = "its end could not be awaited";

// Settings.
inline constexpr char kSettingsReadable[] = "readable";
inline constexpr char kSettingsMissing[] = "missing";
inline constexpr char kSettingsNotAFile[] = "not a file";
inline constexpr char kSettingsUnreadable[] = "cannot be read";
inline constexpr char kSettingValue[] = "%s";
inline constexpr char kSettingHidden[] = "set (not shown)";
inline constexpr char kSettingNotFound[] = "no record of %s in the settings file";
inline constexpr char kSettingShadowed[] =
    "the record taken for %s is one of key '%s' (its empty section or its number 0 makes it "
    "match every key)";
inline constexpr char kSettingEmpty[] = "%s has an empty value";
inline constexpr char kSettingNotHex[] =
    "%s does not decrypt: its value is not whole groups of 16 upper-case hexadecimal digits";
inline constexpr char kSettingDecryptsToNothing[] = "%s does not decrypt: it decrypts to nothing";
inline constexpr char kSettingDecryptsToGarbage[] =
    "%s does not decrypt: it decrypts to control bytes (another key, or a damaged value)";
inline constexpr char kDatabaseTooLongForInstaller[] =
    "'%s' has %zu characters; the installer takes at most %zu";
inline constexpr char kDatabaseTooLongForDriverManager[] =
    "'%s' has %zu characters; the driver manager takes at most %zu";

// Database.
inline constexpr char kConnected[] = "data source '%s', login '%s'";
inline constexpr char kConnectFailed[] = "data source '%s', login '%s': %s";
inline constexpr char kDiagnostics[] = "SQL state %s, native error %d: %s";
inline constexpr char kNoDiagnostics[] = "refused without a diagnostic record";
inline constexpr char kEncodingUnknown[] = "the data source names none";
inline constexpr char kEncodingConverted[] =
    "%s; a UTF-8 name beyond ASCII is stored converted into %s, and refused (exit 97) when it "
    "holds a letter that %s has not; Windows-1252 bytes are stored as passed";
inline constexpr char kEncodingUtf8[] =
    "%s; a name beyond ASCII is stored as the bytes passed: UTF-8 as typed, Windows-1252 "
    "bytes (from a Windows caller) as they are or refused by the server";
inline constexpr char kEncodingOther[] =
    "%s; a name beyond ASCII is stored as the bytes passed, which this set reads as other "
    "letters: give the data source a Windows-1252 or UTF-8 client encoding";
inline constexpr char kTableAnswers[] = "answers the installer's existence query";
inline constexpr char kTableRefused[] = "the existence query failed: %s";
inline constexpr char kRightsGranted[] = "may delete and insert (the probe row was rolled back)";
inline constexpr char kRightsNoTransaction[] =
    "not probed, since the data source cannot switch auto-commit off";
inline constexpr char kDeleteRefused[] =
    "the delete was refused, the insert allowed; installations still succeed: %s";
inline constexpr char kInsertRefused[] = "the insert was refused: %s";
inline constexpr char kRollbackRefused[] =
    "the rollback was refused (the connection's end undoes the probe): %s";

// Archives in the presentations folder against the catalogue's rows, and
// with --audit their fingerprints.
inline constexpr char kWhatArchivesAndRows[] = "archives and catalogue rows";
inline constexpr char kWhatArchive[] = "archive %s";
inline constexpr char kWhatRow[] = "catalogue row '%s' (licence '%s', client '%s')";
inline constexpr char kWhatFingerprints[] = "fingerprints";
inline constexpr char kArchivesMatchRows[] =
    "every archive (%zu) has a row, every row (%zu) its archive";
inline constexpr char kArchiveWithoutRow[] =
    "no catalogue row: an installation that did not finish (see the way back in "
    "troubleshooting.md)";
inline constexpr char kRowWithoutArchive[] = "its archive %s is missing";
inline constexpr char kRowNameNoArchive[] =
    "no archive can have this name: the installer refuses it";
inline constexpr char kPresentationsUnreadable[] = "the presentations folder cannot be read";
inline constexpr char kRowsUnreadable[] = "the rows cannot be read: %s";
inline constexpr char kFingerprintsMatch[] = "every row (%zu) matches its archive (%zu read)";
inline constexpr char kFingerprintDiffers[] = "the row holds '%s', its archive %s gives %s";
inline constexpr char kFingerprintRepacked[] =
    "; the row of licence '%s', client '%s' matches it: installing the name for a second licence "
    "or client repacked the shared archive";
inline constexpr char kFingerprintShared[] =
    "; the archive is shared with the name's rows for other licences or clients, whose "
    "installations repack it";
inline constexpr char kArchiveUnreadable[] = "its archive %s cannot be read";
inline constexpr char kSkippedInstallationRunning[] =
    "an installation is running now; check again after it";
inline constexpr char kSkippedNoRows[] = "the rows could not be read";

// Lock.
inline constexpr char kLockFree[] = "free (no installation is running)";
inline constexpr char kLockBusy[] = "an installation is running now";
inline constexpr char kLockUnavailable[] = "cannot be locked; installations are not kept apart";

// Why a check was skipped.
inline constexpr char kSkippedNoWorkDir[] = "no working directory";
inline constexpr char kSkippedNoFolder[] = "no folder %s";
inline constexpr char kSkippedNoSettingsFile[] = "no settings file";
inline constexpr char kSkippedSettings[] = "no usable %s";
inline constexpr char kSkippedNoConnection[] = "no connection";
inline constexpr char kSkippedNoTable[] = "the catalogue table did not answer";

// --export NAME: an export waiting in the transfer folder, as the installer
// will find, patch and pack it.
inline constexpr char kUsageExport[] =
    "\n"
    "slidepub-check --export NAME [DIR] reports instead on the export NAME\n"
    "waiting in the transfer folder: its layout, its files, the lines the\n"
    "installer patches, and whether the installed show will run unattended,\n"
    "advance on its timings, start again after its last slide and play in any\n"
    "browser (a warning for each way it falls short); for an export of\n"
    "slidepub-export, each slide's time, transition and videos, with a warning\n"
    "for a video that cannot play.\n";
inline constexpr char kUsageRemove[] =
    "\n"
    "slidepub-check --export NAME --remove [DIR] removes the export NAME waiting\n"
    "in the transfer folder instead: exactly its own files (never those of an\n"
    "export whose name begins with NAME and \"_\"), and the player script's\n"
    "original an interrupted installation kept; it waits for a running\n"
    "installation and reports what it removed.\n";
// Before the options' lines, which come from the option table (main.cpp).
inline constexpr char kUsageOptions[] = "Options:\n";
inline constexpr char kRemoveWithoutExport[] = "slidepub-check: --remove needs --export NAME\n";
inline constexpr char kExportNameMissing[] = "slidepub-check: --export needs a NAME\n";
inline constexpr char kMoreThanOneExport[] = "slidepub-check: more than one --export\n";

inline constexpr char kWhatExport[] = "export %s";
inline constexpr char kWhatExportFiles[] = "export's files";
inline constexpr char kWhatPatch[] = "patch %s (%s)";
inline constexpr char kWhatUnattended[] = "runs unattended";
inline constexpr char kWhatAdvances[] = "advances on its timings";
inline constexpr char kWhatLoops[] = "starts again after its last slide";
inline constexpr char kWhatAnyBrowser[] = "plays in any browser";

inline constexpr char kExportNameRefused[] =
    "the installer refuses this name (exit 98): 1 to 200 bytes, not beginning with '-', none "
    "of \\ / : * ? \" < > | and no control bytes, not . or ..";
inline constexpr char kExportLayout[] = "layout %d, player script %s";
inline constexpr char kExportInterrupted[] =
    "layout %d, player script %s, patched by an interrupted run: the installer starts from its "
    "original, kept as %s; the lines below are the original's";
inline constexpr char kExportPatchedNotKept[] =
    "layout %d, player script %s, patched already by a run that did not finish, and its original "
    "is not kept: an installation patches it once more (make the export anew)";
inline constexpr char kExportEnglishFolder[] =
    "layout 2000 in %s, the folder's name as an English PowerPoint writes it, which the "
    "installer does not find (exit 91): rename the folder to %s and change \"%s/\" to "
    "\"%s/\" in %s (%zu links there)";
inline constexpr char kExportNone[] = "none: neither %s nor %s is a readable file (exit 91)";
inline constexpr char kExportFilesListed[] = "%zu, packed with start.html and ExtPres.Orv: %s";
inline constexpr char kExportFileIrregular[] =
    "%s is not a regular file; the installer stops there (exit 91)";
inline constexpr char kExportFilesOfOthers[] =
    "%zu of them belong to other exports waiting beside it, which an installation of this one "
    "packs and removes too: %s; install those first, or give one of them another name";
inline constexpr char kExportFilesOfExport[] = "%s of '%s'";
inline constexpr char kExportTakenByOther[] =
    "%zu, packed with start.html and ExtPres.Orv: %s; but the export '%s' waiting beside it "
    "packs them too (its files %s_*.*) when it is installed first";
inline constexpr char kExportMainPageMissing[] =
    "the main page %s is missing; the installed show has no page to open";

inline constexpr char kPatchFound[] = "found in line %d";
inline constexpr char kPatchFoundAgain[] =
    "found in line %d; the installer patches that one only, not the same line again in %s";
inline constexpr char kPatchNotFound[] = "not in the script";
inline constexpr char kPatchPatchedAlready[] = "patched already in line %d";
inline constexpr char kLineNumber[] = "line %s";
inline constexpr char kLineNumbers[] = "lines %s";

inline constexpr char kUnattendedBy[] = "patch %s switches g_showInBrowser on";
inline constexpr char kUnattendedMissing[] =
    "neither patch 1.1 nor patch 2.1 finds its line; the show keeps its controls and waits "
    "for a person";
inline constexpr char kAdvancesBy12[] = "patch 1.2 switches g_autoTrans on";
inline constexpr char kAdvancesBy21[] = "the line of patch 2.1 sets gUseSldTimings = 1";
inline constexpr char kAdvancesMissing[] =
    "neither patch 1.2 nor patch 2.1 finds its line; the show does not advance by itself";
inline constexpr char kLoopsBy[] = "patch %s turns EndShow() into GoToFirst()";
inline constexpr char kLoopsMissing[] =
    "neither patch 1.3 nor patch 2.2 finds its line; the show ends after its last slide";
inline constexpr char kAnyBrowser[] = "no script of the export tests for \"MSIE\"";
inline constexpr char kOnlyInternetExplorer[] =
    "%s line %d tests for \"MSIE\"; other browsers are sent away or stop, the show plays only "
    "in Internet Explorer";

// The name on its way: in URLs and in the catalogue's character set.
inline constexpr char kWhatName[] = "name";
inline constexpr char kNameAscii[] = "ASCII: URLs and every data source take it as it stands";
inline constexpr char kNameUtf8[] =
    "UTF-8 beyond ASCII: start.html names its page percent-encoded, and the catalogue holds it "
    "as typed through a Windows-1252, Latin-1 or UTF-8 data source";
inline constexpr char kNameUtf8BeyondLatin1[] =
    "UTF-8 beyond ASCII: start.html names its page percent-encoded, and the catalogue holds it "
    "as typed through a Windows-1252 or UTF-8 data source; Latin-1 has not all of its letters "
    "(such as the euro sign), and the installer refuses it (exit 97) where the data source reads "
    "Latin-1";
inline constexpr char kNameWindows1252[] =
    "Windows-1252 bytes beyond ASCII: the catalogue holds it as typed through a Windows-1252 "
    "data source; one with a UTF-8 client encoding refuses it when the installer registers it, "
    "after packing";
inline constexpr char kNameBeyondWindows1252[] =
    "UTF-8 with a letter that Windows-1252 has not: the installer refuses it (exit 97) where the "
    "data source reads Windows-1252 or Latin-1, and takes it where it reads UTF-8";
inline constexpr char kNameUrlSpecials[] =
    "; '#' or '%' must be written %23 and %25 in a URL: start.html does, a kiosk's URL that "
    "writes the name as it stands opens nothing";

inline constexpr char kExportNoTransferFolder[] = "no folder %s";

// The show an export of slidepub-export plays, slide by slide, from its
// player script's data: the slide's time (counted from the end of its
// transition), how it comes in, and its videos.
inline constexpr char kWhatSlides[] = "slides";
inline constexpr char kWhatSlide[] = "slide %d";
// The slides' pictures and the terminals' browser (terminal_browser.h).
inline constexpr char kWhatPictures[] = "pictures";
inline constexpr char kPicturesPngOnly[] = "%d in PNG, which every browser shows";
inline constexpr char kPicturesWebpAnyTerminal[] =
    "%d in WebP, %d in PNG; every current Chromium and Firefox ESR shows WebP (no terminal "
    "browser named by SLIDEPUB_KIOSK_BROWSER in %s)";
inline constexpr char kPicturesWebpShown[] =
    "%d in WebP, %d in PNG; %s, the terminals' browser named in %s, shows WebP";
inline constexpr char kPicturesWebpNotShown[] =
    "%d in WebP, which %s, the terminals' browser named in %s, does not show: those pictures stay "
    "empty there; export again with --picture-format png";
inline constexpr char kPicturesWebpUnknown[] =
    "%d in WebP; whether %s, the terminals' browser named in %s, shows WebP is not known (Chromium "
    "32, Firefox 65, Safari 14 and later do): where it does not, export again with "
    "--picture-format png";
inline constexpr char kPicturesMissing[] =
    "slide %d's picture %s is not among the export's files: the slide stays empty";
// A line the exporter kept of what it passed over or drew otherwise.
inline constexpr char kWhatExportNote[] = "export";
inline constexpr char kSlidesUnreadable[] =
    "the player script's slide data (var g_slides) does not read as a player's data; the show "
    "does not start";
inline constexpr char kSlidesNone[] =
    "the player script names no slide; the show has nothing to show";
inline constexpr char kSlideNoTransition[] =
    "%s, the deck names no transition: a cross-fade of 1 s "
    "once installed";
inline constexpr char kSlideCut[] = "%s, a cut";
inline constexpr char kSlideTransition[] = "%s after a %s of %s";
inline constexpr char kSlideTransitionAsFade[] = "%s after a %s of %s, played as a fade";
inline constexpr char kSlideVideo[] = "; video %s (%s, %s)";
inline constexpr char kSlideVideoUnprobed[] =
    "; video %s (%s; its codecs unchecked: no ffprobe on PATH)";
// A slide's builds: its steps (the clicks of a person, or the unattended
// show's waits), its effects, their kinds.
inline constexpr char kSlideBuilds[] = "; builds: %d %s, %d %s (%s)";
inline constexpr char kSlideLayerMissing[] =
    "; the picture %s of its builds is not among the export's files: the slide shows without it";
inline constexpr char kSlideVideoMissing[] =
    "; video %s is not among the export's files: the slide shows its picture there";
inline constexpr char kSlideVideoFormat[] =
    "; video %s (%s): a format no browser plays; the slide shows its picture there";
inline constexpr char kSlideVideoCodecs[] =
    "; video %s: %s, which no browser plays as it is; the slide shows its picture there";
inline constexpr char kSlideVideoPlaylist[] =
    "; video %s: a playlist, and the files it names are never read; the slide shows its picture "
    "there";
inline constexpr char kSlideVideoUnreadable[] =
    "; video %s: ffprobe finds no video it knows in it; the slide shows its picture there";

// --export NAME --remove.
inline constexpr char kWhatRemoval[] = "removed export %s";
inline constexpr char kRemovalNameRefused[] =
    "nothing: the installer refuses this name (exit 98), so no export of it can wait";
inline constexpr char kRemovalWaiting[] =
    "slidepub-check: waiting for an installation in the transfer folder\n";
inline constexpr char kRemovalNothing[] = "nothing of it is in the transfer folder";
inline constexpr char kRemovalDone[] = "%zu: %s";
inline constexpr char kRemovalKeptOriginal[] = "; and the kept original %s";
inline constexpr char kRemovalOthersStay[] = "; the exports %s beside it stay";
inline constexpr char kRemovalFailed[] = "%s cannot be removed (%s); removed before it %zu: %s";
inline constexpr char kRemovalStillThere[] = "it is still there";
inline constexpr char kSkippedNoExport[] = "no export";

// The five patches as the report names them: set and place in the set, and
// the line each looks for.
inline constexpr char kPatch11[] = "1.1";
inline constexpr char kPatch12[] = "1.2";
inline constexpr char kPatch13[] = "1.3";
inline constexpr char kPatch21[] = "2.1";
inline constexpr char kPatch22[] = "2.2";
inline constexpr char kPatch11Line[] = "g_showInBrowser = false";
inline constexpr char kPatch12Line[] = "g_hasTrans = false, g_autoTrans = false";
inline constexpr char kPatch13Line[] = "EndShow() outside frames";
inline constexpr char kPatch21Line[] = "g_showInBrowser = 0";
inline constexpr char kPatch22Line[] = "EndShow() after three TABs";
