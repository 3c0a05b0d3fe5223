#include "published_show.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "descriptor.h"
#include "platform/md5_digest.h"
#include "text/hex.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

constexpr char kEntryName[] = "index.html";
// Hidden names: the web server's configuration serves nothing whose name
// begins with a dot, and no version's name does.
constexpr std::string_view kStagingPrefix = ".unpacking-";
constexpr std::string_view kEntryStagingPrefix = ".entry-";
constexpr std::string_view kFingerprintMark = "<meta name=\"slidepub-archive\" content=\"";
constexpr std::string_view kRefreshMark = "<meta http-equiv=\"refresh\" content=\"0; url=v";
// An entry page is a few hundred bytes; anything longer is not one.
constexpr std::size_t kEntryMaxBytes = 64 * 1024;

std::string VersionName(int version) {
    return "v" + std::to_string(version);
}

// The number of a version folder's name ("v12"); 0 for any other name.
int VersionOf(std::string_view name) {
    if (name.size() < 2 || name.size() > 10 || name[0] != 'v' || name[1] == '0') return 0;
    int version = 0;
    for (const char c : name.substr(1)) {
        if (c < '0' || c > '9') return 0;
        version = version * 10 + (c - '0');
    }
    return version;
}

// The archive's MD5 as the catalogue stores it, read from the open file.
std::string Fingerprint(int fd) {
    Md5Digest digest;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return {};
        if (got == 0) break;
        if (!digest.Add(buffer, static_cast<std::size_t>(got))) return {};
    }
    Md5Value value;
    if (!digest.Finish(value) || lseek(fd, 0, SEEK_SET) != 0) return {};
    return HexUpperCase(
        std::string_view(reinterpret_cast<const char*>(value.data()), value.size()));
}

struct Entry {
    int Version = 0;
    std::string Fingerprint;
};

// What the show's entry page names; nothing when there is none, or it is
// not one this program wrote.
Entry ReadEntry(int showFd) {
    const Descriptor fd(openat(showFd, kEntryName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) return {};
    std::string text(kEntryMaxBytes, '\0');
    const ssize_t got = read(fd.Get(), text.data(), text.size());
    if (got <= 0) return {};
    text.resize(static_cast<std::size_t>(got));
    Entry entry;
    if (const std::size_t at = text.find(kFingerprintMark); at != std::string::npos)
        entry.Fingerprint = text.substr(at + kFingerprintMark.size(), 32);
    if (const std::size_t at = text.find(kRefreshMark); at != std::string::npos) {
        const std::size_t start = at + kRefreshMark.size() - 1;
        const std::size_t end = text.find('/', start);
        if (end != std::string::npos) entry.Version = VersionOf(text.substr(start, end - start));
    }
    return entry;
}

bool IsFolderAt(int showFd, const std::string& name) {
    struct stat info;
    return fstatat(showFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

// The names in the show's folder.
std::vector<std::string> Names(int showFd) {
    std::vector<std::string> names;
    const int fd = fcntl(showFd, F_DUPFD_CLOEXEC, 0);
    DIR* folder = fd >= 0 ? fdopendir(fd) : nullptr;
    if (folder == nullptr) {
        if (fd >= 0) close(fd);
        return names;
    }
    // A duplicate shares its offset with the show's descriptor, which an
    // earlier listing left at the end.
    rewinddir(folder);
    while (const dirent* entry = readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(folder);
    return names;
}

bool RemoveTree(const fs::path& path, int& error) {
    std::error_code failed;
    fs::remove_all(path, failed);
    if (failed) error = failed.value();
    return !failed;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The entry page written whole under a hidden name, then renamed over the
// old one.
bool SwitchEntry(int showFd, const std::string& page, int& error) {
    const std::string staged = std::string(kEntryStagingPrefix) + std::to_string(getpid());
    unlinkat(showFd, staged.c_str(), 0);
    Descriptor fd(
        openat(showFd, staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    const bool written = fd.Get() >= 0 && fchmod(fd.Get(), 0644) == 0 && WriteAll(fd.Get(), page) &&
                         fsync(fd.Get()) == 0 && fd.Close();
    if (!written || renameat(showFd, staged.c_str(), showFd, kEntryName) != 0) {
        error = errno;
        unlinkat(showFd, staged.c_str(), 0);
        return false;
    }
    fsync(showFd);
    return true;
}

// Takes away what a stopped run left, every version newer than the current
// one (unpacked, never switched to), and every older one whose successor
// has been published for the keeping time: a terminal that still played it
// then has long reached its round's end and moved on.
void RemoveDue(int showFd, const fs::path& showPath, int current, std::chrono::seconds keep,
               PublishOutcome& outcome) {
    std::vector<int> versions;
    for (const std::string& name : Names(showFd)) {
        if (name.starts_with(kStagingPrefix) || name.starts_with(kEntryStagingPrefix)) {
            int error = 0;
            RemoveTree(showPath / name, error);
        } else if (const int version = VersionOf(name); version > 0 && IsFolderAt(showFd, name)) {
            versions.push_back(version);
        }
    }
    std::sort(versions.begin(), versions.end());
    const auto now = Clock::now();
    for (std::size_t i = 0; i < versions.size(); ++i) {
        const int version = versions[i];
        if (version == current) continue;
        bool due = version > current;
        if (!due && i + 1 < versions.size()) {
            struct stat successor;
            const std::string next = VersionName(versions[i + 1]);
            due = fstatat(showFd, next.c_str(), &successor, AT_SYMLINK_NOFOLLOW) == 0 &&
                  Clock::from_time_t(successor.st_mtime) + keep <= now;
        }
        if (!due) continue;
        int error = 0;
        if (RemoveTree(showPath / VersionName(version), error)) {
            outcome.Removed.push_back(version);
        } else {
            outcome.NotRemoved.push_back(version);
            outcome.RemovalErrno = error;
        }
    }
}

int FlockRetried(int fd) {
    int result;
    do {
        result = flock(fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    return result;
}

}  // namespace

std::string EntryPage(const std::string& name, int version, const std::string& fingerprint) {
    std::string title;
    for (const char c : name) {
        switch (c) {
            case '&':
                title += "&amp;";
                break;
            case '<':
                title += "&lt;";
                break;
            case '>':
                title += "&gt;";
                break;
            case '"':
                title += "&quot;";
                break;
            default:
                title += c;
        }
    }
    return "<!DOCTYPE html>\n<html translate=\"no\">\n<head>\n<meta charset=\"utf-8\">\n" +
           std::string(kFingerprintMark) + fingerprint + "\">\n" + std::string(kRefreshMark) +
           std::to_string(version) + "/" + PercentEncoded(name + ".htm") + "\">\n<title>" + title +
           "</title>\n<style>html { background: #000; }</style>\n</head>\n<body></body>\n</html>\n";
}

PublishOutcome PublishShow(const std::string& archivePath, const std::string& name,
                           const std::string& root, std::chrono::seconds keep) {
    PublishOutcome outcome;
    const fs::path showPath = fs::path(root) / name;
    auto writeFailed = [&](const fs::path& path, int error) {
        outcome.Result = PublishResult::WriteFailed;
        outcome.Path = path.string();
        outcome.Errno = error;
        return outcome;
    };

    // What the installer wrote is a regular file; a link there is not
    // followed, and a pipe never blocks the run.
    Descriptor archive(open(archivePath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat archiveInfo;
    if (archive.Get() < 0 || fstat(archive.Get(), &archiveInfo) != 0 ||
        !S_ISREG(archiveInfo.st_mode)) {
        outcome.Result = PublishResult::NoArchive;
        outcome.Errno = archive.Get() < 0 && errno != ELOOP ? errno : 0;
        return outcome;
    }
    const std::string fingerprint = Fingerprint(archive.Get());
    if (fingerprint.empty()) {
        outcome.Result = PublishResult::NoArchive;
        outcome.Errno = errno;
        return outcome;
    }

    const Descriptor rootFd(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (rootFd.Get() < 0) return writeFailed(root, errno);
    const bool made = mkdirat(rootFd.Get(), name.c_str(), 0755) == 0;
    if (!made && errno != EEXIST) return writeFailed(showPath, errno);
    const Descriptor show(
        openat(rootFd.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (show.Get() < 0 || (made && fchmod(show.Get(), 0755) != 0))
        return writeFailed(showPath, errno);
    // Released when the descriptor closes, or the process ends however it
    // ends.
    if (FlockRetried(show.Get()) != 0) return writeFailed(showPath, errno);

    const Entry current = ReadEntry(show.Get());
    if (current.Version > 0 && current.Fingerprint == fingerprint &&
        IsFolderAt(show.Get(), VersionName(current.Version))) {
        outcome.Result = PublishResult::Unchanged;
        outcome.Version = current.Version;
        RemoveDue(show.Get(), showPath, current.Version, keep, outcome);
        return outcome;
    }

    int version = current.Version;
    for (const std::string& entry : Names(show.Get()))
        version = std::max(version, VersionOf(entry));
    ++version;
    const std::string staging = std::string(kStagingPrefix) + std::to_string(getpid());
    int error = 0;
    RemoveTree(showPath / staging, error);
    if (mkdirat(show.Get(), staging.c_str(), 0755) != 0)
        return writeFailed(showPath / staging, errno);
    Descriptor stagingFd(
        openat(show.Get(), staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (stagingFd.Get() < 0 || fchmod(stagingFd.Get(), 0755) != 0) {
        const int failed = errno;
        RemoveTree(showPath / staging, error);
        return writeFailed(showPath / staging, failed);
    }
    outcome.Unpack = UnpackShowArchive(archive.Release(), stagingFd.Get(), name + ".htm");
    if (outcome.Unpack.Fault != UnpackFault::None) {
        RemoveTree(showPath / staging, error);
        if (outcome.Unpack.Fault == UnpackFault::WriteFailed)
            return writeFailed(showPath / staging / outcome.Unpack.Member, outcome.Unpack.Errno);
        outcome.Result = PublishResult::BadArchive;
        return outcome;
    }
    // Every byte on disk before the entry names the version, so that a
    // power cut after the switch never serves a file cut short; its time is
    // the version's time of publication, from which its predecessor's
    // keeping time counts.
    if (syncfs(stagingFd.Get()) != 0 || futimens(stagingFd.Get(), nullptr) != 0 ||
        renameat(show.Get(), staging.c_str(), show.Get(), VersionName(version).c_str()) != 0) {
        const int failed = errno;
        RemoveTree(showPath / staging, error);
        return writeFailed(showPath / VersionName(version), failed);
    }
    if (!SwitchEntry(show.Get(), EntryPage(name, version, fingerprint), error)) {
        const int failed = error;
        RemoveTree(showPath / VersionName(version), error);
        return writeFailed(showPath / kEntryName, failed);
    }
    outcome.Result = PublishResult::Published;
    outcome.Version = version;
    RemoveDue(show.Get(), showPath, version, keep, outcome);
    return outcome;
}
