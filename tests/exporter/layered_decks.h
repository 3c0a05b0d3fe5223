#pragma once

#include <string>

#include "deck_maker.h"

// Decks with builds of the tests' own, for the drawing of their layers:
// the same slide in OOXML and ODF.

namespace test_decks {

// A p:sp rectangle filled with the colour, without outline; `effects` (an
// a:effectLst, or "") after its fill. Its frame in EMU.
std::string PptxRectangle(int id, long long x, long long y, long long cx, long long cy,
                          const std::string& colour, const std::string& effects = "");

// Slide 1: a title (id 2); a text box (id 3) on a light fill that shrinks
// its text to fit, with "One", "Two", "Three" numbered and "Four" plain
// (paragraphs 1 and 3 built); a red box with a shadow (id 4) built as a
// whole, under a blue box (id 5) that no build moves; a slide number (id
// 30) built. Its timing fades each in on a click. Slide 2: hidden, a box
// (id 3) built. Slide 3: a title, no builds. `textFit` is the text box's
// shrink-to-fit as PowerPoint saves it: its scale is that of the last
// layout PowerPoint made, which LibreOffice works out anew.
Pptx LayeredPptx(const std::string& textFit = "<a:normAutofit/>");

// The same in ODF: the text frame has no id (a build names it "#2", by its
// place on the page; its paragraphs "two" and "four"), the red box is
// "box", the overflowing lines "tall", the page number "num"; page 2
// hidden, page 3 without builds.
Odp LayeredOdp();

}  // namespace test_decks
