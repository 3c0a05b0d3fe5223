#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/files.h"

// A file written under a temporary name and put in place of its target only
// once every byte is written and the file is closed without error: a write
// that fails half-way leaves the target as it was, and a link at the target
// is replaced, never followed. What is not put in place goes with the object.
class StagedFile {
  public:
    // Creates the new, empty file in the folder (a Windows path ending in a
    // separator, or empty for the current directory) under a name no file
    // there has yet: "SlidePub-<process id>-<n>.tmp". Such a name holds no
    // "_", no blank and no "\", and does not end in ".htm".
    explicit StagedFile(std::string_view folder);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // The file to write to; null when it could not be created, and once
    // Finish has been called.
    std::FILE* Stream() const { return stream_.get(); }

    // Where the file lies now (Windows path); empty when it could not be
    // created.
    const std::string& Path() const { return path_; }

    // Flushes and closes the file. True when it was created and every write,
    // the flush and the close succeeded.
    bool Finish();

    // Renames the finished file over the target (see RenameOver). False, and
    // nothing changed, when it is not finished or the rename fails.
    bool PutInPlaceOf(std::string_view target);

  private:
    std::string path_;
    FileHandle stream_;
    bool finished_ = false;
    bool placed_ = false;
};
