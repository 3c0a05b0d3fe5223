#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "export/line_list.h"

// The player script's original, kept aside while a run patches and packs its
// export. A run killed before its archiver has moved the export leaves the
// patched script in the transfer folder, and a patch replaces the first line
// that still matches: patched again, a script that holds a searched line
// twice (the end of the show and the Escape key) would lose the second one
// too. So a run keeps the original in the log folder, outside the transfer
// folder and every pattern of the archive command, and the next run of the
// name starts from it: it installs exactly what one run would have.

// "<logFolder><name>_script.js.orig", whatever the layout (logFolder is a
// Windows path ending in a separator).
std::string OriginalScriptPath(std::string_view logFolder, std::string_view presName);

// A player script's bytes, read whole; empty when it is no regular file or a
// read fails.
std::string ReadScriptBytes(std::string_view windowsPath);

// The most bytes an original can have from which the preparation makes a
// player script of scriptBytes bytes: each of its lines may have lost a
// second line-end character (CR LF becomes LF), and the patches' searched
// lines are at most a few bytes longer than their replacements. A copy kept
// under the name that is larger is another export's, or no script at all:
// it is never read whole, whatever its size.
std::uint64_t LargestOriginalBytes(std::uint64_t scriptBytes);

// The bytes the preparation makes of the original: both patch sets applied,
// every line ended by one LF.
std::string PatchedScriptBytes(LineList original);

// What KeepOriginalScript found and did.
enum class OriginalScript {
    // The script is the export's original; a copy of it is kept now.
    Kept,
    // The script is what the preparation makes of the kept original: a run
    // patched it and did not finish. The original is back in its place, and
    // stays kept.
    Restored,
    // The copy could not be written (no log folder, a folder at its name, no
    // room): the run goes on as one always did, without it.
    NotKept,
    // The script was patched by a run that did not finish, and its original
    // could not be put back: patching it again would change it once more.
    NotRestored,
    // The copy kept under the name is larger than any original of this
    // script (LargestOriginalBytes): not its original, and not read beyond
    // that bound. The run goes on as for Kept or NotKept: the script is kept
    // in the copy's place where it can be.
    ForeignSetAside,
};

// Before the preparation patches the player script at scriptPath: the kept
// copy of the name is taken when the script is exactly its patched form, and
// put back in place of the script (written beside it in transferFolder and
// renamed over it); otherwise the script is the original and is kept,
// replacing any older copy. The copy is written under a temporary name and
// renamed into place, and read only as a regular file, and no further than
// LargestOriginalBytes of the script: a link at its name is replaced, never
// followed, and a stale file of any size costs no more memory than the
// script's own.
OriginalScript KeepOriginalScript(std::string_view logFolder, std::string_view transferFolder,
                                  std::string_view scriptPath, std::string_view presName);

// The kept copy of the name goes: the export has left the transfer folder, or
// its script is the original again. Only a regular file is removed.
void DropOriginalScript(std::string_view logFolder, std::string_view presName);

// True when the script at scriptPath is what the preparation makes of the
// copy kept for the name: a run patched it and did not finish. The copy is
// read within LargestOriginalBytes of the script, as KeepOriginalScript
// reads it.
bool PatchedByInterruptedRun(std::string_view logFolder, std::string_view scriptPath,
                             std::string_view presName);
