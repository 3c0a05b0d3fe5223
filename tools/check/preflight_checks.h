#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_connection.h"
#include "check_report.h"

// The checks of a product tree, in the order they run. Each adds one line
// to the report (the settings check one per key) and notes in the state what
// the checks after it need; a check whose ground an earlier one took away
// is reported as skipped. All paths are the installer's own, relative to the
// working directory, which the first check enters.
struct CheckState {
    bool InWorkDir = false;
    bool TransferFolder = false;
    bool PresentationsFolder = false;
    bool CgiBinFolder = false;
    bool FilesFolder = false;
    bool SettingsFile = false;
    // Of the values the connect uses, the ones that failed.
    std::vector<std::string> UnusableLoginKeys;
    CatalogueConnection Catalogue;
    bool Connected = false;
    bool TableAnswers = false;
};

// tree_checks.cpp
void CheckWorkingDirectory(CheckReport& report, CheckState& state, const std::string& dir);
void CheckUser(CheckReport& report, const CheckState& state);
void CheckProductFolders(CheckReport& report, CheckState& state);
void CheckTransferFolderWritable(CheckReport& report, const CheckState& state);
void CheckPresentationsFolderWritable(CheckReport& report, const CheckState& state);
void CheckPreviewTemplate(CheckReport& report, const CheckState& state);
void CheckArchiver(CheckReport& report, const CheckState& state);
void CheckLogFolder(CheckReport& report, const CheckState& state);
void CheckTransferLock(CheckReport& report, const CheckState& state);

// settings_checks.cpp
void CheckSettingsFile(CheckReport& report, CheckState& state);
void CheckLoginSettings(CheckReport& report, CheckState& state);

// catalogue_checks.cpp
void CheckConnection(CheckReport& report, CheckState& state);
void CheckClientEncoding(CheckReport& report, CheckState& state);
void CheckCatalogueTable(CheckReport& report, CheckState& state);
void CheckRights(CheckReport& report, CheckState& state);

// State, native error and message of a catalogue call's refusal, or that
// there was no diagnostic record.
std::string CatalogueDiagnostics(const DiagRecord& refusal);

// archive_checks.cpp: every archive without a catalogue row (an installation
// that did not finish), every row without its archive and, with audit, every
// row whose fingerprint its archive does not give; one line each, or one ok
// line. Holds the transfer folder's lock meanwhile, so that no running
// installation is taken for an unfinished one.
void CheckArchivesAgainstRows(CheckReport& report, CheckState& state, bool audit);

// The folder a file of the product lies in, as the installer names it.
std::string_view FolderOf(std::string_view installerPath);

// A path of the product as the report shows it: relative to the base
// folder, with "/" between folders and no separator at the end.
std::string ShownPath(std::string_view installerPath);
