#include "platform/staged_file.h"

#include <string>

#include "platform/process.h"

namespace {

// Names left by another run of the same process id (a run that was killed)
// are skipped; so many are never left.
constexpr int kNameAttempts = 1000;

}  // namespace

StagedFile::StagedFile(std::string_view folder) {
    const std::string prefix =
        std::string(folder) + "SlidePub-" + std::to_string(CurrentProcessId()) + "-";
    static int counter = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string candidate = prefix + std::to_string(++counter) + ".tmp";
        stream_ = CreateNewFile(candidate);
        if (stream_ != nullptr) {
            path_ = std::move(candidate);
            return;
        }
        // Only a name that is taken is worth another try.
        if (FileTypeOf(candidate) == FileType::Missing) return;
    }
}

StagedFile::~StagedFile() {
    stream_.reset();
    if (!path_.empty() && !placed_) RemoveFile(path_);
}

bool StagedFile::Finish() {
    if (stream_ == nullptr) return false;
    std::FILE* file = stream_.release();
    const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
    const bool closed = std::fclose(file) == 0;
    finished_ = flushed && closed;
    return finished_;
}

bool StagedFile::PutInPlaceOf(std::string_view target) {
    if (!finished_ || placed_) return false;
    placed_ = RenameOver(path_, target);
    return placed_;
}
