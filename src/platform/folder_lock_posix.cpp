#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/folder_lock.h"
#include "platform/paths.h"

// flock on the folder itself: a lock file would be one more name in the
// folder for an archive pattern to pick up or an operator to clean away. The
// descriptor is closed on exec and never handed on: flock belongs to the
// open file, so a program that inherited it would hold the lock for as long
// as it (or anything it left behind) lives, also past this process's end.
struct FolderLock::State {
    int fd = -1;
    bool held = false;
};

FolderLock::FolderLock() : state_(std::make_unique<State>()) {}

FolderLock::~FolderLock() {
    if (state_->fd >= 0) close(state_->fd);
}

namespace {

int LockRetried(int fd, int operation) {
    int result;
    do {
        result = flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

}  // namespace

FolderLock::Attempt FolderLock::TryTake(std::string_view folder) {
    const int fd = open(NativePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Attempt::Unavailable;
    state_->fd = fd;
    if (LockRetried(fd, LOCK_EX | LOCK_NB) == 0) {
        state_->held = true;
        return Attempt::Taken;
    }
    if (errno == EWOULDBLOCK) return Attempt::Busy;
    close(fd);
    state_->fd = -1;
    return Attempt::Unavailable;
}

bool FolderLock::Wait() {
    if (state_->fd < 0) return false;
    if (state_->held) return true;
    if (LockRetried(state_->fd, LOCK_EX) == 0) {
        state_->held = true;
        return true;
    }
    close(state_->fd);
    state_->fd = -1;
    return false;
}
