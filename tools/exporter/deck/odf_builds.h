#pragma once

#include <pugixml.hpp>

#include "exporter/deck/deck.h"

// The builds of an ODF page (and of LibreOffice's flat XML of a .ppt, which
// is ODF), from its anim: elements: the main sequence's effects (those
// with presentation:node-type, preset-class, preset-id and preset-sub-type,
// nested in click groups and after-previous links), each with its
// smil:begin, its behaviours' smil:dur, and its smil:targetElement: a
// shape's draw:id or xml:id, or one paragraph's xml:id or text:id. Preset
// names are LibreOffice's ("ooo-entrance-fly-in"), those of OpenOffice.org
// 3 and Lotus Symphony where they are plain ("Fly Out"), and PowerPoint's
// numbers where Apache OpenOffice writes them. Effects of interactive
// sequences are left out and said so.
void ReadOdfBuilds(const pugi::xml_node& page, DeckSlide& slide);
