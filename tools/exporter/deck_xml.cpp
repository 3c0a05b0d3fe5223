#include "deck_xml.h"

#include <cmath>
#include <cstring>
#include <map>
#include <pugixml.hpp>

namespace {

// The drawing-page properties of every named drawing-page style, the
// document's common and automatic styles alike.
std::map<std::string, pugi::xml_node> DrawingPageProperties(const pugi::xml_node& document) {
    std::map<std::string, pugi::xml_node> properties;
    for (const char* styles : {"office:styles", "office:automatic-styles"}) {
        for (pugi::xml_node style : document.child(styles).children("style:style")) {
            if (std::strcmp(style.attribute("style:family").value(), "drawing-page") != 0) continue;
            properties[style.attribute("style:name").value()] =
                style.child("style:drawing-page-properties");
        }
    }
    return properties;
}

void CollectText(const pugi::xml_node& node, std::string& text) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        } else if (std::strcmp(child.name(), "presentation:notes") == 0) {
            continue;
        } else if (std::strcmp(child.name(), "text:s") == 0) {
            text.append(std::max(1, child.attribute("text:c").as_int(1)), ' ');
        } else if (std::strcmp(child.name(), "text:tab") == 0) {
            text += '\t';
        } else if (std::strcmp(child.name(), "text:line-break") == 0) {
            text += '\n';
        } else {
            const bool paragraph = std::strcmp(child.name(), "text:p") == 0 ||
                                   std::strcmp(child.name(), "text:h") == 0;
            CollectText(child, text);
            if (paragraph && !text.empty() && text.back() != '\n') text += '\n';
        }
    }
}

}  // namespace

std::optional<int> DurationSeconds(std::string_view duration) {
    if (duration.substr(0, 2) != "PT" || duration.size() == 2) return std::nullopt;
    double seconds = 0;
    std::string_view rest = duration.substr(2);
    while (!rest.empty()) {
        std::size_t digits = 0;
        while (digits < rest.size() &&
               (std::isdigit(static_cast<unsigned char>(rest[digits])) || rest[digits] == '.'))
            ++digits;
        if (digits == 0 || digits == rest.size()) return std::nullopt;
        const std::string number(rest.substr(0, digits));
        char* end = nullptr;
        const double value = std::strtod(number.c_str(), &end);
        if (end != number.c_str() + number.size()) return std::nullopt;
        switch (rest[digits]) {
            case 'H':
                seconds += value * 3600;
                break;
            case 'M':
                seconds += value * 60;
                break;
            case 'S':
                seconds += value;
                break;
            default:
                return std::nullopt;
        }
        rest.remove_prefix(digits + 1);
    }
    // A show that waits a day per slide is still a show; more is a broken value.
    if (seconds > 86400) seconds = 86400;
    return std::max(1, static_cast<int>(std::lround(seconds)));
}

std::optional<DeckXml> ReadDeckXml(std::string_view xml) {
    pugi::xml_document document;
    if (!document.load_buffer(xml.data(), xml.size())) return std::nullopt;
    const pugi::xml_node root = document.child("office:document");
    const pugi::xml_node presentation = root.child("office:body").child("office:presentation");
    if (!presentation) return std::nullopt;

    const std::map<std::string, pugi::xml_node> pageProperties = DrawingPageProperties(root);
    DeckXml deck;
    for (pugi::xml_node page : presentation.children("draw:page")) {
        DeckSlide slide;
        const auto found = pageProperties.find(page.attribute("draw:style-name").value());
        if (found != pageProperties.end()) {
            const pugi::xml_node properties = found->second;
            if (std::strcmp(properties.attribute("presentation:visibility").value(), "hidden") == 0)
                continue;
            if (std::strcmp(properties.attribute("presentation:transition-type").value(),
                            "automatic") == 0) {
                // Automatic without a duration advances at once; a second
                // keeps such a slide visible at all.
                slide.AdvanceSeconds =
                    DurationSeconds(properties.attribute("presentation:duration").value())
                        .value_or(1);
            }
        }
        CollectText(page, slide.Text);
        if (!slide.Text.empty() && slide.Text.back() == '\n') slide.Text.pop_back();
        deck.Slides.push_back(std::move(slide));
    }
    deck.Endless = presentation.child("presentation:settings")
                       .attribute("presentation:endless")
                       .as_bool(false);
    return deck;
}
