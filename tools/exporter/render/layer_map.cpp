#include "exporter/render/layer_map.h"

#include <sstream>

namespace {

// Far more than any deck within the derived deck's bounds needs.
constexpr int kMostPagesInNote = 1 << 20;

}  // namespace

std::string LayerMapNote(const LayerMap& map) {
    std::ostringstream note;
    note << "pages " << map.PageCount << ' ' << map.ShownSlides << '\n';
    for (const SlideLayers& slide : map.Slides) {
        note << "slide " << slide.Page << '\n';
        for (const LayerPages& layer : slide.Layers) {
            note << "layer " << layer.BlackPage << ' ' << layer.WhitePage << ' ' << layer.CodePage
                 << ' ' << layer.Pictures.size() << '\n';
        }
    }
    return note.str();
}

std::optional<LayerMap> ReadLayerMapNote(const std::string& note) {
    std::istringstream lines(note);
    std::string line;
    LayerMap map;
    if (!std::getline(lines, line)) return std::nullopt;
    {
        std::istringstream fields(line);
        std::string word;
        if (!(fields >> word >> map.PageCount >> map.ShownSlides) || word != "pages" ||
            map.ShownSlides < 1 || map.PageCount < map.ShownSlides ||
            map.PageCount > kMostPagesInNote)
            return std::nullopt;
    }
    auto isPage = [&](int page) { return page > map.ShownSlides && page <= map.PageCount; };
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        if (word == "slide") {
            SlideLayers slide;
            if (!(fields >> slide.Page) || slide.Page < 1 || slide.Page > map.ShownSlides)
                return std::nullopt;
            map.Slides.push_back(std::move(slide));
            continue;
        }
        if (word != "layer" || map.Slides.empty()) return std::nullopt;
        LayerPages layer;
        int pictures = 0;
        if (!(fields >> layer.BlackPage >> layer.WhitePage >> layer.CodePage >> pictures) ||
            !isPage(layer.BlackPage) || !isPage(layer.WhitePage) ||
            (layer.CodePage != 0 && !isPage(layer.CodePage)) || pictures < 1 ||
            pictures > kCodeColourCount || (pictures > 1 && layer.CodePage == 0))
            return std::nullopt;
        layer.Kind = layer.CodePage != 0 ? LayerKind::Text : LayerKind::Build;
        layer.Z = static_cast<int>(map.Slides.back().Layers.size());
        layer.Pictures.resize(static_cast<std::size_t>(pictures));
        map.Slides.back().Layers.push_back(std::move(layer));
    }
    return map;
}
