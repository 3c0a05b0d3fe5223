#include "export/original_script.h"

#include <cstdio>
#include <limits>
#include <new>

#include "export/script_patches.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/staged_file.h"

namespace {

constexpr std::string_view kOriginalSuffix = "_script.js.orig";

// Writes the bytes as a new file in the folder and renames it over the
// target; false, and the target as it was, when anything fails.
bool PutInPlace(std::string_view folder, std::string_view target, std::string_view bytes) {
    StagedFile staged(folder);
    if (staged.Stream() == nullptr) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), staged.Stream()) != bytes.size()) return false;
    return staged.Finish() && staged.PutInPlaceOf(target);
}

// Reads the file's bytes, a regular file's only (empty for anything else
// or a read that fails); false, and nothing read, when it holds more than
// maxBytes: no more than maxBytes and a block are ever read.
bool ReadScriptBytesWithin(std::string_view windowsPath, std::uint64_t maxBytes,
                           std::string& bytes) {
    bytes.clear();
    const FileHandle file = OpenRegularFile(windowsPath);
    if (!file) return true;
    char block[16384];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file.get())) > 0) {
        if (got > maxBytes - bytes.size()) {
            bytes.clear();
            return false;
        }
        bytes.append(block, got);
    }
    if (std::ferror(file.get())) bytes.clear();
    return true;
}

}  // namespace

std::string ReadScriptBytes(std::string_view windowsPath) {
    std::string bytes;
    ReadScriptBytesWithin(windowsPath, std::numeric_limits<std::uint64_t>::max(), bytes);
    return bytes;
}

std::uint64_t LargestOriginalBytes(std::uint64_t scriptBytes) {
    std::uint64_t longerSearched = 0;
    auto add = [&](const ScriptPatch& patch) {
        if (patch.Searched.size() > patch.Replacement.size())
            longerSearched += patch.Searched.size() - patch.Replacement.size();
    };
    for (const ScriptPatch& patch : kPatchSet1) add(patch);
    for (const ScriptPatch& patch : kPatchSet2) add(patch);
    // Every line ends in one LF in the script, so it has no more lines than
    // bytes; each of them may have had one line-end character more.
    if (scriptBytes > (std::numeric_limits<std::uint64_t>::max() - longerSearched) / 2)
        return std::numeric_limits<std::uint64_t>::max();
    return 2 * scriptBytes + longerSearched;
}

std::string OriginalScriptPath(std::string_view logFolder, std::string_view presName) {
    return PathInFolder(logFolder, presName, kOriginalSuffix);
}

std::string PatchedScriptBytes(LineList original) {
    PatchScriptSet1(original);
    PatchScriptSet2(original);
    std::string bytes;
    for (const std::string& line : original) {
        bytes += line;
        bytes += '\n';
    }
    return bytes;
}

OriginalScript KeepOriginalScript(std::string_view logFolder, std::string_view transferFolder,
                                  std::string_view scriptPath, std::string_view presName) {
    const std::string keptPath = OriginalScriptPath(logFolder, presName);
    try {
        const std::string script = ReadScriptBytes(scriptPath);
        // An empty script is no export's: the preparation refuses it.
        if (script.empty()) return OriginalScript::NotKept;
        std::string original;
        const bool within =
            ReadScriptBytesWithin(keptPath, LargestOriginalBytes(script.size()), original);
        if (within) {
            const LineList kept = LineListOf(original);
            if (!kept.empty() && PatchedScriptBytes(kept) == script) {
                return PutInPlace(transferFolder, scriptPath, original)
                           ? OriginalScript::Restored
                           : OriginalScript::NotRestored;
            }
        }
        if (!PutInPlace(logFolder, keptPath, script)) return OriginalScript::NotKept;
        return within ? OriginalScript::Kept : OriginalScript::ForeignSetAside;
    } catch (const std::bad_alloc&) {
        return OriginalScript::NotKept;
    }
}

void DropOriginalScript(std::string_view logFolder, std::string_view presName) {
    const std::string keptPath = OriginalScriptPath(logFolder, presName);
    if (FileTypeOf(keptPath) == FileType::Regular) RemoveFile(keptPath);
}

bool PatchedByInterruptedRun(std::string_view logFolder, std::string_view scriptPath,
                             std::string_view presName) {
    const std::string script = ReadScriptBytes(scriptPath);
    std::string original;
    if (script.empty() || !ReadScriptBytesWithin(OriginalScriptPath(logFolder, presName),
                                                 LargestOriginalBytes(script.size()), original))
        return false;
    const LineList kept = LineListOf(original);
    return !kept.empty() && PatchedScriptBytes(kept) == script;
}
