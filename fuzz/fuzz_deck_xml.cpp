// The exporter's reading of a deck's flat XML over any bytes: it must
// neither crash nor read out of bounds, and every advance time it finds is
// a whole number of seconds the player can wait, 1 to a day.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "deck_xml.h"
#include "fuzz_support.h"

namespace {

using fuzz_support::Check;

void CheckSeconds(const std::optional<int>& seconds) {
    if (seconds) Check(*seconds >= 1 && *seconds <= 86400);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    if (const std::optional<DeckXml> deck = ReadDeckXml(content)) {
        for (const DeckSlide& slide : deck->Slides) CheckSeconds(slide.AdvanceSeconds);
    }
    // The same bytes as a duration, as an attribute could hold them.
    CheckSeconds(DurationSeconds(content.substr(0, 64)));
    return 0;
}
