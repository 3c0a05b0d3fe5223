#pragma once

#include <memory>
#include <string_view>

// An exclusive lock tied to a folder, shared by every process that locks the
// same folder. It is held until the object goes or the process ends, however
// it ends: the system releases it, so no stale lock survives a killed run,
// and it leaves nothing on disk. Programs this process starts do not hold it.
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

  private:
    struct State;
    std::unique_ptr<State> state_;
};
