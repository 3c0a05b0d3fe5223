#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Puts a finished export into the transfer folder in one piece, as the
// installer must see it: every file written under a temporary name first,
// then renamed into place while the folder's lock is held (the installer
// takes the same lock), the player script last. A failure or a stop leaves
// the folder as it was.
//
// A run killed outright (SIGKILL, a power cut of the process) cannot clean
// up; what it leaves is recognised by the next run instead: its staged files
// "SlidePub-<process id>-<n>.tmp", and a note "SlidePub-<process id>-placing.tmp"
// that names the export's files while they are put in place, so that half an
// export is taken away again rather than blocking its name for good.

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
    Stopped,        // stopRequested said so before the player script was in place; nothing stays
};

// `files` in the order they are put in place: the player script last.
// `waitingNote` is shown on standard error once when another run holds the
// folder's lock and this one waits for it. `stopRequested` is asked while
// the lock is awaited, between files and between renames; once the script
// is in place the export is whole, and a stop no longer takes it back.
// Under the lock, what killed runs left (RemoveLeftoversOfKilledRuns) goes
// first.
// For WriteFailed, `failure` (where given) gets the system's error number of
// the write that failed (errno), 0 where none is known.
WriteOutcome WriteExport(std::string_view transferFolder, std::string_view name,
                         const std::vector<ExportFile>& files, const char* waitingNote,
                         const std::function<bool()>& stopRequested = {}, int* failure = nullptr);

// Removes from the transfer folder what runs that were killed left there:
// the files of every export whose placing note is there (the note alone
// where the export got its player script, and is thus whole), and the
// staged files of processes that no longer exist. Only while this process
// holds the folder's lock, since a run that holds it may be placing right
// now; when another holds it, nothing is done and false returned.
bool RemoveLeftoversOfKilledRuns(std::string_view transferFolder);
