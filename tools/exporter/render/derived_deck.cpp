#include "exporter/render/derived_deck.h"

#include <cstdio>
#include <sstream>

#include "exporter/deck/deck_package.h"
#include "exporter/render/derived_format.h"

namespace derived_xml {

bool Parse(std::string_view bytes, pugi::xml_document& document, pugi::xml_encoding& encoding) {
    const pugi::xml_parse_result parsed =
        document.load_buffer(bytes.data(), bytes.size(), pugi::parse_full | pugi::parse_ws_pcdata);
    if (!parsed || !document.document_element()) return false;
    encoding = parsed.encoding;
    // The copy's walks go down groups and lists; a deck's parts nest no
    // deeper than the readers allow.
    int depth = 0;
    const pugi::xml_node root = document.document_element();
    pugi::xml_node node = root;
    while (node) {
        if (node.first_child()) {
            node = node.first_child();
            if (++depth > package_bounds::kMaxXmlDepth) return false;
            continue;
        }
        while (node && node != root && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (!node || node == root) break;
        node = node.next_sibling();
    }
    return true;
}

std::string Serialize(const pugi::xml_document& document, pugi::xml_encoding encoding) {
    std::ostringstream written;
    document.save(written, "", pugi::format_raw, encoding);
    return written.str();
}

std::uint64_t SerializedSize(const pugi::xml_node& node) {
    struct Counter : pugi::xml_writer {
        void write(const void*, size_t size) override { bytes += size; }
        std::uint64_t bytes = 0;
    } counter;
    node.print(counter, "", pugi::format_raw);
    return counter.bytes;
}

std::string CodeColourHex(int colour) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%06X", kCodeColours[colour % kCodeColourCount]);
    return hex;
}

}  // namespace derived_xml

DerivedDeck WriteDerivedDeck(const std::string& deckFile, DeckFormat format, const Deck& deck,
                             const std::string& copyFile) {
    DerivedDeck derived;
    bool builds = false;
    for (const DeckSlide& slide : deck.Slides)
        builds = builds || (!slide.Hidden && !slide.Builds.empty());
    if (!builds) {
        derived.Outcome = DerivedOutcome::NoBuilds;
        return derived;
    }
    std::unique_ptr<DerivedFormat> file;
    if (format == DeckFormat::Ooxml) file = OpenOoxmlForDerivation(deckFile);
    if (format == DeckFormat::Odf || format == DeckFormat::FlatOdf)
        file = OpenOdfForDerivation(deckFile, format == DeckFormat::FlatOdf);
    if (!file || file->SlideCount() != static_cast<int>(deck.Slides.size())) return derived;
    int shown = 0;
    for (int i = 0; i < file->SlideCount(); ++i) {
        if (file->Hidden(i) != deck.Slides[static_cast<std::size_t>(i)].Hidden) return derived;
        shown += file->Hidden(i) ? 0 : 1;
    }
    derived.Map.ShownSlides = shown;

    const int pageBound = kLayerPagesPerShownSlide * shown + kLayerPagesBeyondSlides;
    int layerPages = 0;
    std::uint64_t addedBytes = 0;
    int page = 0;
    for (int i = 0; i < file->SlideCount(); ++i) {
        const DeckSlide& slide = deck.Slides[static_cast<std::size_t>(i)];
        if (file->Hidden(i)) continue;
        ++page;
        if (slide.Builds.empty()) continue;
        const SlidePlan plan = PlanSlideLayers(file->Shapes(i), slide.Builds);
        if (plan.TooManyLayers) {
            derived.SimplifiedSlides.push_back(slide.Number);
            continue;
        }
        if (plan.Layers.empty()) continue;
        const std::uint64_t bytes =
            file->SlideBytes(i) * static_cast<std::uint64_t>(plan.PageCount() + 1);
        if (layerPages + plan.PageCount() > pageBound || addedBytes + bytes > kMaxDerivedBytes) {
            derived.SimplifiedSlides.push_back(slide.Number);
            continue;
        }
        file->Derive(i, plan);
        SlideLayers layers;
        layers.SlideNumber = slide.Number;
        layers.Page = page;
        layers.BuildPictures = plan.BuildPictures;
        for (const PlannedLayer& planned : plan.Layers) {
            LayerPages pages = planned.Pages;
            pages.BlackPage = shown + ++layerPages;
            pages.WhitePage = shown + ++layerPages;
            if (pages.Kind == LayerKind::Text) pages.CodePage = shown + ++layerPages;
            layers.Layers.push_back(std::move(pages));
        }
        derived.Map.Slides.push_back(std::move(layers));
        addedBytes += bytes;
    }
    derived.Map.PageCount = shown + layerPages;
    if (derived.Map.Slides.empty()) {
        derived.Outcome = DerivedOutcome::NoBuilds;
        return derived;
    }
    derived.Outcome = file->Write(copyFile) ? DerivedOutcome::Written : DerivedOutcome::WriteFailed;
    return derived;
}
