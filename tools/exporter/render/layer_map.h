#pragma once

#include <iterator>
#include <optional>
#include <string>
#include <vector>

// What the pages of a derived deck's PDF are (derived_deck.h): pages 1..V
// the shown slides' base pictures, then each layer's pages. A layer is what
// the player stacks over a slide's base picture in one piece or, for a
// shape's paragraphs, in as many pieces as it has animated paragraph
// ranges: each piece a picture of its own (layer_pictures.h).

// The colours that tell a text layer's paragraph ranges apart on its code
// page, as 0xRRGGBB: far apart in hue, so that a pixel where a letter's
// edge blends into the black page keeps its range's hue. A text layer holds
// at most this many ranges.
inline constexpr unsigned kCodeColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                            0xFF00FF, 0x00FFFF, 0xFF8000, 0x80FF00,
                                            0x0080FF, 0xFF0080, 0x8000FF, 0x00FF80};
inline constexpr int kCodeColourCount = static_cast<int>(std::size(kCodeColours));

enum class LayerKind {
    Build,   // a shape animated as a whole (a group counts as one)
    Text,    // animated paragraph ranges of one shape, without the shape's own look
    Static,  // shapes no build moves that lie over an animated one, lifted with it
};

// A box on the slide, as fractions of its width and height.
struct SlideBox {
    double Left = 0, Top = 0, Width = 0, Height = 0;
};

// What one of a layer's pictures shows.
struct LayerContent {
    // The shape's id as the deck names it (DeckBuildTarget::Shape); for a
    // static layer, its first shape's (which may have none: "").
    std::string Shape;
    // The paragraph range of a text layer's piece, both inclusive; -1 for
    // the whole shape.
    int FirstParagraph = -1, LastParagraph = -1;
    // False when the first build that plays on it brings it on.
    bool VisibleAtStart = true;
};

struct LayerPages {
    LayerKind Kind = LayerKind::Build;
    int Z = 0;  // its place in the slide's stack, from 0 at the bottom
    // The shapes it holds, in stacking order: one for Build and Text.
    std::vector<std::string> Shapes;
    // Its pages in the derived PDF, from 1: on black, on white, and for a
    // Text layer the page on which paragraph range k is painted in code
    // colour k (layer_pictures.h); CodePage is 0 for the others.
    int BlackPage = 0, WhitePage = 0, CodePage = 0;
    // The deck's geometry of its shapes (for a static layer their union),
    // not turned; the centre for a spin or a zoom. Empty where not known.
    std::optional<SlideBox> Frame;
    // One piece, or a Text layer's paragraph ranges in code colour order.
    std::vector<LayerContent> Pictures;
};

struct SlideLayers {
    int SlideNumber = 0;             // DeckSlide::Number
    int Page = 0;                    // its base picture's page in the derived PDF, from 1
    std::vector<LayerPages> Layers;  // in stacking order
    // For each of the slide's Builds in order, the picture that plays it:
    // its index among the slide's pictures (every layer's Pictures in
    // stacking order, one after the other); -1 where no picture does (its
    // target is not on the slide, or is a footer that stays in the base).
    std::vector<int> BuildPictures;
};

struct LayerMap {
    int PageCount = 0;  // the derived PDF's: shown slides and layer pages
    int ShownSlides = 0;
    std::vector<SlideLayers> Slides;  // those with layers, in the deck's order
};

// The map as a text note for the rendering child, and read back: what the
// child needs to draw the pictures (pages, pieces, where to draw), no more.
// Empty optional when the text is not such a note.
std::string LayerMapNote(const LayerMap& map);
std::optional<LayerMap> ReadLayerMapNote(const std::string& note);
