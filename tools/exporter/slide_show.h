#pragma once

#include <optional>
#include <string>
#include <vector>

#include "deck_xml.h"
#include "pdf_pictures.h"
#include "player/player.h"

// The show the player presents: the rendered pages as slides, each with the
// time and text the deck gives it.
//
// A deck's own timings and texts go with the pictures only when both count
// the same slides (LibreOffice leaves hidden slides out of the PDF, and so
// does the deck's reading); otherwise, and for a PDF, which has no deck,
// every slide stays `defaultSeconds` and carries its page's text. A slide
// that advances on click stays `defaultSeconds` too.
PlayerShow SlideShowOf(const std::string& name, const std::optional<DeckXml>& deck,
                       const std::vector<PagePicture>& pages, int defaultSeconds);
