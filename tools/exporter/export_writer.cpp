#include "export_writer.h"

#include <cstdio>
#include <memory>

#include "export_names.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/paths.h"
#include "platform/staged_file.h"

namespace {

bool CopyInto(std::FILE* to, const std::string& nativeFrom) {
    // The pictures lie in the exporter's private folder, not in the product
    // tree: a plain open is right there.
    std::unique_ptr<std::FILE, FileCloser> from(std::fopen(nativeFrom.c_str(), "rb"));
    if (!from) return false;
    char block[65536];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, from.get())) > 0) {
        if (std::fwrite(block, 1, got, to) != got) return false;
    }
    return !std::ferror(from.get());
}

}  // namespace

WriteOutcome WriteExport(std::string_view transferFolder, std::string_view name,
                         const std::vector<ExportFile>& files, const char* waitingNote) {
    FolderLock lock;
    switch (lock.TryTake(transferFolder)) {
        case FolderLock::Attempt::Taken:
            break;
        case FolderLock::Attempt::Unavailable:
            return WriteOutcome::FolderMissing;
        case FolderLock::Attempt::Busy:
            std::fputs(waitingNote, stderr);
            if (!lock.Wait()) return WriteOutcome::FolderMissing;
            break;
    }
    // Asked again under the lock: an installer or another export may have
    // changed the folder since the first look.
    if (FindWaitingObstacle(transferFolder, name).Obstacle != WaitingObstacle::None)
        return WriteOutcome::Waiting;

    std::vector<std::unique_ptr<StagedFile>> staged;
    for (const ExportFile& file : files) {
        auto next = std::make_unique<StagedFile>(transferFolder);
        if (next->Stream() == nullptr) return WriteOutcome::WriteFailed;
        const bool written = file.CopyFrom.empty()
                                 ? std::fwrite(file.Bytes.data(), 1, file.Bytes.size(),
                                               next->Stream()) == file.Bytes.size()
                                 : CopyInto(next->Stream(), file.CopyFrom);
        if (!written || !next->Finish()) return WriteOutcome::WriteFailed;
        staged.push_back(std::move(next));
    }

    std::vector<std::string> placed;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string target = PathInFolder(transferFolder, files[i].FileName);
        if (!staged[i]->PutInPlaceOf(target)) {
            // Nobody saw a half export: the script, which the installer looks
            // for, is the last to arrive and has not.
            for (const std::string& file : placed) RemoveFile(file);
            return WriteOutcome::WriteFailed;
        }
        placed.push_back(target);
    }
    return WriteOutcome::Written;
}
