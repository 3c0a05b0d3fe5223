#pragma once

#include <string>

// The exporter's private folder in the temporary folder (TMPDIR, else /tmp):
// LibreOffice's profile, home and temporary files, a copy of the deck where
// one is needed, the converted files, the pictures. It is named
// "slidepub-export-<process id>-XXXXXX" and holds a file, "owner", that the
// run keeps locked while it lives: the lock goes with the process however
// it ends, so a later run knows a folder whose owner was killed and removes
// it (RemoveAbandonedWorkFolders).
class WorkFolder {
  public:
    WorkFolder();
    // Removes the folder and everything in it.
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& Path() const { return path_; }
    // The temporary folder it lies in.
    const std::string& Base() const { return base_; }

  private:
    std::string path_, base_;
    int ownerLock_ = -1;
};

// The temporary folder that work folders go into.
std::string TemporaryFolder();

// Removes from `base` every work folder that a run of this user left behind
// when it was killed: its owner lock is free and its process is gone. A
// folder of a run still alive, another user's, and any other name are left
// alone; a link is never followed.
void RemoveAbandonedWorkFolders(const std::string& base);

// True when the temporary folder's file system refuses a write of a few
// MiB in the work folder now (full, over quota, or past the process's file
// size limit): a LibreOffice that wrote nothing there may have met this
// rather than a damaged deck.
bool WorkFolderIsFull(const std::string& workFolder);
