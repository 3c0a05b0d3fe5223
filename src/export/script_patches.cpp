#include "export/script_patches.h"

#include <cstdint>

namespace {

void ApplyPatch(LineList& script, const ScriptPatch& patch) {
    for (std::int32_t index = 0; index < script.count; ++index) {
        if (script.lines[static_cast<std::size_t>(index)] == patch.searched) {
            LineListReplace(script, index, patch.replacement);
            return;
        }
    }
}

}  // namespace

void PatchScriptSet1(LineList& script) {
    for (const ScriptPatch& patch : kPatchSet1) ApplyPatch(script, patch);
}

void PatchScriptSet2(LineList& script) {
    for (const ScriptPatch& patch : kPatchSet2) ApplyPatch(script, patch);
}
