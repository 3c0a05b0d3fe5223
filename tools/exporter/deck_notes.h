#pragma once

#include <string>
#include <string_view>

#include "deck.h"

// What the operator hears about an export beyond its slides and times.

// One warning line on standard error for each link to something outside the
// deck on a visible slide, or on a master, layout or style: LibreOffice is
// kept from fetching it, so the slide shows it as a gap or its stored
// preview. A link that several shapes share is named once.
void WarnOfLeftOutLinks(const Deck& deck);

// The text as it may go to a terminal: a control character or a byte that
// is no part of UTF-8 as "?", and no more than `limit` bytes (cut with
// "...").
std::string Printable(std::string_view text, std::size_t limit = 200);
