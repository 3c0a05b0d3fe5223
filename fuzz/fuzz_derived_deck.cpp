// The derived copy of a flat ODF deck with builds, over any bytes: it must
// neither crash nor read out of bounds; where it is written, its map holds
// together (every page once, every build's picture among the slide's) and
// the copy is a deck whose visible pages are the map's.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/deck/deck.h"
#include "exporter/deck/odf_deck.h"
#include "exporter/render/derived_deck.h"
#include "exporter/render/layer_plan.h"
#include "fuzz_support.h"

namespace {

using fuzz_support::Check;

// What a build may name: a shape by its place, and the ids the deck gives.
std::vector<std::string> Names(std::string_view content) {
    std::vector<std::string> names = {"#1", "#2", "#3", "#2/1", "#2/2"};
    for (const std::string_view attribute : {"draw:id=\"", "xml:id=\""}) {
        for (std::size_t at = content.find(attribute);
             at != std::string_view::npos && names.size() < 24;
             at = content.find(attribute, at + 1)) {
            const std::size_t start = at + attribute.size();
            const std::size_t end = content.find('"', start);
            if (end == std::string_view::npos || end - start > 64) break;
            names.emplace_back(content.substr(start, end - start));
        }
    }
    return names;
}

std::string TemporaryFile(const char* suffix) {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr ? folder : "/tmp") + "/fuzz-derived-" +
           std::to_string(getpid()) + suffix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    DeckReading reading = ReadFlatOdfDeck(content);
    if (!reading.Content) return 0;
    Deck& deck = *reading.Content;
    const std::vector<std::string> names = Names(content);
    for (DeckSlide& slide : deck.Slides) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            DeckBuild build;
            build.Class = i % 3 == 1 ? BuildClass::Exit : BuildClass::Entrance;
            build.Target.Shape = names[i];
            if (i % 2 == 1) {
                build.Target.FirstParagraph = static_cast<int>(i % 5);
                build.Target.LastParagraph = static_cast<int>(i % 7);
            }
            slide.Builds.push_back(build);
        }
    }
    const std::string deckFile = TemporaryFile(".fodp"), copyFile = TemporaryFile("-copy.fodp");
    {
        std::ofstream out(deckFile, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    std::remove(copyFile.c_str());
    const DerivedDeck derived = WriteDerivedDeck(deckFile, DeckFormat::FlatOdf, deck, copyFile);
    Check(derived.Outcome != DerivedOutcome::WriteFailed);
    if (derived.Outcome == DerivedOutcome::Written) {
        const LayerMap& map = derived.Map;
        Check(map.ShownSlides == deck.VisibleSlides());
        std::set<int> pages;
        for (const SlideLayers& slide : map.Slides) {
            Check(slide.Page >= 1 && slide.Page <= map.ShownSlides);
            int pictures = 0;
            for (const LayerPages& layer : slide.Layers) {
                for (int page : {layer.BlackPage, layer.WhitePage, layer.CodePage}) {
                    if (page == 0) continue;
                    Check(page > map.ShownSlides && page <= map.PageCount);
                    Check(pages.insert(page).second);
                }
                Check((layer.CodePage != 0) == (layer.Kind == LayerKind::Text));
                Check(!layer.Pictures.empty() &&
                      static_cast<int>(layer.Pictures.size()) <= kCodeColourCount);
                pictures += static_cast<int>(layer.Pictures.size());
            }
            Check(pictures <= kMaxLayerPicturesPerSlide);
            for (int picture : slide.BuildPictures) Check(picture >= -1 && picture < pictures);
        }
        Check(static_cast<int>(pages.size()) == map.PageCount - map.ShownSlides);
        std::ifstream in(copyFile, std::ios::binary);
        const std::string copy((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        const DeckReading copied = ReadFlatOdfDeck(copy);
        Check(copied.Content.has_value());
        Check(copied.Content->VisibleSlides() == map.PageCount);
    }
    std::remove(deckFile.c_str());
    std::remove(copyFile.c_str());
    return 0;
}
