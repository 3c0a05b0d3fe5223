#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "deck.h"
#include "font_check.h"
#include "pdf_pictures.h"

// What the operator hears about an export beyond its slides and times.

// One warning line on standard error for each link to something outside the
// deck on a visible slide, or on a master, layout or style: LibreOffice is
// kept from fetching it, so the slide shows it as a gap or its stored
// preview. A link that several shapes share is named once.
void WarnOfLeftOutLinks(const Deck& deck);

// What the success line says after the slides' count: ", endless" for a
// show that loops, the slides whose pages were drawn smaller than asked
// (", slides 2, 5-7 scaled down (...)"), and the fonts drawn in others
// (", fonts substituted: "Segoe UI" -> "DejaVu Sans"").
std::string SuccessNotes(bool endless, const std::vector<PagePicture>& pages,
                         const std::vector<FontSubstitution>& fonts);
