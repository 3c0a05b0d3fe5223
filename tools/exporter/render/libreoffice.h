#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// LibreOffice as an external program: headless, on a private profile, under
// a time limit and a memory bound, started with an argument vector in a
// process group of its own through the platform's runner, never through a
// shell. Nothing of LibreOffice is linked.

// The "soffice" that PATH names (never one in the current directory), as an
// absolute path; empty when there is none.
std::string FindLibreOffice();

// The path by which LibreOffice is to open the operator's file: the file's
// own absolute path (a name that begins with "-" would otherwise be read as
// an option). LibreOffice takes a path for UTF-8 and cannot open one that is
// not (a name from an old Windows archive, "Pr\xE4sentation.pptx"); such a
// file is given as a link in the work folder, "deck" with the file's plain
// extension, which LibreOffice's type detection looks at. Empty when that
// link cannot be made.
std::string DocumentForLibreOffice(const std::string& file, const std::string& workFolder);

enum class ConversionOutcome {
    Converted,    // the converted file is there
    Refused,      // LibreOffice ended without it: a damaged, protected or foreign file
    TimedOut,     // stopped at the time limit
    Failed,       // it could not be started or awaited, or a signal ended it
    OutOfMemory,  // it ended without the file after growing towards its memory bound
    NoRoom,       // its profile could not be written into the work folder
};

// The address space LibreOffice may take (RLIMIT_AS): about three times
// what it takes for a deck of a dozen 24-megapixel photographs, and ten
// times what a deck of text takes.
inline constexpr std::uint64_t kOfficeAddressSpaceBytes = std::uint64_t{3} << 30;

struct Conversion {
    ConversionOutcome Outcome = ConversionOutcome::Failed;
    // The converted file, when there is one: in the out folder, named as
    // the document without its last extension, with the format's.
    std::string File;
};

// Converts the document (an absolute path) into the folder with
// LibreOffice's filter for the format ("pdf", "fodp"), in a new profile
// that WriteOfficeProfile prepares and with the environment entries given
// (PrepareOfficeEnvironment). The profile folder must not be shared with
// any other run: a LibreOffice running on a profile takes over a second
// start on it. LibreOffice runs under kOfficeAddressSpaceBytes; its office
// process is started itself, without the launcher that would stand between
// it and this process, so that it is killed with this process however this
// one ends. When the call returns, nothing it started runs any more.
// Conversions may run at once on several threads.
Conversion ConvertDocument(const std::string& soffice, const std::string& document,
                           std::string_view format, const std::string& outFolder,
                           const std::string& profileFolder,
                           const std::vector<std::string>& environment, std::uint32_t timeLimitMs);

// True when two conversions may run at once on threads of this process.
// The runner waits on a process descriptor where the kernel offers one, and
// each wait then sees its own program only; without them (old kernels, some
// sandboxes, valgrind) it waits for SIGCHLD, which either thread may take,
// and one conversion could wait out its whole time limit.
bool ConversionsMayRunSideBySide();
