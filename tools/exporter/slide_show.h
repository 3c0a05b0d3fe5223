#pragma once

#include <optional>
#include <string>
#include <vector>

#include "exporter/deck/deck.h"
#include "exporter/player/player.h"
#include "exporter/render/pdf_pictures.h"

// The show the player presents: the rendered pages as slides, each with the
// time and text the deck gives it.
//
// The deck's visible slides go with the pictures one by one (LibreOffice
// leaves hidden slides out of the PDF, as the deck's reading does); where
// they do not count the same, and for a PDF, which has no deck, every slide
// stays `defaultSeconds` and carries its page's text. A slide that advances
// on click stays `defaultSeconds` too, and so does every slide of a deck
// whose author chose to advance by hand.
PlayerShow SlideShowOf(const std::string& name, const std::optional<Deck>& deck,
                       const std::vector<PagePicture>& pages, int defaultSeconds);
