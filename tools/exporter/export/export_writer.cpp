#include "exporter/export/export_writer.h"

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <thread>

#include "exporter/export/export_names.h"
#include "platform/file_pattern.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/staged_file.h"

namespace {

constexpr std::string_view kStagedPrefix = "SlidePub-";
constexpr std::string_view kStagedSuffix = ".tmp";
constexpr std::string_view kPlacingMark = "placing";

bool Asked(const std::function<bool()>& stopRequested) {
    return stopRequested && stopRequested();
}

bool CopyInto(std::FILE* to, const std::string& nativeFrom,
              const std::function<bool()>& stopRequested) {
    // The pictures lie in the exporter's private folder, not in the product
    // tree: a plain open is right there.
    std::unique_ptr<std::FILE, FileCloser> from(std::fopen(nativeFrom.c_str(), "rb"));
    if (!from) return false;
    char block[65536];
    std::size_t got;
    // A video may be large: a stop need not wait for the whole of it.
    while ((got = std::fread(block, 1, sizeof block, from.get())) > 0) {
        if (std::fwrite(block, 1, got, to) != got || Asked(stopRequested)) return false;
    }
    return !std::ferror(from.get());
}

// What a name "SlidePub-<process id>-<rest>.tmp" in the folder is.
struct StagedName {
    unsigned long Owner = 0;  // 0: not such a name
    bool PlacingNote = false;
};

StagedName ReadStagedName(std::string_view file) {
    if (file.substr(0, kStagedPrefix.size()) != kStagedPrefix ||
        file.size() <= kStagedSuffix.size() ||
        file.substr(file.size() - kStagedSuffix.size()) != kStagedSuffix)
        return {};
    file = file.substr(kStagedPrefix.size(),
                       file.size() - kStagedPrefix.size() - kStagedSuffix.size());
    const std::size_t dash = file.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9) return {};
    auto digitsOnly = [](std::string_view digits) {
        return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    };
    const std::string_view owner = file.substr(0, dash), rest = file.substr(dash + 1);
    if (!digitsOnly(owner)) return {};
    StagedName name;
    if (rest == kPlacingMark) {
        name.PlacingNote = true;
    } else if (!digitsOnly(rest)) {
        return {};
    }
    name.Owner = std::stoul(std::string(owner));
    return name;
}

bool ProcessIsGone(unsigned long pid) {
    // Another user's process answers EPERM: it is there.
    return pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The note's lines: the export's name, then its files in the order they are
// put in place. A file that is not the name's (a folder in it, another
// export's) is never taken from a note.
std::optional<std::vector<std::string>> ReadPlacingNote(const std::string& note) {
    FileHandle file = OpenRegularFile(note);
    if (!file) return std::nullopt;
    std::vector<std::string> lines(1);
    int c;
    while ((c = std::fgetc(file.get())) != EOF) {
        if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += static_cast<char>(c);
        }
    }
    if (lines.back().empty()) lines.pop_back();
    if (lines.empty() || lines.front().empty()) return std::nullopt;
    const std::string& name = lines.front();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const bool ofTheName = line == name + ".htm" || line.rfind(name + "_", 0) == 0;
        if (!ofTheName || line.find_first_of("/\\") != std::string::npos) return std::nullopt;
    }
    return lines;
}

// Takes back half an export that a killed run was placing; an export that
// got its script is whole, and only the note goes.
void TakeBackPlacing(std::string_view transferFolder, const std::string& note) {
    if (const std::optional<std::vector<std::string>> lines = ReadPlacingNote(note);
        lines && lines->size() > 1 &&
        FileTypeOf(PathInFolder(transferFolder, lines->back())) != FileType::Regular) {
        for (std::size_t i = 1; i < lines->size(); ++i)
            if (FileTypeOf(PathInFolder(transferFolder, (*lines)[i])) == FileType::Regular)
                RemoveFile(PathInFolder(transferFolder, (*lines)[i]));
    }
    RemoveFile(note);
}

void RemoveLeftoversUnderLock(std::string_view transferFolder) {
    const std::vector<std::string> names = ExpandFilePattern(
        transferFolder, std::string(kStagedPrefix) + "*" + std::string(kStagedSuffix));
    // Notes first: a staged file that a note names is gone by then anyway.
    for (const std::string& file : names) {
        const StagedName staged = ReadStagedName(file);
        if (staged.PlacingNote &&
            FileTypeOf(PathInFolder(transferFolder, file)) == FileType::Regular)
            TakeBackPlacing(transferFolder, PathInFolder(transferFolder, file));
    }
    // The installer stages its files here too, and may do so without the
    // lock: a staged file goes only when its process is gone.
    for (const std::string& file : names) {
        const StagedName staged = ReadStagedName(file);
        const std::string path = PathInFolder(transferFolder, file);
        if (staged.Owner != 0 && !staged.PlacingNote && ProcessIsGone(staged.Owner) &&
            FileTypeOf(path) == FileType::Regular)
            RemoveFile(path);
    }
}

// The note that names the files while they are put in place: written in
// full before the first rename, removed after the last.
class PlacingNote {
  public:
    PlacingNote(std::string_view transferFolder, std::string_view name,
                const std::vector<ExportFile>& files)
        : path_(PathInFolder(transferFolder,
                             std::string(kStagedPrefix) + std::to_string(CurrentProcessId()) + "-" +
                                 std::string(kPlacingMark) + std::string(kStagedSuffix))) {
        FileHandle file = CreateNewFile(path_);
        if (!file) return;
        created_ = true;
        std::string text = std::string(name) + "\n";
        for (const ExportFile& exportFile : files) text += exportFile.FileName + "\n";
        const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size() &&
                             std::fflush(file.get()) == 0;
        const bool closed = std::fclose(file.release()) == 0;
        written_ = written && closed;
    }
    ~PlacingNote() {
        if (created_) RemoveFile(path_);
    }
    PlacingNote(const PlacingNote&) = delete;
    PlacingNote& operator=(const PlacingNote&) = delete;

    bool Written() const { return written_; }

  private:
    std::string path_;
    bool created_ = false;
    bool written_ = false;
};

// Sleeps a tenth of a second, or less when a signal comes: a stop is heard
// at once. Not restarted, unlike a sleep of the standard library.
void PauseBriefly() {
    const timespec tenth{0, 100L * 1000 * 1000};
    nanosleep(&tenth, nullptr);
}

enum class LockOutcome { Taken, Missing, Stopped };

// A wait for the folder's lock that a stop can end. flock cannot be
// interrupted by a signal here (the lock retries it), so a thread of its
// own waits; a caller that stops leaves it waiting, and it lets the lock go
// as soon as it gets it. The lock waited for shows in /proc/locks as this
// process's, as a plain wait would.
struct LockWait {
    FolderLock Lock;
    std::atomic<int> State{0};  // 0 waiting, 1 taken, 2 failed
};

LockOutcome TakeLock(std::shared_ptr<FolderLock>& lock, std::string_view transferFolder,
                     const char* waitingNote, const std::function<bool()>& stopRequested) {
    if (Asked(stopRequested)) return LockOutcome::Stopped;
    auto wait = std::make_shared<LockWait>();
    lock = std::shared_ptr<FolderLock>(wait, &wait->Lock);
    switch (wait->Lock.TryTake(transferFolder)) {
        case FolderLock::Attempt::Taken:
            return LockOutcome::Taken;
        case FolderLock::Attempt::Unavailable:
            return LockOutcome::Missing;
        case FolderLock::Attempt::Busy:
            break;
    }
    std::fputs(waitingNote, stderr);
    if (!stopRequested) return wait->Lock.Wait() ? LockOutcome::Taken : LockOutcome::Missing;
    std::thread([wait] { wait->State = wait->Lock.Wait() ? 1 : 2; }).detach();
    while (wait->State == 0) {
        if (Asked(stopRequested)) {
            lock.reset();
            return LockOutcome::Stopped;
        }
        PauseBriefly();
    }
    return wait->State == 1 ? LockOutcome::Taken : LockOutcome::Missing;
}

}  // namespace

WriteOutcome WriteExport(std::string_view transferFolder, std::string_view name,
                         const std::vector<ExportFile>& files, const char* waitingNote,
                         const std::function<bool()>& stopRequested, int* failure) {
    // The error number is taken where the write failed, before any clean-up
    // can change it.
    auto failed = [&] {
        if (failure != nullptr) *failure = errno;
        return WriteOutcome::WriteFailed;
    };
    std::shared_ptr<FolderLock> lock;
    switch (TakeLock(lock, transferFolder, waitingNote, stopRequested)) {
        case LockOutcome::Taken:
            break;
        case LockOutcome::Missing:
            return WriteOutcome::FolderMissing;
        case LockOutcome::Stopped:
            return WriteOutcome::Stopped;
    }
    RemoveLeftoversUnderLock(transferFolder);
    // Asked again under the lock: an installer or another export may have
    // changed the folder since the first look.
    if (FindWaitingObstacle(transferFolder, name).Obstacle != WaitingObstacle::None)
        return WriteOutcome::Waiting;

    std::vector<std::unique_ptr<StagedFile>> staged;
    for (const ExportFile& file : files) {
        if (Asked(stopRequested)) return WriteOutcome::Stopped;
        auto next = std::make_unique<StagedFile>(transferFolder);
        if (next->Stream() == nullptr) return failed();
        const bool written = file.CopyFrom.empty()
                                 ? std::fwrite(file.Bytes.data(), 1, file.Bytes.size(),
                                               next->Stream()) == file.Bytes.size()
                                 : CopyInto(next->Stream(), file.CopyFrom, stopRequested);
        if (Asked(stopRequested)) return WriteOutcome::Stopped;
        if (!written || !next->Finish()) return failed();
        staged.push_back(std::move(next));
    }

    if (Asked(stopRequested)) return WriteOutcome::Stopped;
    const PlacingNote note(transferFolder, name, files);
    if (!note.Written()) return failed();
    std::vector<std::string> placed;
    // Nobody saw a half export: the script, which the installer looks for,
    // is the last to arrive and has not.
    auto takeBack = [&](WriteOutcome outcome) {
        for (const std::string& file : placed) RemoveFile(file);
        return outcome;
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (Asked(stopRequested)) return takeBack(WriteOutcome::Stopped);
        const std::string target = PathInFolder(transferFolder, files[i].FileName);
        if (!staged[i]->PutInPlaceOf(target)) return takeBack(failed());
        placed.push_back(target);
    }
    return WriteOutcome::Written;
}

bool RemoveLeftoversOfKilledRuns(std::string_view transferFolder) {
    FolderLock lock;
    if (lock.TryTake(transferFolder) != FolderLock::Attempt::Taken) return false;
    RemoveLeftoversUnderLock(transferFolder);
    return true;
}
