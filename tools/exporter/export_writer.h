#pragma once

#include <string>
#include <string_view>
#include <vector>

// Puts a finished export into the transfer folder in one piece, as the
// installer must see it: every file written under a temporary name first,
// then renamed into place while the folder's lock is held (the installer
// takes the same lock), the player script last. A failure leaves the folder
// as it was.

// One file of the export: its name in the transfer folder and its bytes,
// given either as they are or as a file to copy them from.
struct ExportFile {
    std::string FileName;
    std::string Bytes;
    std::string CopyFrom;  // native path; when set, the bytes come from there
};

enum class WriteOutcome {
    Written,
    Waiting,        // an export waits under the name, or one it clashes with; nothing was written
    FolderMissing,  // the folder is not there or cannot be locked
    WriteFailed,    // a file could not be written or renamed; nothing stays
};

// `files` in the order they are put in place: the player script last.
// `waitingNote` is shown on standard error once when another run holds the
// folder's lock and this one waits for it.
WriteOutcome WriteExport(std::string_view transferFolder, std::string_view name,
                         const std::vector<ExportFile>& files, const char* waitingNote);
