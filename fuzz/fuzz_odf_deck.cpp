// The exporter's reading of a flat ODF deck over any bytes: it must neither
// crash nor read out of bounds, and what it finds is what the player can
// use: times from 0 to a day, frames as finite fractions, short titles,
// builds in steps that go forward.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exporter/deck/deck.h"
#include "exporter/deck/odf_deck.h"
#include "fuzz_deck_checks.h"
#include "fuzz_support.h"

namespace {

using fuzz_support::Check;

void CheckMs(const std::optional<int>& ms) {
    if (ms) Check(*ms >= 0 && *ms <= 86400 * 1000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const DeckReading reading = ReadFlatOdfDeck(content);
    Check(reading.Content.has_value() == (reading.Format == DeckFormat::FlatOdf));
    if (reading.Content) {
        for (const DeckSlide& slide : reading.Content->Slides) {
            CheckMs(slide.AdvanceMs);
            CheckMs(slide.Transition.DurationMs);
            Check(!slide.Transition.Type.empty());
            // Characters, each at most four bytes, and the ellipsis.
            Check(slide.Title.size() <= deck_text::kTitleLength * 4 + 3);
            Check(slide.Title.find('\n') == std::string::npos);
            fuzz_support::CheckBuilds(slide);
            for (const DeckMedia& media : slide.Media)
                Check(std::isfinite(media.Left) && std::isfinite(media.Top) &&
                      std::isfinite(media.Width) && std::isfinite(media.Height));
        }
    }
    // The same bytes as a duration and as a clock value, as attributes hold them.
    CheckMs(IsoDurationMs(content.substr(0, 64)));
    CheckMs(ClockValueMs(content.substr(0, 64)));
    return 0;
}
