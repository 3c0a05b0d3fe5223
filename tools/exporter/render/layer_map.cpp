#include "exporter/render/layer_map.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

// Far more than any deck within the derived deck's bounds needs.
constexpr int kMostPagesInNote = 1 << 20;

bool ReadBox(std::istringstream& fields, std::optional<SlideBox>& box) {
    std::string first;
    if (!(fields >> first)) return false;
    if (first == "-") return true;
    SlideBox read;
    try {
        read.Left = std::stod(first);
    } catch (const std::exception&) {
        return false;
    }
    if (!(fields >> read.Top >> read.Width >> read.Height)) return false;
    for (double value : {read.Left, read.Top, read.Width, read.Height})
        if (!std::isfinite(value)) return false;
    box = read;
    return true;
}

}  // namespace

std::string LayerMapNote(const LayerMap& map) {
    std::ostringstream note;
    note << "pages " << map.PageCount << ' ' << map.ShownSlides << '\n';
    for (const SlideLayers& slide : map.Slides) {
        note << "slide " << slide.Page << '\n';
        for (const LayerPages& layer : slide.Layers) {
            note << "layer " << layer.BlackPage << ' ' << layer.WhitePage << ' ' << layer.CodePage
                 << ' ' << layer.Pictures.size();
            if (layer.DrawBox) {
                char box[128];
                std::snprintf(box, sizeof box, " %.6f %.6f %.6f %.6f", layer.DrawBox->Left,
                              layer.DrawBox->Top, layer.DrawBox->Width, layer.DrawBox->Height);
                note << box;
            } else {
                note << " -";
            }
            note << '\n';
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
            pictures > kCodeColourCount || (pictures > 1 && layer.CodePage == 0) ||
            !ReadBox(fields, layer.DrawBox))
            return std::nullopt;
        layer.Kind = layer.CodePage != 0 ? LayerKind::Text : LayerKind::Build;
        layer.Z = static_cast<int>(map.Slides.back().Layers.size());
        layer.Pictures.resize(static_cast<std::size_t>(pictures));
        map.Slides.back().Layers.push_back(std::move(layer));
    }
    return map;
}
