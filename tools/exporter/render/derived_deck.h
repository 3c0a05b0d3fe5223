#pragma once

#include <string>
#include <vector>

#include "exporter/deck/deck.h"
#include "exporter/render/layer_map.h"

// The copy of a deck with builds that one LibreOffice conversion to PDF
// turns into every picture the builds need. Pages 1..V are the V shown
// slides in their order, each without what its builds move (layer_plan.h):
// hidden slides stay hidden, so LibreOffice leaves them out as it does of
// the deck itself. After them come the layers' pages, copies of their
// slide holding the layer's shapes alone on a plain page without the
// master's shapes: on black and on white, since LibreOffice's PDF pages are
// never transparent, and for a shape's paragraphs a third on which each
// animated range is painted in its code colour. The map says which page is
// what.
//
// The deck is the file LibreOffice would be given: an OOXML package, a
// zipped ODF package (the link-free copy where there is one), or flat ODF
// (also LibreOffice's flat XML of a deck only it reads), read as it was
// read for the model; the model's slides are the file's. Every slide the
// copy does not touch keeps its bytes.

// Beyond these the builds of a slide are dropped, and it is drawn as it is:
// the layer pages of the whole deck, and the bytes the copy adds (an
// untrusted deck could otherwise have LibreOffice draw thousands of pages,
// or copy a huge slide a hundred times).
inline constexpr int kLayerPagesPerShownSlide = 4;
inline constexpr int kLayerPagesBeyondSlides = 100;
inline constexpr std::uint64_t kMaxDerivedBytes = std::uint64_t{256} << 20;

enum class DerivedOutcome {
    Written,     // the copy is there
    NoBuilds,    // nothing to draw in layers: LibreOffice is given the deck itself
    NotTheDeck,  // the file is not what the model was read from, or not one of the formats
    WriteFailed,
};

struct DerivedDeck {
    DerivedOutcome Outcome = DerivedOutcome::NotTheDeck;
    LayerMap Map;
    // The slides (DeckSlide::Number) whose builds were dropped at the
    // bounds above: shown in their final state, without layers.
    std::vector<int> SimplifiedSlides;
};

DerivedDeck WriteDerivedDeck(const std::string& deckFile, DeckFormat format, const Deck& deck,
                             const std::string& copyFile);
