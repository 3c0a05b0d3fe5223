#pragma once

#include <pugixml.hpp>

#include "exporter/deck/deck.h"

// The builds of an OOXML slide, from its p:timing: the main sequence's
// effects (p:cTn with presetClass, presetID, presetSubtype and nodeType,
// nested in click groups and after-previous links), each with its delay,
// its behaviours' time, and its target (p:spTgt spid, a paragraph range
// p:txEl/p:pRg) checked against the shapes of the slide's tree. Effects of
// interactive sequences are left out and said so.

// `timing` is the slide's p:timing (the branch PowerPoint takes where it is
// inside mc:AlternateContent), or none; `shapeTree` its p:spTree.
void ReadOoxmlBuilds(const pugi::xml_node& timing, const pugi::xml_node& shapeTree,
                     DeckSlide& slide);
