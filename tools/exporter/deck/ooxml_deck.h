#pragma once

#include <optional>
#include <string>

#include "exporter/deck/deck.h"
#include "exporter/deck/deck_package.h"

// An OOXML presentation (.pptx .pptm .ppsx .potx) read from its package:
// the slides in the order of ppt/presentation.xml's slide list, each
// through its relationship; times and transitions from each slide's
// p:transition (also inside mc:AlternateContent); the loop, kiosk mode and
// "use timings" from ppt/presProps.xml; texts from the slides' own shapes;
// builds from each slide's p:timing (ooxml_builds.h).
// Every part the presentation and its slides name must be there; every
// member is inflated and its CRC checked.

// The package's presentation part ("ppt/presentation.xml"), as its root
// relationship names it; empty when the package holds no presentation.
std::string OoxmlPresentationPart(DeckPackage& package);

// Empty when the package cannot be shown as it is: package.Problem() says why.
std::optional<Deck> ReadOoxmlDeck(DeckPackage& package, const std::string& presentationPart);
