/*
 * Maps PowerPoint's numbered gallery presets to the player's kinds and directions. PowerPointKind
 * scans a constant table for a matching class and id. PowerPointDirection reads the subtype's bits
 * for the kind it is given, naming sides through SideName, and sets `variant` where the player can
 * only play the plain form. FloatSide finds a float's side in one value of its vertical movement.
 */
#include "exporter/deck/build_presets.h"

namespace {

struct Preset {
    BuildClass Class;
    long long Id;
    const char* Kind;
};

// Exit effects mirror the entrances of the same number.
constexpr Preset kPresets[] = {
    {BuildClass::Entrance, 1, "appear"}, {BuildClass::Entrance, 2, "fly"},
    {BuildClass::Entrance, 10, "fade"},  {BuildClass::Entrance, 16, "split"},
    {BuildClass::Entrance, 21, "wheel"}, {BuildClass::Entrance, 22, "wipe"},
    {BuildClass::Entrance, 23, "zoom"},  {BuildClass::Entrance, 42, "float"},
    {BuildClass::Entrance, 47, "float"}, {BuildClass::Entrance, 53, "zoom"},
    {BuildClass::Exit, 1, "appear"},     {BuildClass::Exit, 2, "fly"},
    {BuildClass::Exit, 10, "fade"},      {BuildClass::Exit, 16, "split"},
    {BuildClass::Exit, 21, "wheel"},     {BuildClass::Exit, 22, "wipe"},
    {BuildClass::Exit, 23, "zoom"},      {BuildClass::Exit, 42, "float"},
    {BuildClass::Exit, 47, "float"},     {BuildClass::Exit, 53, "zoom"},
    {BuildClass::Emphasis, 6, "grow"},   {BuildClass::Emphasis, 8, "spin"},
    {BuildClass::Emphasis, 26, "pulse"},
};

// Sides and corners by their bits.
const char* SideName(long long bits) {
    // Only the four sides and the four sums of two adjacent sides have names; 5 (top plus bottom),
    // 10, 0 and any other value give nullptr.
    switch (bits) {
        case 1:
            return "top";
        case 2:
            return "right";
        case 4:
            return "bottom";
        case 8:
            return "left";
        case 3:
            return "top-right";
        case 6:
            return "bottom-right";
        case 9:
            return "top-left";
        case 12:
            return "bottom-left";
        default:
            return nullptr;
    }
}

}  // namespace

std::string PowerPointKind(BuildClass klass, long long presetId) {
    // The first row whose class and id both match wins: (Exit, 47) gives "float", while (Emphasis,
    // 1) matches no row and gives empty.
    for (const Preset& preset : kPresets) {
        if (preset.Class == klass && preset.Id == presetId) return preset.Kind;
    }
    return {};
}

std::string PowerPointDirection(std::string_view kind, long long subtype, bool& variant) {
    variant = false;
    if (kind == "fly" || kind == "wipe") {
        // PowerPoint's own default where the subtype is left out.
        if (subtype == 0) return "bottom";
        const char* side = SideName(subtype);
        const bool corner =
            side != nullptr && std::string_view(side).find('-') != std::string_view::npos;
        // A wipe comes from a side only.
        if (side == nullptr || (kind == "wipe" && corner)) {
            variant = true;
            return "bottom";
        }
        return side;
    }
    if (kind == "split") {
        // The low four bits give the axis and bits 16 and 32 the way: 21 (16 + 5) gives
        // "vertical-in" and 42 (32 + 10) "horizontal-out"; any bit from 64 up rejects the subtype.
        const long long axis = subtype & 15, way = subtype & 48;
        if ((axis != 5 && axis != 10) || (way != 16 && way != 32) || (subtype & ~63LL) != 0) {
            // A subtype of 0 is the plain split, so it gives empty without `variant`.
            variant = subtype != 0;
            return {};
        }
        return std::string(axis == 5 ? "vertical" : "horizontal") + (way == 16 ? "-in" : "-out");
    }
    if (kind == "zoom") {
        const long long way = subtype & 48;
        // In or out from the slide's centre or an edge rather than the
        // shape's own.
        variant = (subtype & ~48LL) != 0 || way == 48;
        if (way == 16) return "in";
        if (way == 32) return "out";
        return {};
    }
    if (kind == "wheel") {
        // A subtype of 5 spokes is not among those played, so it gives "1" with `variant`.
        if (subtype == 0) return "1";
        if (subtype == 1 || subtype == 2 || subtype == 3 || subtype == 4 || subtype == 8)
            return std::to_string(subtype);
        variant = true;
        return "1";
    }
    return {};
}

std::string FloatSide(std::string_view value) {
    // Each 'y' is tried in turn, skipping spaces after it; a sign needs at least one character
    // after it. "#ppt_y+.1" gives "bottom", while "y-" alone gives empty.
    for (std::size_t at = value.find('y'); at != std::string_view::npos;
         at = value.find('y', at + 1)) {
        std::size_t next = at + 1;
        while (next < value.size() && value[next] == ' ') ++next;
        if (next + 1 >= value.size()) continue;
        if (value[next] == '+') return "bottom";
        if (value[next] == '-') return "top";
    }
    return {};
}
