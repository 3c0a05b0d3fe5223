#pragma once

#include <string>
#include <string_view>

#include "exporter/deck/deck.h"

// The effects of PowerPoint's gallery as it numbers them (presetClass,
// presetID, presetSubtype), in the player's words. OOXML writes these
// numbers; Apache OpenOffice writes them into ODF too.

// The player's kind ("fly") of a preset; empty for one it does not know.
std::string PowerPointKind(BuildClass klass, long long presetId);

// The kind's direction from the subtype's bits: 1 top, 2 right, 4 bottom,
// 8 left (sums for corners, 5 vertical, 10 horizontal), 16 in, 32 out; a
// wheel's subtype is its spokes. `variant` is set where the subtype asks
// for more than the player's plain form of the kind.
std::string PowerPointDirection(std::string_view kind, long long subtype, bool& variant);

// The side a float comes from or goes to, from one value of its vertical
// movement ("#ppt_y+.1", "y-.1": below or above its place): "bottom",
// "top", or empty for a value without an offset.
std::string FloatSide(std::string_view value);
