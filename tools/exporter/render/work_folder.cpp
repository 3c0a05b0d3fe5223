/*
 * Gives each run a private work folder under TMPDIR (when it is an absolute path) or /tmp, named
 * with the run's process id, and holds an exclusive flock on its "owner" file until the WorkFolder
 * is destroyed. RemoveAbandonedWorkFolders uses the name and the lock together: it removes another
 * run's folder only when that process is gone and no one holds the lock. WorkFolderIsFull checks
 * that the folder can take a few megabytes.
 */
#include "exporter/render/work_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "slidepub-export-";
constexpr char kOwnerFile[] = "/owner";

// The process id in "slidepub-export-<pid>-XXXXXX"; 0 for another name.
pid_t OwnerOf(std::string_view name) {
    if (name.substr(0, kPrefix.size()) != kPrefix) return 0;
    name.remove_prefix(kPrefix.size());
    const std::size_t dash = name.find('-');
    // After the prefix comes the pid, a dash, and the six characters mkdtemp fills in. For
    // "1234-a1B2c3", dash is 4 and the size is 11, so 11 - 4 = 7 holds. At most nine digits keeps
    // the pid within int range.
    if (dash == std::string_view::npos || dash == 0 || dash > 9 || name.size() - dash != 7)
        return 0;
    pid_t pid = 0;
    for (char c : name.substr(0, dash)) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// True when no process holds the folder's owner lock; false also when the
// lock cannot be asked.
bool OwnerLockIsFree(const std::string& folder) {
    const int fd = open((folder + kOwnerFile).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // A missing owner file counts as free, since no run holds a lock there. Any other open error
    // keeps the folder.
    if (fd < 0) return errno == ENOENT;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

}  // namespace

std::string TemporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
}

WorkFolder::WorkFolder() : base_(TemporaryFolder()) {
    std::string pattern = base_ + "/" + std::string(kPrefix) + std::to_string(getpid()) + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    ownerLock_ = open((path_ + kOwnerFile).c_str(),
                      O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    // Without a held lock, the folder could look abandoned to another run's scan, so it is removed
    // and path_ stays empty.
    if (ownerLock_ < 0 || flock(ownerLock_, LOCK_EX) != 0) {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
        path_.clear();
    }
}

WorkFolder::~WorkFolder() {
    std::error_code ignored;
    // The folder is removed before the lock is closed, so a scanning run never finds the lock free
    // while this folder still exists.
    if (!path_.empty()) fs::remove_all(path_, ignored);
    if (ownerLock_ >= 0) close(ownerLock_);
}

void RemoveAbandonedWorkFolders(const std::string& base) {
    std::vector<std::string> abandoned;
    if (DIR* folder = opendir(base.c_str())) {
        while (const dirent* entry = readdir(folder)) {
            const pid_t owner = OwnerOf(entry->d_name);
            if (owner <= 0 || owner == getpid()) continue;
            const std::string path = base + "/" + entry->d_name;
            struct stat info;
            if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
                info.st_uid != geteuid())
                continue;
            // Both: a lock not yet taken by a run that has just made its
            // folder, and a number that another process has taken over.
            if (kill(owner, 0) == 0 || errno != ESRCH) continue;
            if (OwnerLockIsFree(path)) abandoned.push_back(path);
        }
        closedir(folder);
    }
    for (const std::string& path : abandoned) {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
}

bool WorkFolderIsFull(const std::string& workFolder) {
    constexpr std::size_t kProbeBytes = std::size_t{4} << 20;
    struct statvfs space;
    if (statvfs(workFolder.c_str(), &space) == 0 &&
        static_cast<unsigned long long>(space.f_bavail) * space.f_frsize < kProbeBytes)
        return true;
    const std::string probe = workFolder + "/space-probe";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Only running out of space or quota counts as full. Other open errors do not.
    if (fd < 0) return errno == ENOSPC || errno == EDQUOT;
    // Written, not reserved: a file size limit refuses only what is written.
    static const std::vector<char> block(64 * 1024, 'x');
    bool refused = false;
    for (std::size_t written = 0; written < kProbeBytes && !refused; written += block.size())
        refused = write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size());
    refused = refused || fsync(fd) != 0;
    // close comes first in the expression so it runs even when a write has already been refused.
    refused = close(fd) != 0 || refused;
    unlink(probe.c_str());
    return refused;
}
