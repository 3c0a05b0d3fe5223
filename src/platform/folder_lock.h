#pragma once

#include <memory>
#include <string_view>

// An exclusive lock tied to a folder, shared by every process that locks the
// same folder. It is held until the object goes or the process ends, however
// it ends: the system releases it, so no stale lock survives a killed run,
// and it leaves nothing on disk. Programs this process starts hold it only
// where the start asks for that (ProcessOptions::sharedLock).
class FolderLock {
  public:
    enum class Attempt {
        Taken,        // the lock is held now
        Busy,         // another process holds it; Wait() takes it once it is free
        Unavailable,  // the folder does not exist or cannot be locked: no lock is held
    };

    FolderLock();
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock on the folder (a Windows path) without waiting. Call
    // once per object.
    Attempt TryTake(std::string_view folder);

    // After Busy: blocks until the lock is free and takes it. False when the
    // wait failed; no lock is held then.
    bool Wait();

    // The descriptor that a started program inherits to hold the lock as
    // well (POSIX: flock belongs to the open file, which then stays locked
    // until both have closed it); -1 while no lock is held, and always on
    // Windows, where a held mutex cannot be shared.
    int SharedDescriptor() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};
