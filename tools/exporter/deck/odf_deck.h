#pragma once

#include <optional>
#include <string_view>

#include "exporter/deck/deck.h"
#include "exporter/deck/deck_package.h"

// An OpenDocument presentation: a package (.odp .otp) with content.xml,
// styles.xml and meta.xml, or the same in one flat file (.fodp, and what
// LibreOffice writes of any deck it opens). A page's drawing-page style
// says whether it advances by itself and after how long, whether it is
// hidden, and how it comes in; presentation:settings says whether the show
// loops. Texts are those of the pages' shapes, never embedded data, never
// the speaker notes. Builds come from each page's anim: elements
// (odf_builds.h).

// True when the package holds an OpenDocument presentation or template.
bool IsOdfPresentation(DeckPackage& package);

// True for an OpenDocument package of any kind saved with a password: its
// manifest gives content.xml the data of its encryption (LibreOffice's
// "Save with password"), and the part itself is ciphertext.
bool IsEncryptedOdfPackage(DeckPackage& package);

// Empty when the package cannot be shown as it is: package.Problem() says why.
std::optional<Deck> ReadOdfDeck(DeckPackage& package);

// A flat file: Format FlatOdf with the deck; Other when it is well-formed
// XML but no presentation, or no XML at all; a BadPart problem when it
// looks like XML and is not well-formed.
DeckReading ReadFlatOdfDeck(std::string_view xml);

// Milliseconds of an ISO 8601 duration ("PT00H00M03S", "PT4.976S",
// "PT1M30S", "P0D"), at most a day; empty when the text is none.
std::optional<int> IsoDurationMs(std::string_view duration);
// Milliseconds of a SMIL clock value ("1s", "0.75s", "750ms", "1.5min",
// "00:00:01.5", "2"), at most a day; empty when the text is none.
std::optional<int> ClockValueMs(std::string_view clock);
