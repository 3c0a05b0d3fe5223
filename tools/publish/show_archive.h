#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// An installed show's archive (the presentations folder's NAME.exc: the
// launcher page, the descriptor, the main page and the export's files)
// unpacked with libzip into an empty folder. The archive comes from the
// product's own installer, but the folder it lands in is served to every
// terminal, so nothing is taken on trust: every member's name, kind and
// declared size is checked before the first byte is written, and a member
// is written only inside the folder, as a plain file, never through a link,
// its CRC and size checked as it is inflated.

namespace unpack_bounds {
// Entries in the zip directory: a show has one page and a picture or two
// per slide.
inline constexpr std::uint64_t kMaxMembers = 100000;
// All members together, declared and inflated: a show with its videos.
inline constexpr std::uint64_t kMaxUnpackedBytes = std::uint64_t{8} << 30;
// Folders in a member's name: the 2000 layout has one.
inline constexpr int kMaxDepth = 8;
}  // namespace unpack_bounds

enum class UnpackFault {
    None,
    NotAZip,      // libzip cannot read it as an archive
    UnsafeName,   // absolute, "..", ".", an empty part, a backslash, a control byte
    LinkMember,   // a symbolic link, a device or another special file
    Duplicate,    // the same name twice (the second would replace the first)
    Unreadable,   // encrypted, or a compression method libzip lacks
    TooLarge,     // beyond unpack_bounds
    BadMember,    // fails its CRC, does not inflate, or is not its declared size
    NoMainPage,   // no member of the main page's name at the top
    WriteFailed,  // the folder refused a write; Errno says why
};

struct UnpackOutcome {
    UnpackFault Fault = UnpackFault::None;
    std::string Member;  // the member concerned, as the archive names it
    int Errno = 0;
    std::string LibzipError;  // NotAZip: libzip's own words
    std::uint64_t Files = 0;
    std::uint64_t Bytes = 0;
};

// True for a member name that stays inside the folder it is unpacked into:
// relative, parts separated by "/" (a folder's own entry ends in one), none
// empty, "." or "..", no backslash (Windows would read one as a separator)
// and no byte below 0x20 or 0x7F, at most unpack_bounds::kMaxDepth folders.
bool IsSafeMemberName(std::string_view name);

// Unpacks the archive read from archiveFd (which it takes over and closes)
// into the empty folder open as intoFd: files 0644 and folders 0755
// whatever the umask, for the web server to read. mainPage is the member
// that must stand at the top ("<name>.htm"). On any fault the folder may
// hold part of the archive: the caller removes it.
UnpackOutcome UnpackShowArchive(int archiveFd, int intoFd, std::string_view mainPage);
