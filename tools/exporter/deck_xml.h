#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the exporter takes from a presentation's flat OpenDocument XML (the
// .fodp that LibreOffice writes from any deck it opens): each shown slide's
// advance time and text, and whether the show starts again at its end.

struct DeckSlide {
    // Seconds after which the slide advances by itself; empty when it waits
    // for a click (manual or semi-automatic advance).
    std::optional<int> AdvanceSeconds;
    // The slide's visible text, UTF-8, paragraphs separated by "\n"; the
    // speaker notes are not part of it.
    std::string Text;
};

struct DeckXml {
    std::vector<DeckSlide> Slides;  // hidden slides left out, as the PDF leaves them out
    bool Endless = false;
};

// Empty when the bytes are not a presentation's flat XML.
std::optional<DeckXml> ReadDeckXml(std::string_view xml);

// Whole seconds of an XML duration ("PT00H00M03S", "PT3S", "PT2.5S",
// "PT1M30S"), rounded, at least 1; empty when the text is not a duration.
std::optional<int> DurationSeconds(std::string_view duration);
