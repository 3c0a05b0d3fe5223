#include "exporter/player/player.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "exporter/player/player_messages.h"
#include "player_web_files.h"
#include "text/hex.h"
#include "text/utf8.h"

namespace {

// The characters of Windows-1252 bytes 0x80..0x9F; the five it leaves
// undefined are taken as the C1 code points of the same value.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Windows1252Char(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kWindows1252High[byte - 0x80];
    return byte;
}

std::u32string FromWindows1252(std::string_view text) {
    std::u32string chars;
    for (unsigned char byte : text) chars.push_back(Windows1252Char(byte));
    return chars;
}

// The document's texts arrive as UTF-8; a name may come from an older
// system in Windows-1252. A byte that does not begin a well-formed UTF-8
// sequence is therefore read as a Windows-1252 character, never dropped.
std::u32string FromUtf8(std::string_view text) {
    std::u32string chars;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = Utf8CharacterLength(text.substr(i));
        const auto lead = static_cast<unsigned char>(text[i]);
        if (length == 0) {
            chars.push_back(Windows1252Char(lead));
            ++i;
            continue;
        }
        // The lead byte's bits, then six of each continuation byte.
        char32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        chars.push_back(value);
        i += length;
    }
    return chars;
}

// A control character other than tab and line feed has no place in a page
// and could end a string early in some parsers.
bool IsDroppedControl(char32_t c) {
    return (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

// Text for an element's content or a quoted attribute value, in ASCII.
std::string HtmlText(std::u32string_view chars) {
    std::string html;
    for (char32_t c : chars) {
        if (IsDroppedControl(c)) continue;
        switch (c) {
            case '&':
                html += "&amp;";
                break;
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            case '"':
                html += "&quot;";
                break;
            case '\'':
                html += "&#39;";
                break;
            default:
                if (c < 0x80) {
                    html += static_cast<char>(c);
                } else {
                    html += "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
                }
        }
    }
    return html;
}

void AppendUnicodeEscape(std::string& js, unsigned unit) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04X", unit & 0xFFFF);
    js += buffer;
}

// A double-quoted JavaScript string in ASCII. Everything that could end the
// string, a script element or a line (quotes, backslash, "<", ">", "&", "/",
// line ends, U+2028 and U+2029) is written as an escape, so the literal is
// safe in a script file and inside a page's script element alike.
std::string JsString(std::u32string_view chars) {
    std::string js = "\"";
    for (char32_t c : chars) {
        if (IsDroppedControl(c)) continue;
        const bool plain = c >= 0x20 && c < 0x7F && c != '"' && c != '\'' && c != '\\' &&
                           c != '<' && c != '>' && c != '&' && c != '/';
        if (plain) {
            js += static_cast<char>(c);
        } else if (c == '\n') {
            js += "\\n";
        } else if (c == '\t') {
            js += "\\t";
        } else if (c >= 0x10000) {
            const char32_t v = c - 0x10000;
            AppendUnicodeEscape(js, 0xD800 + (v >> 10));
            AppendUnicodeEscape(js, 0xDC00 + (v & 0x3FF));
        } else {
            AppendUnicodeEscape(js, static_cast<unsigned>(c));
        }
    }
    return js + "\"";
}

std::string JsString(std::string_view windows1252) {
    return JsString(FromWindows1252(windows1252));
}

// A file name as a relative URL: every byte outside the unreserved set is
// percent-encoded, so a name holding "#", "%", "?", "&", a blank or bytes
// beyond ASCII reaches the same file from a file:// folder and over http.
std::string UrlOfFile(std::string_view fileName) {
    return PercentEncoded(fileName);
}

std::string Message(std::string_view windows1252) {
    return HtmlText(FromWindows1252(windows1252));
}

std::string SlideOf(int number, int count) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, kPlayerSlideOf, number, count);
    return buffer;
}

int ShownMs(const PlayerSlide& slide) {
    return std::max(slide.AdvanceMs, kShortestSlideMs);
}

// A transition longer than a minute is no deck's intent; a negative one is
// the type's default.
int TransitionMs(const PlayerTransition& transition) {
    return std::clamp(transition.DurationMs, 0, 60000);
}

// The slide's alternative text: its title, or where it has none its number,
// so a screen reader never meets a nameless picture.
std::string AltText(const PlayerShow& show, std::size_t index) {
    const PlayerSlide& slide = show.Slides[index];
    if (slide.Title.find_first_not_of(" \t\r\n") != std::string::npos)
        return HtmlText(FromUtf8(slide.Title));
    return Message(SlideOf(static_cast<int>(index) + 1, static_cast<int>(show.Slides.size())));
}

// ' lang="xx-YY"', or nothing where the deck names no language or names it
// in a form no BCP 47 tag has.
std::string LangAttribute(const std::string& language) {
    const bool wellFormed = !language.empty() && language.size() <= 64 && language.front() != '-' &&
                            language.back() != '-' &&
                            std::all_of(language.begin(), language.end(), [](char c) {
                                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                       (c >= '0' && c <= '9') || c == '-';
                            });
    return wellFormed ? " lang=\"" + language + "\"" : std::string();
}

// A file the player may fetch: a plain name in the transfer folder, never
// one that leads out of it.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

// A fraction in the script's data: the shortest form that reads back as the
// same number.
std::string JsNumber(double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// A place on the slide as a fraction of it, to a billionth: finer than any
// screen's pixel, and without a sum's binary tail (0.6802083329999999).
std::string SlideFraction(double fraction) {
    return JsNumber(std::round(fraction * 1e9) / 1e9);
}

// A fraction of the slide as a CSS percentage, to a thousandth of a per
// cent as the player's script writes them.
std::string Percent(double fraction) {
    return JsNumber(std::round(fraction * 100000) / 1000) + "%";
}

// The builds of a slide as the player can play them: the layers it can
// place (a plain file name in the transfer folder, a box of finite
// fractions with a size), and the builds on those layers, renumbered, in
// the order of their steps, their times bounded. A slide without a layer
// to place has none.
struct SlideBuilds {
    std::vector<PlayerLayer> Layers;
    std::vector<PlayerBuild> Builds;
};

// No deck waits minutes within a step, or animates a shape for more than a
// minute; a time beyond is a damaged deck's.
constexpr int kLongestBuildStartMs = 600000;
constexpr int kLongestBuildMs = 60000;

SlideBuilds BuildsOf(const PlayerSlide& slide) {
    SlideBuilds usable;
    std::vector<int> renumbered;
    for (const PlayerLayer& layer : slide.Layers) {
        const double box[] = {layer.Left, layer.Top, layer.Width, layer.Height};
        const bool placed = IsPlainFileName(layer.PictureFile) &&
                            std::all_of(std::begin(box), std::end(box),
                                        [](double v) { return std::isfinite(v); }) &&
                            layer.Width > 0 && layer.Height > 0;
        renumbered.push_back(placed ? static_cast<int>(usable.Layers.size()) : -1);
        if (placed) usable.Layers.push_back(layer);
    }
    for (PlayerBuild build : slide.Builds) {
        if (build.Layer < 0 || build.Layer >= static_cast<int>(renumbered.size()) ||
            renumbered[build.Layer] < 0)
            continue;
        build.Layer = renumbered[build.Layer];
        build.Step = std::max(build.Step, 0);
        build.StartMs = std::clamp(build.StartMs, 0, kLongestBuildStartMs);
        build.DurationMs = std::clamp(build.DurationMs, 0, kLongestBuildMs);
        if (!std::isfinite(build.Amount)) build.Amount = 0;
        usable.Builds.push_back(build);
    }
    std::stable_sort(usable.Builds.begin(), usable.Builds.end(),
                     [](const PlayerBuild& a, const PlayerBuild& b) { return a.Step < b.Step; });
    if (usable.Layers.empty()) usable.Builds.clear();
    return usable;
}

// A layer as the slide's builds leave it, as the player's script plays
// them: an entrance brings it on, an exit takes it away, and of the
// emphases grow and spin last.
struct FinalLayer {
    bool Shown = true;
    double Scale = 1;
    double Turn = 0;
};

std::vector<FinalLayer> FinalLayers(const SlideBuilds& builds) {
    std::vector<FinalLayer> layers;
    for (const PlayerLayer& layer : builds.Layers) layers.push_back({layer.VisibleAtStart, 1, 0});
    for (const PlayerBuild& build : builds.Builds) {
        FinalLayer& layer = layers[build.Layer];
        if (build.Effect == "entrance" || build.Effect == "exit") {
            layer.Shown = build.Effect == "entrance";
        } else if (build.Kind == "grow") {
            layer.Scale *= build.Amount > 0 ? build.Amount : 1.5;
        } else if (build.Kind == "spin") {
            layer.Turn += build.Amount != 0 ? build.Amount : 360;
        }
    }
    return layers;
}

// The layer's picture placed over the slide's picture by its box, for a
// page that shows it without the player's script.
std::string LayerImage(const PlayerLayer& layer, std::string_view attributes,
                       std::string_view style) {
    return "<img " + std::string(attributes) + "src=\"" + UrlOfFile(layer.PictureFile) +
           "\" alt=\"\" style=\"position: absolute; " + std::string(style) +
           "left: " + Percent(layer.Left) + "; top: " + Percent(layer.Top) +
           "; width: " + Percent(layer.Width) + "; height: " + Percent(layer.Height) + "\">";
}

struct TemplateValue {
    std::string_view key;
    std::string value;
};

// The template with every "<open>KEY<close>" replaced by KEY's value. The
// values are not searched again, so a slide text that looks like a key stays
// text. A key without a value is a fault of the template: it stays as it is,
// and the player's tests would see it.
std::string FilledTemplate(std::string_view text, std::initializer_list<TemplateValue> values,
                           std::string_view open = "@", std::string_view close = "@") {
    std::string filled;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t begin = text.find(open, at);
        if (begin == std::string_view::npos) break;
        const std::size_t end = text.find(close, begin + open.size());
        if (end == std::string_view::npos) break;
        const std::string_view key = text.substr(begin + open.size(), end - begin - open.size());
        const auto value = std::find_if(values.begin(), values.end(),
                                        [&](const TemplateValue& v) { return v.key == key; });
        if (value == values.end()) {
            filled += text.substr(at, begin + open.size() - at);
            at = begin + open.size();
            continue;
        }
        filled += text.substr(at, begin - at);
        filled += value->value;
        at = end + close.size();
    }
    filled += text.substr(at);
    return filled;
}

std::string SlidePageName(const std::string& name, std::size_t index) {
    char number[32];
    std::snprintf(number, sizeof number, "%04zu", index + 1);
    return name + "_slide" + number + ".htm";
}

// The first slide's picture as the page's own layer, so it is on screen
// before the script runs, and without it. Its frame takes the picture's
// shape where the exporter knows it.
std::string FirstLayer(const PlayerShow& show) {
    const PlayerSlide& first = show.Slides.front();
    std::string ratio;
    if (first.WidthPx > 0 && first.HeightPx > 0) {
        ratio =
            " style=\"--ratio: " + JsNumber(static_cast<double>(first.WidthPx) / first.HeightPx) +
            "\"";
    }
    // Its layers that are on screen at its start; the player takes them over.
    std::string layers;
    const SlideBuilds builds = BuildsOf(first);
    for (std::size_t k = 0; k < builds.Layers.size(); ++k) {
        if (!builds.Layers[k].VisibleAtStart) continue;
        layers += LayerImage(builds.Layers[k],
                             "data-layer=\"" + std::to_string(k) + "\" draggable=\"false\" ",
                             "object-fit: fill; ");
    }
    // A first slide with a transition of its own comes in by it when the
    // show starts; until then the page keeps it hidden where it has script.
    const std::string& type = first.Transition.Type;
    const char* comesIn = type.empty() || type == "cut" ? "" : " data-comes-in";
    return std::string("<div class=\"layer\" id=\"first\"") + comesIn + "><div class=\"frame\"" +
           ratio + "><img src=\"" + UrlOfFile(first.PictureFile) + "\" alt=\"" + AltText(show, 0) +
           "\" draggable=\"false\">" + layers + "</div></div>";
}

std::string MainPage(const PlayerShow& show) {
    const int count = static_cast<int>(show.Slides.size());
    std::string firstLayer;
    std::string noscript;
    if (!show.Slides.empty()) {
        firstLayer = FirstLayer(show);
        noscript = "<noscript><p class=\"noscript\" lang=\"" + std::string(kPlayerLanguage) +
                   "\">" + Message(kPlayerNoScript) + "<a href=\"" +
                   UrlOfFile(SlidePageName(show.Name, 0)) + "\">" + Message(SlideOf(1, count)) +
                   "</a></p></noscript>\n";
    }
    return FilledTemplate(kShowHtml,
                          {{"LANG", LangAttribute(show.Language)},
                           {"PLAYER_LANGUAGE", kPlayerLanguage},
                           {"TITLE", HtmlText(FromUtf8(show.Name))},
                           {"STYLE", std::string(kShowCss)},
                           {"SCRIPT", UrlOfFile(show.Name + "_script.js")},
                           {"LOADER", std::string(kLoaderJs)},
                           {"FIRST_LAYER", firstLayer},
                           {"PREVIOUS", Message(kPlayerPrevious)},
                           {"SLIDE_OF", Message(SlideOf(1, count))},
                           {"NEXT", Message(kPlayerNext)},
                           {"ENDED", Message(show.Endless ? kPlayerEndedEndless : kPlayerEnded)},
                           {"NOSCRIPT", noscript}});
}

std::string SlidePage(const PlayerShow& show, std::size_t index) {
    const PlayerSlide& slide = show.Slides[index];
    const int count = static_cast<int>(show.Slides.size());
    const int number = static_cast<int>(index) + 1;
    const std::u32string text = FromUtf8(slide.Text);
    std::string nav = "<nav lang=\"" + std::string(kPlayerLanguage) + "\">";
    if (index > 0) {
        nav += "<a href=\"" + UrlOfFile(SlidePageName(show.Name, index - 1)) + "\" rel=\"prev\">" +
               Message(kPlayerPrevious) + "</a>";
    } else {
        nav += Message(kPlayerPrevious);
    }
    nav += " | " + Message(SlideOf(number, count)) + " | ";
    if (index + 1 < show.Slides.size()) {
        nav += "<a href=\"" + UrlOfFile(SlidePageName(show.Name, index + 1)) + "\" rel=\"next\">" +
               Message(kPlayerNext) + "</a>";
    } else {
        nav += Message(kPlayerNext);
    }
    nav += " | <a href=\"" + UrlOfFile(show.Name + ".htm") + "#" + std::to_string(number) + "\">" +
           Message(kPlayerShowLink) + "</a></nav>\n";

    std::string size;
    if (slide.WidthPx > 0 && slide.HeightPx > 0) {
        size = " width=\"" + std::to_string(slide.WidthPx) + "\" height=\"" +
               std::to_string(slide.HeightPx) + "\"";
    }
    // The slide as its builds leave it: the layers on screen at the end
    // over its picture, which holds only what no build moves.
    std::string layersOpen, layers;
    const SlideBuilds builds = BuildsOf(slide);
    const std::vector<FinalLayer> atEnd = FinalLayers(builds);
    for (std::size_t k = 0; k < builds.Layers.size(); ++k) {
        if (!atEnd[k].Shown) continue;
        std::string transform;
        if (atEnd[k].Scale != 1 || atEnd[k].Turn != 0) {
            transform = "transform: scale(" + JsNumber(atEnd[k].Scale) + ") rotate(" +
                        JsNumber(atEnd[k].Turn) + "deg); ";
        }
        layers += LayerImage(builds.Layers[k], "", transform);
    }
    if (!builds.Layers.empty()) {
        layersOpen =
            "<div style=\"position: relative; width: fit-content; max-width: 100%; margin: 0 "
            "auto\">";
        layers += "</div>";
    }
    std::string paragraphs;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(U'\n', start);
        if (end == std::u32string::npos) end = text.size();
        const std::u32string_view line(text.data() + start, end - start);
        if (line.find_first_not_of(U" \t\r") != std::u32string_view::npos) {
            paragraphs += "<p>" + HtmlText(line) + "</p>\n";
        }
        start = end + 1;
    }
    return FilledTemplate(kSlideHtml, {{"LANG", LangAttribute(show.Language)},
                                       {"TITLE", HtmlText(FromUtf8(show.Name)) + " - " +
                                                     Message(SlideOf(number, count))},
                                       {"STYLE", std::string(kSlideCss)},
                                       {"NAV", nav},
                                       {"LAYERS_OPEN", layersOpen},
                                       {"PICTURE", UrlOfFile(slide.PictureFile)},
                                       {"LAYERS", layers},
                                       {"SIZE", size},
                                       {"ALT", AltText(show, index)},
                                       {"TEXT", paragraphs}});
}

std::string TransitionData(const PlayerTransition& transition) {
    return "{type: " + JsString(FromUtf8(transition.Type)) +
           ", direction: " + JsString(FromUtf8(transition.Direction)) +
           ", ms: " + std::to_string(TransitionMs(transition)) + "}";
}

// The slide's videos; one whose name or frame the player could not use is
// left out, and the slide's picture shows in its place.
std::string MediaData(const std::vector<PlayerMedia>& media) {
    std::string data = "[";
    for (const PlayerMedia& item : media) {
        const double frame[] = {item.Left, item.Top, item.Width, item.Height};
        if (!IsPlainFileName(item.File) ||
            !std::all_of(std::begin(frame), std::end(frame),
                         [](double v) { return std::isfinite(v); }) ||
            item.Width <= 0 || item.Height <= 0)
            continue;
        if (data.size() > 1) data += ", ";
        data += "{file: " + JsString(FromUtf8(UrlOfFile(item.File))) +
                ", type: " + JsString(FromUtf8(item.MimeType)) + ", left: " + JsNumber(item.Left) +
                ", top: " + JsNumber(item.Top) + ", width: " + JsNumber(item.Width) +
                ", height: " + JsNumber(item.Height) +
                ", ms: " + std::to_string(std::max(item.DurationMs, 0)) + "}";
    }
    return data + "]";
}

// The slide's layers and builds, after its videos; nothing for a slide
// without, so that its data stays as it was before builds.
std::string BuildsData(const SlideBuilds& builds) {
    if (builds.Layers.empty()) return "";
    std::string data = ",\n   layers: [";
    for (std::size_t k = 0; k < builds.Layers.size(); ++k) {
        const PlayerLayer& layer = builds.Layers[k];
        data += std::string(k > 0 ? ",\n    " : "") +
                "{picture: " + JsString(FromUtf8(UrlOfFile(layer.PictureFile))) +
                ", width: " + std::to_string(layer.WidthPx) +
                ", height: " + std::to_string(layer.HeightPx) +
                ", left: " + SlideFraction(layer.Left) + ", top: " + SlideFraction(layer.Top) +
                ", right: " + SlideFraction(layer.Left + layer.Width) +
                ", bottom: " + SlideFraction(layer.Top + layer.Height) +
                ", start: " + (layer.VisibleAtStart ? "true" : "false") + "}";
    }
    data += "],\n   builds: [";
    for (std::size_t i = 0; i < builds.Builds.size(); ++i) {
        const PlayerBuild& build = builds.Builds[i];
        data += std::string(i > 0 ? ",\n    " : "") + "{layer: " + std::to_string(build.Layer) +
                ", step: " + std::to_string(build.Step) + ", at: " + std::to_string(build.StartMs) +
                ", ms: " + std::to_string(build.DurationMs) +
                ", effect: " + JsString(FromUtf8(build.Effect)) +
                ", kind: " + JsString(FromUtf8(build.Kind)) +
                ", direction: " + JsString(FromUtf8(build.Direction)) +
                ", amount: " + JsNumber(build.Amount) + "}";
    }
    return data + "]";
}

// The show's data, as the script's first lines. Only the short title goes
// into the script, which every terminal downloads; the whole text is the
// plain pages'.
std::string PlayerScript(const PlayerShow& show) {
    std::string data = "var g_slides = [\n";
    bool anyBuilds = false;
    for (std::size_t i = 0; i < show.Slides.size(); ++i) {
        const PlayerSlide& slide = show.Slides[i];
        const SlideBuilds builds = BuildsOf(slide);
        anyBuilds = anyBuilds || !builds.Layers.empty();
        data += "  {picture: " + JsString(FromUtf8(UrlOfFile(slide.PictureFile))) +
                ", width: " + std::to_string(slide.WidthPx) +
                ", height: " + std::to_string(slide.HeightPx) +
                ", ms: " + std::to_string(ShownMs(slide)) +
                ", title: " + JsString(FromUtf8(slide.Title)) +
                ",\n   transition: " + TransitionData(slide.Transition) +
                ",\n   media: " + MediaData(slide.Media) + BuildsData(builds) + "}" +
                (i + 1 < show.Slides.size() ? "," : "") + "\n";
    }
    data += "];\n";
    data += std::string("var g_endless = ") + (show.Endless ? "true" : "false") + ";\n";
    data += "var g_slideOf = " + JsString(kPlayerSlideOf) + ";\n";
    if (anyBuilds) {
        constexpr int kLongestStepMs = 3600000;
        data +=
            "var g_stepMs = " + std::to_string(std::clamp(show.StepMs, 0, kLongestStepMs)) + ";\n";
    }
    if (!show.Notes.empty()) {
        data += "var g_notes = [";
        for (std::size_t i = 0; i < show.Notes.size(); ++i)
            data += (i > 0 ? ",\n  " : "\n  ") + JsString(FromUtf8(show.Notes[i]));
        data += "\n];\n";
    }
    return FilledTemplate(kPlayerJs, {{"SHOW_DATA", data}}, "/* @", "@ */\n");
}

}  // namespace

std::vector<PlayerFile> PlayerFiles(const PlayerShow& show) {
    std::vector<PlayerFile> files;
    files.push_back({show.Name + ".htm", MainPage(show)});
    files.push_back({show.Name + "_script.js", PlayerScript(show)});
    for (std::size_t i = 0; i < show.Slides.size(); ++i) {
        files.push_back({SlidePageName(show.Name, i), SlidePage(show, i)});
    }
    return files;
}
