#include "exporter/deck/odf_builds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "exporter/deck/build_presets.h"
#include "exporter/deck/build_reading.h"
#include "exporter/deck/odf_deck.h"
#include "exporter/deck/xml_part.h"
#include "exporter/messages/export_messages.h"
#include "text/text_case.h"

namespace {

// What an effect's smil:targetElement may name on the page: a shape, or
// one paragraph of a shape's text.
struct Target {
    std::string Shape;   // its id, or its place where it has none
    int Paragraph = -1;  // from 0; -1 for the shape itself
    bool Footer = false;
};
using Targets = std::map<std::string, Target, std::less<>>;

bool IsShapeChild(const pugi::xml_node& element) {
    const std::string_view name = element.name();
    return name.rfind("anim:", 0) != 0 && name != "presentation:notes" && name != "office:forms" &&
           name.rfind("svg:", 0) != 0;
}

// The shapes below a page or group, with their paragraphs; a shape without
// an id is named by its place ("#3/2": the group that is the page's third
// child element, its second), which the export's drawing finds the same way.
void IndexShapes(const pugi::xml_node& parent, const std::string& place, Targets& targets) {
    int number = 0;
    for (pugi::xml_node child : parent.children()) {
        if (child.type() != pugi::node_element) continue;
        ++number;
        if (!IsShapeChild(child)) continue;
        const std::string childPlace = place + std::to_string(number);
        std::string_view id = Attribute(child, "draw:id");
        if (id.empty()) id = Attribute(child, "xml:id");
        const std::string_view kind = Attribute(child, "presentation:class");
        Target shape;
        shape.Shape = id.empty() ? childPlace : std::string(id);
        // LibreOffice draws these from the master, never as a shape of the
        // page's own.
        shape.Footer =
            kind == "footer" || kind == "date-time" || kind == "page-number" || kind == "header";
        // Of two shapes with one id, the first is the one named.
        for (const char* attribute : {"draw:id", "xml:id"}) {
            const std::string_view own = Attribute(child, attribute);
            if (!own.empty()) targets.emplace(std::string(own), shape);
        }
        if (IsNamed(child, "draw:g")) {
            IndexShapes(child, childPlace + "/", targets);
            continue;
        }
        // Paragraphs in the order a person reads them, those of nested
        // lists included.
        int paragraph = 0;
        ForEachElementBelow(child, [&](const pugi::xml_node& element) {
            if (!IsNamed(element, "text:p") && !IsNamed(element, "text:h")) return true;
            Target own = shape;
            own.Paragraph = paragraph++;
            for (const char* attribute : {"xml:id", "text:id"}) {
                const std::string_view paragraphId = Attribute(element, attribute);
                if (!paragraphId.empty()) targets.emplace(std::string(paragraphId), own);
            }
            return true;
        });
    }
}

// -- Time nodes ---------------------------------------------------------------

long long BeginMs(const pugi::xml_node& node) {
    return ClockValueMs(Attribute(node, "smil:begin")).value_or(0);
}

long long SpanMs(const pugi::xml_node& node, bool& endless);

// The latest end of a node's children, each from its own start.
long long EndMs(const pugi::xml_node& node, bool& endless) {
    long long end = 0;
    for (pugi::xml_node child : node.children()) {
        const std::string_view name = child.name();
        // A sound runs for its own time; the effect does not wait for it.
        if (child.type() != pugi::node_element || name.rfind("anim:", 0) != 0 ||
            name == "anim:audio")
            continue;
        end = std::max(end, BeginMs(child) + SpanMs(child, endless));
    }
    return end;
}

// A node's whole time: its duration (a container's is its children's end),
// reversed and repeated as it says.
long long SpanMs(const pugi::xml_node& node, bool& endless) {
    const std::optional<int> duration = ClockValueMs(Attribute(node, "smil:dur"));
    long long span = duration ? *duration : EndMs(node, endless);
    if (Attribute(node, "smil:autoReverse") == "true") span *= 2;
    const std::string repeat(Attribute(node, "smil:repeatCount"));
    if (repeat == "indefinite") {
        endless = true;
    } else if (!repeat.empty()) {
        char* end = nullptr;
        const double count = std::strtod(repeat.c_str(), &end);
        if (end == repeat.c_str() + repeat.size() && std::isfinite(count) && count >= 0)
            span = static_cast<long long>(static_cast<double>(span) * std::min(count, 1e6));
    }
    return std::min<long long>(span, kLongestSlideMs);
}

bool NamesAnEffect(const pugi::xml_node& node) {
    const std::string_view type = Attribute(node, "presentation:node-type");
    return node.attribute("presentation:preset-class") || type == "on-click" ||
           type == "with-previous" || type == "after-previous";
}

// An effect has a preset class; one without is an effect where it holds no
// other (a container that names the node type of an effect is none).
bool IsEffect(const pugi::xml_node& node) {
    if (node.attribute("presentation:preset-class")) return true;
    if (!NamesAnEffect(node)) return false;
    bool holdsEffect = false;
    ForEachElementBelow(node, [&](const pugi::xml_node& element) {
        holdsEffect = holdsEffect || NamesAnEffect(element);
        return !holdsEffect;
    });
    return !holdsEffect;
}

bool IsContainer(const pugi::xml_node& element) {
    return IsNamed(element, "anim:par") || IsNamed(element, "anim:seq");
}

// A click group waits for a click ("next"; OpenOffice.org writes
// "indefinite"), or starts with the slide.
bool StartsWithSlide(const pugi::xml_node& node) {
    const std::string_view begin = Attribute(node, "smil:begin");
    return begin != "next" && begin != "indefinite";
}

// -- Effects ------------------------------------------------------------------

struct Preset {
    const char* Name;
    BuildClass Class;
    const char* Kind;
};

// LibreOffice's names, and the plain names of OpenOffice.org 3 and Lotus
// Symphony where their behaviours are those of the player's kind ("Fly
// Out" to a side; "Whirlpool" turns by its smil:by).
constexpr Preset kPresets[] = {
    {"ooo-entrance-appear", BuildClass::Entrance, "appear"},
    {"ooo-entrance-fade-in", BuildClass::Entrance, "fade"},
    {"ooo-entrance-fly-in", BuildClass::Entrance, "fly"},
    {"ooo-entrance-wipe", BuildClass::Entrance, "wipe"},
    {"ooo-entrance-fade-in-and-zoom", BuildClass::Entrance, "zoom"},
    {"ooo-entrance-zoom", BuildClass::Entrance, "zoom"},
    {"ooo-entrance-ascend", BuildClass::Entrance, "float"},
    {"ooo-entrance-descend", BuildClass::Entrance, "float"},
    {"ooo-entrance-split", BuildClass::Entrance, "split"},
    {"ooo-entrance-wheel", BuildClass::Entrance, "wheel"},
    {"ooo-emphasis-flash-bulb", BuildClass::Emphasis, "pulse"},
    {"ooo-emphasis-grow-and-shrink", BuildClass::Emphasis, "grow"},
    {"ooo-emphasis-spin", BuildClass::Emphasis, "spin"},
    {"ooo-exit-disappear", BuildClass::Exit, "appear"},
    {"ooo-exit-fade-out", BuildClass::Exit, "fade"},
    {"ooo-exit-fly-out", BuildClass::Exit, "fly"},
    {"ooo-exit-wipe", BuildClass::Exit, "wipe"},
    {"ooo-exit-fade-out-and-zoom", BuildClass::Exit, "zoom"},
    {"ooo-exit-zoom", BuildClass::Exit, "zoom"},
    {"ooo-exit-ascend", BuildClass::Exit, "float"},
    {"ooo-exit-descend", BuildClass::Exit, "float"},
    {"ooo-exit-split", BuildClass::Exit, "split"},
    {"ooo-exit-wheel", BuildClass::Exit, "wheel"},
    {"Appear", BuildClass::Entrance, "appear"},
    {"Disappear", BuildClass::Exit, "appear"},
    {"Fly In", BuildClass::Entrance, "fly"},
    {"Fly Out", BuildClass::Exit, "fly"},
    {"Whirlpool", BuildClass::Emphasis, "spin"},
};

BuildClass ClassOf(std::string_view presetClass) {
    if (presetClass == "entrance") return BuildClass::Entrance;
    if (presetClass == "exit") return BuildClass::Exit;
    if (presetClass == "emphasis") return BuildClass::Emphasis;
    if (presetClass == "motion-path") return BuildClass::Path;
    return BuildClass::Other;
}

std::optional<long long> Digits(std::string_view text) {
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoll(std::string(text));
}

// A sub-type as LibreOffice writes it ("from-top-right", "vertical-in"),
// from the plain words of OpenOffice.org 3 ("To Bottom-right").
std::string SubtypeWords(std::string_view subtype) {
    std::string words = LowerCaseCopy(subtype);
    std::replace(words.begin(), words.end(), ' ', '-');
    for (const char* lead : {"from-", "to-"}) {
        if (words.rfind(lead, 0) == 0) words.erase(0, std::string_view(lead).size());
    }
    return words;
}

std::string Direction(std::string_view kind, std::string_view subtype, bool& variant) {
    variant = false;
    if (const std::optional<long long> bits = Digits(subtype))
        return PowerPointDirection(kind, *bits, variant);
    const std::string words = SubtypeWords(subtype);
    auto oneOf = [&](std::initializer_list<std::string_view> names) {
        return std::find(names.begin(), names.end(), words) != names.end();
    };
    if (kind == "fly" || kind == "wipe") {
        if (words.empty()) return "bottom";
        if (oneOf({"top", "right", "bottom", "left"}) ||
            (kind == "fly" && oneOf({"top-left", "top-right", "bottom-left", "bottom-right"})))
            return words;
        variant = true;
        return "bottom";
    }
    if (kind == "split") {
        if (oneOf({"vertical-in", "vertical-out", "horizontal-in", "horizontal-out"})) return words;
        variant = !words.empty();
        return {};
    }
    if (kind == "zoom") {
        // In or out slightly, or from the slide's centre.
        for (const char* way : {"in", "out"}) {
            if (words == way) return words;
            if (words.rfind(way, 0) == 0) {
                variant = true;
                return way;
            }
        }
        variant = !words.empty();
        return {};
    }
    if (kind == "wheel") {
        if (words.empty()) return "1";
        if (oneOf({"1", "2", "3", "4", "8"})) return words;
        variant = true;
        return "1";
    }
    return {};
}

// The side a float comes from or goes to: from its vertical animation, else
// from its name (an entrance that ascends comes from below).
std::string FloatSideOf(const pugi::xml_node& effect, std::string_view preset, BuildClass klass) {
    std::string side;
    ForEachElementBelow(effect, [&](const pugi::xml_node& element) {
        if (!side.empty()) return false;
        if (!IsNamed(element, "anim:animate") || Attribute(element, "smil:attributeName") != "y")
            return true;
        std::string_view values = Attribute(element, "smil:values");
        while (side.empty() && !values.empty()) {
            const std::size_t semicolon = values.find(';');
            side = FloatSide(values.substr(0, semicolon));
            values = semicolon == std::string_view::npos ? std::string_view()
                                                         : values.substr(semicolon + 1);
        }
        return false;
    });
    if (!side.empty()) return side;
    if (preset == "47") return "top";
    if (Digits(preset)) return "bottom";
    const bool rises = preset.find("descend") == std::string_view::npos;
    return rises == (klass != BuildClass::Exit) ? "bottom" : "top";
}

// The numbers of a transform's smil:by or smil:to ("0.5,0.5", "360").
bool Numbers(std::string_view text, double& first, double& second) {
    const std::string copy(text);
    char* end = nullptr;
    first = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str() || !std::isfinite(first)) return false;
    second = first;
    while (*end == ',' || *end == ' ') ++end;
    if (*end != '\0') {
        char* after = nullptr;
        second = std::strtod(end, &after);
        if (after == end || !std::isfinite(second)) second = first;
    }
    return true;
}

// A turn in degrees, or a scale factor; ODF's smil:by adds to the scale the
// shape has (0.5: half as large again), smil:to sets it.
double AmountOf(const pugi::xml_node& effect, std::string_view kind, bool& uneven) {
    const char* type = kind == "spin" ? "rotate" : "scale";
    pugi::xml_node transform;
    ForEachElementBelow(effect, [&](const pugi::xml_node& element) {
        if (!transform && IsNamed(element, "anim:animateTransform") &&
            Attribute(element, "svg:type") == type)
            transform = element;
        return !transform;
    });
    double x = 0, y = 0;
    if (kind == "spin") {
        if (Numbers(Attribute(transform, "smil:by"), x, y)) return x;
        if (Numbers(Attribute(transform, "smil:to"), x, y)) return x;
        return 360;
    }
    if (Numbers(Attribute(transform, "smil:by"), x, y)) {
        x += 1;
        y += 1;
    } else if (!Numbers(Attribute(transform, "smil:to"), x, y)) {
        return 1.5;
    }
    uneven = x != y;
    return std::abs(x - 1) >= std::abs(y - 1) ? x : y;
}

// The first element of the effect that names a target, and whether it
// plays a sound.
struct Behaviours {
    pugi::xml_node Targeted;
    bool Sound = false;
    bool Iterated = false;
    bool Command = false;
};

Behaviours ReadBehaviours(const pugi::xml_node& effect) {
    Behaviours behaviours;
    auto look = [&](const pugi::xml_node& element) {
        if (IsNamed(element, "anim:audio")) {
            behaviours.Sound = true;
            return false;
        }
        if (IsNamed(element, "anim:command")) behaviours.Command = true;
        if (IsNamed(element, "anim:iterate")) {
            // Paragraph by paragraph is written as effects of their own.
            const std::string_view type = Attribute(element, "anim:iterate-type");
            if (type.find("paragraph") == std::string_view::npos) behaviours.Iterated = true;
        }
        if (!behaviours.Targeted && element.attribute("smil:targetElement"))
            behaviours.Targeted = element;
        return true;
    };
    look(effect);
    ForEachElementBelow(effect, look);
    return behaviours;
}

DeckBuild ReadEffect(const pugi::xml_node& effect, BuildTrigger placeTrigger,
                     const Targets& targets) {
    DeckBuild build;
    const std::string_view type = Attribute(effect, "presentation:node-type");
    build.Trigger = type == "on-click"         ? BuildTrigger::OnClick
                    : type == "with-previous"  ? BuildTrigger::WithPrevious
                    : type == "after-previous" ? BuildTrigger::AfterPrevious
                                               : placeTrigger;
    build.DelayMs = HeldMs(BeginMs(effect));
    BuildNotes notes;
    build.DurationMs = HeldMs(SpanMs(effect, notes.RepeatsEndlessly));

    const std::string_view presetClass = Attribute(effect, "presentation:preset-class");
    const std::string_view preset = Attribute(effect, "presentation:preset-id");
    build.Class = ClassOf(presetClass);
    if (const std::optional<long long> number = Digits(preset)) {
        build.Kind = PowerPointKind(build.Class, *number);
    } else {
        for (const Preset& known : kPresets) {
            if (preset == known.Name && build.Class == known.Class) build.Kind = known.Kind;
        }
    }
    const Behaviours behaviours = ReadBehaviours(effect);
    if (build.Kind.empty()) {
        build.Kind = preset.empty() ? std::string(presetClass.empty() ? "custom" : presetClass)
                                    : std::string(preset);
        notes.MotionPath = build.Class == BuildClass::Path;
        notes.Command = presetClass == "media-call" || presetClass == "ole-action" ||
                        (build.Class == BuildClass::Other && behaviours.Command);
        notes.OwnKind = !notes.MotionPath && !notes.Command;
    }
    build.Direction =
        Direction(build.Kind, Attribute(effect, "presentation:preset-sub-type"), notes.Variant);
    if (build.Kind == "float") build.Direction = FloatSideOf(effect, preset, build.Class);
    if (build.Kind == "grow" || build.Kind == "spin") {
        bool uneven = false;
        build.Amount = AmountOf(effect, build.Kind, uneven);
        notes.Variant = notes.Variant || uneven;
    }
    notes.Sound = behaviours.Sound;
    notes.ByWordOrLetter = behaviours.Iterated;

    const pugi::xml_node targeted = behaviours.Targeted;
    const auto target = targets.find(Attribute(targeted, "smil:targetElement"));
    if (!targeted || target == targets.end()) {
        notes.TargetMissing = true;
        build.Target.Shape = Attribute(targeted, "smil:targetElement");
    } else {
        build.Target.Shape = target->second.Shape;
        build.Target.FirstParagraph = build.Target.LastParagraph = target->second.Paragraph;
        notes.Footer = target->second.Footer;
        const std::string_view part = Attribute(targeted, "anim:sub-item");
        // The text alone of a paragraph is the paragraph.
        notes.PartOfShape =
            part == "background" || (part == "text" && target->second.Paragraph < 0);
    }
    build.Simplified = SimplifiedReason(notes);
    return build;
}

// -- Sequences ----------------------------------------------------------------

// Calls found(effect, trigger its place gives it) for each effect below a
// sequence, in order: LibreOffice nests them in click groups and
// after-previous links, but any container is looked into.
template <typename Found>
void CollectEffects(const pugi::xml_node& node, int level, SequenceWalk& walk, Found& found) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element || !IsContainer(child)) continue;
        if (level == 0) {
            ++walk.Group;
            walk.GroupWithSlide = walk.Group == 1 && StartsWithSlide(child);
        }
        if (level <= 1) ++walk.Link;
        if (IsEffect(child)) {
            found(child, walk.PlaceTrigger());
        } else {
            CollectEffects(child, level + 1, walk, found);
        }
    }
}

}  // namespace

void ReadOdfBuilds(const pugi::xml_node& page, DeckSlide& slide) {
    Targets targets;
    bool indexed = false;
    SlideBuilds builds;
    bool mainRead = false;
    for (pugi::xml_node root : page.children("anim:par")) {
        if (Attribute(root, "presentation:node-type") != "timing-root") continue;
        for (pugi::xml_node sequence : root.children("anim:seq")) {
            const std::string_view type = Attribute(sequence, "presentation:node-type");
            const bool main = type == "main-sequence";
            if ((!main && type != "interactive-sequence") || (main && mainRead)) continue;
            mainRead = mainRead || main;
            if (!indexed) {
                IndexShapes(page, "#", targets);
                indexed = true;
            }
            SequenceWalk walk;
            auto found = [&](const pugi::xml_node& effect, BuildTrigger trigger) {
                if (builds.Full()) return;
                if (main) {
                    builds.Add(ReadEffect(effect, trigger, targets));
                } else {
                    builds.LeaveOut(kBuildInteractive);
                }
            };
            CollectEffects(sequence, 0, walk, found);
        }
    }
    builds.MoveInto(slide);
}
