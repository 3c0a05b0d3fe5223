#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// LibreOffice as an external program: headless, on a private profile, under
// a time limit, started with an argument vector in a process group of its
// own (its launcher starts the office as a child, which goes with the group)
// through the platform's runner, never through a shell. Nothing of
// LibreOffice is linked.

// The "soffice" that PATH names (never one in the current directory), as an
// absolute path; empty when there is none.
std::string FindLibreOffice();

// The file's extension in lower case (".pptx") when it is a plain one: up
// to seven letters and digits after the last dot of the name, which does
// not begin with it. Empty for any other.
std::string PlainExtension(const std::string& file);

// The path by which LibreOffice is to open the operator's file: the file's
// own absolute path (a name that begins with "-" would otherwise be read as
// an option). LibreOffice takes a path for UTF-8 and cannot open one that is
// not (a name from an old Windows archive, "Pr\xE4sentation.pptx"); such a
// file is given as a link in the work folder, "deck" with the file's plain
// extension, which LibreOffice's type detection looks at. Empty when that
// link cannot be made.
std::string DocumentForLibreOffice(const std::string& file, const std::string& workFolder);

enum class ConversionOutcome {
    Converted,  // the converted file is there
    Refused,    // LibreOffice ended without it: a damaged, protected or foreign file
    TimedOut,   // stopped at the time limit
    Failed,     // it could not be started or awaited, or a signal ended it
};

struct Conversion {
    ConversionOutcome Outcome = ConversionOutcome::Failed;
    // The converted file, when there is one: in the out folder, named as
    // the document without its last extension, with the format's.
    std::string File;
    // SIGINT, SIGTERM or SIGHUP when one came for this process while
    // LibreOffice ran: it did not end this process but went on to
    // LibreOffice, as a terminal's Ctrl+C would have reached it. 0 when none
    // came.
    int StopSignal = 0;
};

// Converts the document (an absolute path) into the folder with
// LibreOffice's filter for the format ("pdf", "fodp"). The profile folder
// must not be shared with any other run: a LibreOffice running on a profile
// takes over a second start on it. When the call returns, nothing it
// started runs any more. Conversions may run at once on several threads.
Conversion ConvertDocument(const std::string& soffice, const std::string& document,
                           std::string_view format, const std::string& outFolder,
                           const std::string& profileFolder, std::uint32_t timeLimitMs);

// True when two conversions may run at once on threads of this process.
// The runner waits on a process descriptor where the kernel offers one, and
// each wait then sees its own program only; without them (old kernels, some
// sandboxes, valgrind) it waits for SIGCHLD, which either thread may take,
// and one conversion could wait out its whole time limit.
bool ConversionsMayRunSideBySide();
