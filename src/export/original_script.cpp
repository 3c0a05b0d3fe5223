#include "export/original_script.h"

#include <cstdio>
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

}  // namespace

std::string ReadScriptBytes(std::string_view windowsPath) {
    std::string bytes;
    const FileHandle file = OpenRegularFile(windowsPath);
    if (!file) return bytes;
    char block[16384];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file.get())) > 0) bytes.append(block, got);
    if (std::ferror(file.get())) bytes.clear();
    return bytes;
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
        const LineList kept = LineListRead(keptPath);
        if (!kept.empty() && PatchedScriptBytes(kept) == script) {
            const std::string original = ReadScriptBytes(keptPath);
            return !original.empty() && PutInPlace(transferFolder, scriptPath, original)
                       ? OriginalScript::Restored
                       : OriginalScript::NotRestored;
        }
        // An empty script is no export's: the preparation refuses it.
        if (script.empty()) return OriginalScript::NotKept;
        return PutInPlace(logFolder, keptPath, script) ? OriginalScript::Kept
                                                       : OriginalScript::NotKept;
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
    const LineList kept = LineListRead(OriginalScriptPath(logFolder, presName));
    return !kept.empty() && PatchedScriptBytes(kept) == ReadScriptBytes(scriptPath);
}
