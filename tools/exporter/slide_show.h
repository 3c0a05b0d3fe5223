#pragma once

#include <optional>
#include <string>
#include <vector>

#include "exporter/deck/deck.h"
#include "exporter/player/player.h"
#include "exporter/render/layer_map.h"
#include "exporter/render/layer_pictures.h"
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
//
// A deck that names a part of itself for the show (a slide range, a custom
// show) plays that part, in its order; LibreOffice draws every visible
// slide, and the pages of the others are left out.
PlayerShow SlideShowOf(const std::string& name, const std::optional<Deck>& deck,
                       const std::vector<PagePicture>& pages, int defaultSeconds);

// The page (from 0) each slide of that show is drawn on, in the show's
// order: the page of each slide the deck's show plays where the deck and
// the pages match, else every page once.
std::vector<std::size_t> ShowPages(const std::optional<Deck>& deck, std::size_t pageCount);

// The layers of the show's slides that have builds, and the builds that
// play on them, from the derived deck's map and its pages' layer pictures
// (per page, as RenderedPdf::Layers). A build whose target no picture shows
// (a footer, a shape not on the slide) is left out; the deck's show must be
// the pages' (ShowPages).
void AddBuilds(PlayerShow& show, const Deck& deck, const LayerMap& map,
               const std::vector<std::vector<LayerPicture>>& pageLayers);
