#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "exporter/deck/deck.h"
#include "exporter/render/layer_map.h"

// Which layers a slide with builds is drawn in, the same for every format:
// the slide's shapes in stacking order, and what its builds animate. A
// shape animated as a whole is a Build layer (a group animated as a whole
// is one shape; any other group is looked into), a shape with animated
// paragraphs a Text layer of up to kCodeColourCount paragraph ranges (more
// make another), and a run of shapes that no build moves but that lie over
// an animated or lifted shape is a Static layer, lifted so that the stack
// keeps the deck's order. Slide numbers, dates and footers never leave the
// base: LibreOffice draws them from the master, and a layer's page has none.
// The base picture is the slide without the Build and Static layers' shapes
// and with the animated paragraphs drawn invisible, so nothing moves.

// Beyond this many pictures a slide's builds are dropped: an untrusted deck
// could otherwise ask for thousands of pages.
inline constexpr int kMaxLayerPicturesPerSlide = 64;

// Overlap is judged with this margin around a shape's frame (a fraction of
// the slide): shadows, glows and text that runs over its frame reach
// beyond it.
inline constexpr double kLayerMargin = 0.05;

// A shape of the slide as the format's reader sees it.
struct PlanShape {
    std::string Id;  // as the deck names it (DeckBuildTarget::Shape); "" for none
    // Other names a target may give it: ODF's other id (draw:id beside
    // xml:id), and its place ("#3/2", DeckBuildTarget).
    std::vector<std::string> OtherNames;
    std::size_t Node = 0;  // the format's own handle on the shape
    bool Group = false;
    // A slide number, date, footer or header placeholder.
    bool Footer = false;
    int Paragraphs = 0;  // of its own text, as DeckBuildTarget counts them
    // Its geometry, not turned; and the box it draws in, turned as it is.
    // Empty where not known, which counts as the whole slide.
    std::optional<SlideBox> Frame;
    std::optional<SlideBox> Bounds;
    std::vector<PlanShape> Members;  // a group's, in stacking order
};

struct PlannedLayer {
    // Everything but its page numbers.
    LayerPages Pages;
    std::vector<std::size_t> Nodes;  // its shapes' handles, in stacking order
    // Text: for each paragraph of the shape, the code colour of its range
    // in this layer, -1 where the paragraph is not in it.
    std::vector<int> ParagraphColours;
};

struct SlidePlan {
    std::vector<PlannedLayer> Layers;  // in stacking order
    std::vector<int> BuildPictures;    // as SlideLayers::BuildPictures
    int Pictures = 0;
    // Beyond kMaxLayerPicturesPerSlide: no layers, the slide as it is.
    bool TooManyLayers = false;

    // The handles of the shapes that leave the base (Build and Static
    // layers'), and of those whose animated paragraphs are drawn invisible
    // there, with each one's paragraphs (true: invisible).
    std::vector<std::size_t> LiftedNodes() const;
    std::vector<std::pair<std::size_t, std::vector<bool>>> HiddenParagraphs() const;
    // The handles of the shapes a build animates (Build and Text layers').
    std::vector<std::size_t> AnimatedNodes() const;
    // Pages the layers take: two each, three for a Text layer.
    int PageCount() const;
};

// A build of BuildClass::Other changes nothing the pictures show (a
// video's play command): it makes no layer.
SlidePlan PlanSlideLayers(const std::vector<PlanShape>& shapes,
                          const std::vector<DeckBuild>& builds);
