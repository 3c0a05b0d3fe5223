#pragma once

#include <memory>
#include <string_view>

// An exclusive lock tied to a folder, shared by every process that locks the
// same folder. It is held until the object goes or the process ends, however
// it ends: the system releases it, so no stale lock survives a killed run,
// and it leaves nothing on disk. It is this process's alone: no program it
// starts inherits it, so nothing that a killed run left running (an
// archiver's orphaned children) can keep it taken.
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
