#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// LibreOffice as an external program: headless, on a private profile, under
// a time limit, through the platform's runner and never through a shell.
// Nothing of LibreOffice is linked.

// The "soffice" that PATH names (never one in the current directory), as an
// absolute path; empty when there is none.
std::string FindLibreOffice();

enum class ConversionOutcome {
    Converted,  // the converted file is there
    Refused,    // LibreOffice ended without it: a damaged, protected or foreign file
    TimedOut,   // stopped at the time limit
    Failed,     // it could not be started or awaited, or a signal ended it
};

// Converts the document into the folder with LibreOffice's filter for the
// format ("pdf", "fodp"); the result is the document's name with the
// format as its extension. The profile folder must not be shared with any
// other run: a LibreOffice running on a profile takes over a second start on
// it. Paths are native and must hold no "\\", "*", "?" or '"': the runner
// reads a Windows command line.
ConversionOutcome ConvertDocument(const std::string& soffice, const std::string& document,
                                  std::string_view format, const std::string& outFolder,
                                  const std::string& profileFolder, std::uint32_t timeLimitMs);

// Makes this process the one that inherits the programs its children leave
// behind (LibreOffice's launcher starts the real office as its own child).
// Call once, before the first conversion.
void AdoptOrphanedPrograms();

// Kills and reaps every program still running as a child of this process:
// what a stopped launcher left. Call when no conversion runs.
void EndLeftoverPrograms();

// True when two conversions may run at once on threads of this process.
// The runner waits on a process descriptor where the kernel offers one, and
// each wait then sees its own program only; without them (old kernels, some
// sandboxes, valgrind) it waits for SIGCHLD, which either thread may take,
// and one conversion could wait out its whole time limit.
bool ConversionsMayRunSideBySide();

// True for a native path that ConvertDocument may be given.
bool IsPlainCommandPath(std::string_view path);
