#include "export/script_patches.h"

#include <algorithm>

namespace {

void ApplyPatch(LineList& script, const ScriptPatch& patch) {
    const auto line = std::find(script.begin(), script.end(), patch.Searched);
    if (line != script.end()) line->assign(patch.Replacement);
}

}  // namespace

void PatchScriptSet1(LineList& script) {
    for (const ScriptPatch& patch : kPatchSet1) ApplyPatch(script, patch);
}

void PatchScriptSet2(LineList& script) {
    for (const ScriptPatch& patch : kPatchSet2) ApplyPatch(script, patch);
}
