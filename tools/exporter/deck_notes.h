#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exporter/deck/deck.h"
#include "exporter/render/font_check.h"
#include "exporter/render/pdf_pictures.h"

// What the operator hears about an export beyond its slides and times.

// One warning line on standard error for each link to something outside the
// deck on a visible slide, or on a master, layout or style: LibreOffice is
// kept from fetching it, so the slide shows it as a gap or its stored
// preview. A link that several shapes share is named once.
void WarnOfLeftOutLinks(const Deck& deck);

// One warning line on standard error for each shown slide whose objects'
// stored pictures are missing: LibreOffice drew the objects anew.
void WarnOfMissingPreviews(const Deck& deck);

// What the success line says of the parts that no shown slide uses and that
// were passed over, damaged or missing (", passed over what no shown slide
// uses: ..."); empty when there were none.
std::string SkippedNote(const Deck& deck);

// The same, and each slide's missing stored pictures, one line each, as the
// export keeps them for slidepub-check.
std::vector<std::string> SkippedLines(const Deck& deck);

// What the success line says after the slides' count: ", endless" for a
// show that loops, the slides whose pages were drawn smaller than asked
// (", slides 2, 5-7 scaled down (...)"), and the fonts drawn in others
// (", fonts substituted: "Segoe UI" -> "DejaVu Sans"").
// `shownPages` names the page of each slide of the show (ShowPages).
std::string SuccessNotes(bool endless, const std::vector<PagePicture>& pages,
                         const std::vector<std::size_t>& shownPages,
                         const std::vector<FontSubstitution>& fonts);

// The effects of each shown slide's builds that play otherwise than the
// deck sets them, or not at all (DeckBuild::Simplified,
// DeckSlide::BuildsLeftOut); the slides given by Number (every slide with
// builds where `allInFinalState`) show none of theirs, only their final
// state. By the slide's number in the export, with the reasons, each once.
struct SimplifiedBuilds {
    int Slide = 0;
    int Effects = 0;
    std::vector<std::string> Reasons;
};
std::vector<SimplifiedBuilds> SimplifiedBuildsOf(const Deck& deck,
                                                 const std::vector<int>& inFinalState,
                                                 bool allInFinalState);

// What the success line says of them (", effects simplified: 2 on slide 3,
// 1 on slide 5"), and one line per slide as the export keeps them for
// slidepub-check; empty when every effect plays as set.
std::string SimplifiedNote(const std::vector<SimplifiedBuilds>& simplified);
std::vector<std::string> SimplifiedLines(const std::vector<SimplifiedBuilds>& simplified);
