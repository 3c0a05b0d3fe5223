#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/folder_lock.h"

// A named mutex whose name derives from the folder's full path: Windows
// abandons a mutex whose owner ends, so a killed run leaves no lock behind,
// and nothing is written into the folder. The handle is not inheritable.
struct FolderLock::State {
    HANDLE mutex = nullptr;
    bool held = false;
};

FolderLock::FolderLock() : state_(std::make_unique<State>()) {}

FolderLock::~FolderLock() {
    if (state_->mutex == nullptr) return;
    if (state_->held) ReleaseMutex(state_->mutex);
    CloseHandle(state_->mutex);
}

namespace {

// The same folder gives the same name however it is written: full path,
// letter case ignored (as the file system does), no trailing separator.
// Mutex names may not hold "\" and are limited in length, hence the hash.
std::string MutexNameFor(const std::string& folder, const char* space) {
    std::string full(MAX_PATH, '\0');
    DWORD length =
        GetFullPathNameA(folder.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.resize(length);
        length =
            GetFullPathNameA(folder.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    full.resize(length < full.size() ? length : 0);
    while (!full.empty() && (full.back() == '\\' || full.back() == '/')) full.pop_back();
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (char c : full) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c == '/') c = '\\';
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    char name[64];
    std::snprintf(name, sizeof name, "%s\\SlidePub-Transfer-%016llx", space,
                  static_cast<unsigned long long>(hash));
    return name;
}

}  // namespace

FolderLock::Attempt FolderLock::TryTake(std::string_view folder) {
    const std::string path(folder);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Attempt::Unavailable;
    // Runs of other sessions share the folder too; where the global space is
    // refused, the session's own is the best there is.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, MutexNameFor(path, "Global").c_str());
    if (mutex == nullptr) mutex = CreateMutexA(nullptr, FALSE, MutexNameFor(path, "Local").c_str());
    if (mutex == nullptr) return Attempt::Unavailable;
    state_->mutex = mutex;
    switch (WaitForSingleObject(mutex, 0)) {
        case WAIT_OBJECT_0:
        case WAIT_ABANDONED:  // its last owner ended without releasing it
            state_->held = true;
            return Attempt::Taken;
        case WAIT_TIMEOUT:
            return Attempt::Busy;
        default:
            return Attempt::Unavailable;
    }
}

bool FolderLock::Wait() {
    if (state_->mutex == nullptr || state_->held) return state_->held;
    const DWORD status = WaitForSingleObject(state_->mutex, INFINITE);
    state_->held = status == WAIT_OBJECT_0 || status == WAIT_ABANDONED;
    return state_->held;
}
