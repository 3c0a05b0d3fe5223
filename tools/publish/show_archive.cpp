/*
 * Unpacks a zip archive into a folder in two passes. The first pass reads the central directory
 * and checks each member: its name, its kind, whether it repeats an earlier name, whether libzip
 * can read it, and its declared size counted against the total limit. That pass also requires the
 * main page to be present. Only then does the second pass create folders and write files.
 * OpenArchive discards the zip on every return path. FolderFor opens or creates folders one part
 * at a time below intoFd, and WriteMember writes one file and checks its inflated length.
 */
#include "show_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <set>
#include <vector>

#include "descriptor.h"

namespace {

// The archive, discarded with the object: it is only ever read.
class OpenArchive {
  public:
    explicit OpenArchive(zip_t* zip) : zip_(zip) {}
    ~OpenArchive() {
        if (zip_ != nullptr) zip_discard(zip_);
    }
    // Copying is deleted so the archive is discarded exactly once.
    OpenArchive(const OpenArchive&) = delete;
    OpenArchive& operator=(const OpenArchive&) = delete;
    zip_t* Get() const { return zip_; }

  private:
    zip_t* zip_;
};

// Splits on every "/" and keeps empty parts, so callers can reject them; for example "a//b/" gives
// "a", "", "b", "", and an empty name gives one empty part.
std::vector<std::string_view> Parts(std::string_view name) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) {
            parts.push_back(name.substr(start));
            break;
        }
        parts.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// What a member is, from the system that packed it: Info-ZIP on Linux
// records the Unix file type, which is how a link or a device would come
// in; a member from any other system is a file or, by its trailing "/", a
// folder.
enum class MemberKind { File, Folder, Special };

MemberKind KindOf(zip_t* zip, zip_uint64_t index, std::string_view name) {
    const bool folder = !name.empty() && name.back() == '/';
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, ZIP_FL_UNCHANGED, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX) {
        // For a member packed on Unix, the upper 16 bits of the external attributes hold its
        // st_mode, and this keeps only the file-type bits.
        const mode_t type = (attributes >> 16) & S_IFMT;
        // A type of 0: an archiver that recorded permissions alone.
        if (type != 0 && type != (folder ? S_IFDIR : S_IFREG)) return MemberKind::Special;
    }
    return folder ? MemberKind::Folder : MemberKind::File;
}

// The folder of the member's parts but the last, made where it is missing
// and never through a link: opened part by part below intoFd.
Descriptor FolderFor(int intoFd, const std::vector<std::string_view>& parts, std::size_t count,
                     int& error) {
    // Works on a duplicate so that replacing folder below never closes the caller's intoFd; when
    // count is 0 the result is that duplicate itself.
    Descriptor folder(fcntl(intoFd, F_DUPFD_CLOEXEC, 0));
    for (std::size_t i = 0; i < count && folder.Get() >= 0; ++i) {
        const std::string part(parts[i]);
        int fd =
            openat(folder.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Only a missing part is created; a link at that place fails O_NOFOLLOW and ends up in the
        // error branch below.
        if (fd < 0 && errno == ENOENT) {
            if (mkdirat(folder.Get(), part.c_str(), 0755) != 0) {
                error = errno;
                return Descriptor();
            }
            // The new folder is reopened with O_NOFOLLOW, so a link swapped in after mkdirat is
            // not followed.
            fd =
                openat(folder.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // Sets 0755 explicitly because mkdirat's mode is reduced by the umask.
            if (fd >= 0 && fchmod(fd, 0755) != 0) {
                error = errno;
                close(fd);
                return Descriptor();
            }
        }
        if (fd < 0) {
            error = errno;
            return Descriptor();
        }
        folder = Descriptor(fd);
    }
    // Here only the initial duplication can have failed.
    if (folder.Get() < 0) error = errno;
    return folder;
}

// Repeats write until every byte is written, carrying on after short writes and retrying when a
// signal interrupts it.
bool WriteAll(int fd, const char* bytes, std::size_t length, int& error) {
    while (length > 0) {
        const ssize_t written = write(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// One file member, inflated into a new file: its CRC is checked by libzip
// at the end, and no more than its declared size is taken.
UnpackOutcome WriteMember(zip_t* zip, zip_uint64_t index, const zip_stat_t& stat, int intoFd,
                          std::string_view name) {
    UnpackOutcome outcome;
    outcome.Member = std::string(name);
    const std::vector<std::string_view> parts = Parts(name);
    int error = 0;
    // Every part except the last is a folder; the last part is the file's own name.
    const Descriptor folder = FolderFor(intoFd, parts, parts.size() - 1, error);
    if (folder.Get() < 0) {
        outcome.Fault = UnpackFault::WriteFailed;
        outcome.Errno = error;
        return outcome;
    }
    const std::string leaf(parts.back());
    // O_EXCL turns a second member with the same path, or a leftover file there, into EEXIST,
    // which is reported as Duplicate below.
    Descriptor file(openat(folder.Get(), leaf.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (file.Get() < 0 || fchmod(file.Get(), 0644) != 0) {
        outcome.Fault = errno == EEXIST ? UnpackFault::Duplicate : UnpackFault::WriteFailed;
        outcome.Errno = errno;
        return outcome;
    }
    zip_file_t* member = zip_fopen_index(zip, index, 0);
    if (member == nullptr) {
        outcome.Fault = UnpackFault::BadMember;
        return outcome;
    }
    char buffer[1 << 16];
    std::uint64_t taken = 0;
    bool sound = true;
    for (;;) {
        const zip_int64_t got = zip_fread(member, buffer, sizeof buffer);
        if (got < 0) sound = false;
        if (got <= 0) break;
        taken += static_cast<std::uint64_t>(got);
        // Stops as soon as the inflated bytes exceed the declared size; for example, with 100
        // bytes declared, the first read of 65536 ends it before anything is written.
        if (taken > stat.size) {
            sound = false;
            break;
        }
        if (!WriteAll(file.Get(), buffer, static_cast<std::size_t>(got), error)) {
            zip_fclose(member);
            outcome.Fault = UnpackFault::WriteFailed;
            outcome.Errno = error;
            return outcome;
        }
    }
    // An error reported at close also makes the member bad, on top of any error from zip_fread.
    if (zip_fclose(member) != 0) sound = false;
    // Inflating fewer bytes than declared is rejected just as inflating more is.
    if (!sound || taken != stat.size) {
        outcome.Fault = UnpackFault::BadMember;
        return outcome;
    }
    // An error from close can report a failed write, so it counts as WriteFailed.
    if (!file.Close()) {
        outcome.Fault = UnpackFault::WriteFailed;
        outcome.Errno = errno;
        return outcome;
    }
    outcome.Files = 1;
    outcome.Bytes = taken;
    return outcome;
}

}  // namespace

bool IsSafeMemberName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    // A folder entry may end in one "/", but no more: "a//" becomes "a/", whose last part is empty
    // and is refused.
    if (name.back() == '/') name.remove_suffix(1);
    const std::vector<std::string_view> parts = Parts(name);
    // kMaxDepth folders plus the leaf; with kMaxDepth 8, a name of 10 parts is refused.
    if (parts.size() > static_cast<std::size_t>(unpack_bounds::kMaxDepth) + 1) return false;
    for (const std::string_view part : parts) {
        if (part.empty() || part == "." || part == "..") return false;
        for (const char c : part) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7F || c == '\\') return false;
        }
    }
    return true;
}

UnpackOutcome UnpackShowArchive(int archiveFd, int intoFd, std::string_view mainPage) {
    UnpackOutcome outcome;
    int error = 0;
    // When opening fails, the descriptor is closed here, because the header promises that this
    // function takes it over.
    zip_t* opened = zip_fdopen(archiveFd, ZIP_CHECKCONS, &error);
    if (opened == nullptr) {
        close(archiveFd);
        zip_error_t described;
        zip_error_init_with_code(&described, error);
        outcome.Fault = UnpackFault::NotAZip;
        outcome.LibzipError = zip_error_strerror(&described);
        zip_error_fini(&described);
        return outcome;
    }
    const OpenArchive archive(opened);
    zip_t* zip = archive.Get();

    // Every member judged before anything is written.
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    // A negative count from libzip is reported as TooLarge as well.
    if (count < 0 || static_cast<std::uint64_t>(count) > unpack_bounds::kMaxMembers) {
        outcome.Fault = UnpackFault::TooLarge;
        return outcome;
    }
    std::set<std::string> names;
    std::uint64_t declared = 0;
    bool mainPageFound = false;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        const char* raw = zip_get_name(zip, i, ZIP_FL_ENC_RAW);
        zip_stat_t stat;
        if (raw == nullptr || zip_stat_index(zip, i, ZIP_FL_ENC_RAW, &stat) != 0) {
            outcome.Fault = UnpackFault::BadMember;
            return outcome;
        }
        const std::string name(raw);
        // Set before each check so that any fault names the member; it is cleared once every
        // member has passed.
        outcome.Member = name;
        if (!IsSafeMemberName(name)) {
            outcome.Fault = UnpackFault::UnsafeName;
            return outcome;
        }
        const MemberKind kind = KindOf(zip, i, name);
        if (kind == MemberKind::Special) {
            outcome.Fault = UnpackFault::LinkMember;
            return outcome;
        }
        // A folder's key drops its trailing "/", so "img/" and a file named "img" collide and the
        // second of the two is refused.
        if (!names.insert(kind == MemberKind::Folder ? name.substr(0, name.size() - 1) : name)
                 .second) {
            outcome.Fault = UnpackFault::Duplicate;
            return outcome;
        }
        // Folder entries carry no data, so the size and method checks apply only to files.
        if (kind == MemberKind::Folder) continue;
        if ((stat.valid & ZIP_STAT_SIZE) == 0 || (stat.valid & ZIP_STAT_COMP_METHOD) == 0 ||
            ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 &&
             stat.encryption_method != ZIP_EM_NONE) ||
            !zip_compression_method_supported(stat.comp_method, 0)) {
            outcome.Fault = UnpackFault::Unreadable;
            return outcome;
        }
        // Written as a subtraction because declared never exceeds the limit, so limit minus
        // declared cannot wrap, while declared plus size could overflow.
        if (stat.size > unpack_bounds::kMaxUnpackedBytes - declared) {
            outcome.Fault = UnpackFault::TooLarge;
            return outcome;
        }
        declared += stat.size;
        // Compared against the whole name, so "show.htm" matches only at the top level and not
        // "x/show.htm".
        if (name == mainPage) mainPageFound = true;
    }
    outcome.Member.clear();
    if (!mainPageFound) {
        outcome.Fault = UnpackFault::NoMainPage;
        outcome.Member = std::string(mainPage);
        return outcome;
    }

    // The name and stat calls were checked in the first pass, so their results are used here
    // without checking them again.
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        const std::string name = zip_get_name(zip, i, ZIP_FL_ENC_RAW);
        zip_stat_t stat;
        zip_stat_index(zip, i, ZIP_FL_ENC_RAW, &stat);
        if (name.back() == '/') {
            const std::vector<std::string_view> parts =
                Parts(std::string_view(name).substr(0, name.size() - 1));
            // The folder's own entry creates every part of its path, including the last.
            if (FolderFor(intoFd, parts, parts.size(), error).Get() < 0) {
                outcome.Fault = UnpackFault::WriteFailed;
                outcome.Member = name;
                outcome.Errno = error;
                return outcome;
            }
            continue;
        }
        const UnpackOutcome member = WriteMember(zip, i, stat, intoFd, name);
        // The first failing member's outcome is returned as it is, without the counts of files
        // already written.
        if (member.Fault != UnpackFault::None) return member;
        outcome.Files += member.Files;
        outcome.Bytes += member.Bytes;
    }
    return outcome;
}
