#include "exporter/deck/ooxml_builds.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "exporter/deck/build_presets.h"
#include "exporter/deck/build_reading.h"
#include "exporter/deck/ooxml_alternate.h"
#include "exporter/deck/xml_part.h"
#include "exporter/messages/export_messages.h"

namespace {

constexpr long long kLongestMs = kLongestSlideMs;

std::optional<long long> Integer(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

bool IsTrue(std::string_view value) {
    return value == "1" || value == "true";
}

// A shape of the slide that an effect may name, by its p:cNvPr id.
struct Shape {
    bool Footer = false;
    int Paragraphs = 0;
};
using Shapes = std::map<std::string, Shape, std::less<>>;

Shapes SlideShapes(const pugi::xml_node& tree) {
    Shapes shapes;
    ForEachElementBelow(tree, [&](const pugi::xml_node& element) {
        if (!IsNamed(element, "p:cNvPr")) return true;
        const pugi::xml_node properties = element.parent();  // p:nvSpPr, p:nvPicPr, ...
        Shape shape;
        const std::string_view placeholder =
            Attribute(properties.child("p:nvPr").child("p:ph"), "type");
        // LibreOffice draws these from the master, never as a shape of the
        // slide's own.
        shape.Footer = placeholder == "ftr" || placeholder == "dt" || placeholder == "sldNum";
        for (pugi::xml_node paragraph : properties.parent().child("p:txBody").children("a:p")) {
            (void)paragraph;
            ++shape.Paragraphs;
        }
        // Of two shapes with one id, the first is the one named.
        shapes.emplace(std::string(Attribute(element, "id")), shape);
        return false;
    });
    return shapes;
}

// -- Time nodes ---------------------------------------------------------------

bool IsContainer(const pugi::xml_node& element) {
    return IsNamed(element, "p:par") || IsNamed(element, "p:seq") || IsNamed(element, "p:excl");
}

// The p:cTn of a container, a behaviour or a media node.
pugi::xml_node TimeNode(const pugi::xml_node& element) {
    if (pugi::xml_node own = element.child("p:cTn")) return own;
    if (pugi::xml_node own = element.child("p:cBhvr").child("p:cTn")) return own;
    return element.child("p:cMediaNode").child("p:cTn");
}

// When a time node starts after its parent: its first condition with a
// delay ("indefinite" waits for an event, which the parent's start is).
long long BeginMs(const pugi::xml_node& timeNode) {
    for (pugi::xml_node condition : timeNode.child("p:stCondLst").children("p:cond")) {
        if (const auto delay = Integer(Attribute(condition, "delay")); delay && *delay >= 0)
            return std::min(*delay, kLongestMs);
    }
    return 0;
}

long long SpanMs(const pugi::xml_node& timeNode, bool& endless);

// The latest end of a time node's children, each from its own start.
long long EndMs(const pugi::xml_node& timeNode, bool& endless) {
    long long end = 0;
    ForEachChild(timeNode.child("p:childTnLst"), [&](const pugi::xml_node& child) {
        // A sound runs for its own time; the effect does not wait for it.
        if (IsNamed(child, "p:audio") || IsNamed(child, "p:video")) return;
        if (const pugi::xml_node node = TimeNode(child))
            end = std::max(end, BeginMs(node) + SpanMs(node, endless));
    });
    return end;
}

// A time node's whole time: its duration (a container's is its children's
// end), reversed and repeated as it says.
long long SpanMs(const pugi::xml_node& timeNode, bool& endless) {
    const std::optional<long long> duration = Integer(Attribute(timeNode, "dur"));
    long long span =
        duration && *duration >= 0 ? std::min(*duration, kLongestMs) : EndMs(timeNode, endless);
    if (IsTrue(Attribute(timeNode, "autoRev"))) span *= 2;
    const std::string_view repeat = Attribute(timeNode, "repeatCount");
    if (repeat == "indefinite") {
        endless = true;
    } else if (const auto count = Integer(repeat); count && *count >= 0) {
        // In thousandths of a pass.
        span = span * std::min(*count, 1000000LL) / 1000;
    }
    return std::min(span, kLongestMs);
}

bool NamesAnEffect(const pugi::xml_node& timeNode) {
    const std::string_view type = Attribute(timeNode, "nodeType");
    return timeNode.attribute("presetClass") || type == "clickEffect" || type == "withEffect" ||
           type == "afterEffect";
}

// An effect has a preset class. LibreOffice 7.5 also gives its click
// groups and links the node types of effects; an effect without a class is
// one that holds no other.
bool IsEffect(const pugi::xml_node& timeNode) {
    if (timeNode.attribute("presetClass")) return true;
    if (!NamesAnEffect(timeNode)) return false;
    bool holdsEffect = false;
    ForEachElementBelow(timeNode, [&](const pugi::xml_node& element) {
        if (IsNamed(element, "p:cTn") && NamesAnEffect(element)) holdsEffect = true;
        return !holdsEffect;
    });
    return !holdsEffect;
}

// A click group that starts with the slide: PowerPoint adds an onBegin
// condition to the first one where its first effect needs no click.
bool StartsWithSlide(const pugi::xml_node& timeNode) {
    bool waits = false;
    for (pugi::xml_node condition : timeNode.child("p:stCondLst").children("p:cond")) {
        if (Attribute(condition, "evt") == "onBegin") return true;
        if (Attribute(condition, "delay") == "indefinite") waits = true;
    }
    return !waits;
}

// -- Effects ------------------------------------------------------------------

// The effect's target and what its behaviours hold beside it.
struct Behaviours {
    pugi::xml_node Target;  // p:spTgt
    bool Sound = false;
};

Behaviours ReadBehaviours(const pugi::xml_node& effect) {
    Behaviours behaviours;
    ForEachElementBelow(effect, [&](const pugi::xml_node& element) {
        if (IsNamed(element, "p:audio") || IsNamed(element, "p:sndTgt")) {
            behaviours.Sound = true;
            return false;
        }
        if (IsNamed(element, "p:spTgt")) {
            if (!behaviours.Target) behaviours.Target = element;
            return false;
        }
        return true;
    });
    return behaviours;
}

// The first behaviour of that element name, below the effect.
pugi::xml_node FirstBehaviour(const pugi::xml_node& effect, const char* name) {
    pugi::xml_node found;
    ForEachElementBelow(effect, [&](const pugi::xml_node& element) {
        if (!found && IsNamed(element, name)) found = element;
        return !found;
    });
    return found;
}

// The side a float comes from or goes to, from its vertical animation.
std::string FloatSideOf(const pugi::xml_node& effect) {
    std::string side;
    ForEachElementBelow(effect, [&](const pugi::xml_node& element) {
        if (!side.empty()) return false;
        if (!IsNamed(element, "p:anim")) return true;
        const pugi::xml_node names = element.child("p:cBhvr").child("p:attrNameLst");
        if (std::string_view(names.child_value("p:attrName")) != "ppt_y") return false;
        for (pugi::xml_node value : element.child("p:tavLst").children("p:tav")) {
            if (side.empty())
                side = FloatSide(Attribute(value.child("p:val").child("p:strVal"), "val"));
        }
        return false;
    });
    return side;
}

// A scale (p:animScale's p:by or p:to, in thousandths of a percent), or a
// turn (p:animRot's by, in 60000ths of a degree); `uneven` where a scale
// differs between width and height.
double AmountOf(const pugi::xml_node& effect, std::string_view kind, bool& uneven) {
    if (kind == "spin") {
        const pugi::xml_node turn = FirstBehaviour(effect, "p:animRot");
        const std::optional<long long> by = Integer(Attribute(turn, "by"));
        return by ? static_cast<double>(*by) / 60000 : 360;
    }
    const pugi::xml_node scale = FirstBehaviour(effect, "p:animScale");
    pugi::xml_node factor = scale.child("p:by");
    if (!factor) factor = scale.child("p:to");
    const std::optional<long long> x = Integer(Attribute(factor, "x"));
    const std::optional<long long> y = Integer(Attribute(factor, "y"));
    if (!x && !y) return 1.5;
    const double width = static_cast<double>(x.value_or(100000)) / 100000;
    const double height = static_cast<double>(y.value_or(100000)) / 100000;
    uneven = width != height;
    return std::abs(width - 1) >= std::abs(height - 1) ? width : height;
}

BuildClass ClassOf(std::string_view presetClass) {
    if (presetClass == "entr") return BuildClass::Entrance;
    if (presetClass == "exit") return BuildClass::Exit;
    if (presetClass == "emph") return BuildClass::Emphasis;
    if (presetClass == "path") return BuildClass::Path;
    return BuildClass::Other;
}

void ReadTarget(const pugi::xml_node& target, const Shapes& shapes, DeckBuild& build,
                BuildNotes& notes) {
    if (!target) {
        notes.TargetMissing = true;
        return;
    }
    build.Target.Shape = Attribute(target, "spid");
    const auto shape = shapes.find(build.Target.Shape);
    if (shape == shapes.end()) {
        notes.TargetMissing = true;
        return;
    }
    notes.Footer = shape->second.Footer;
    const pugi::xml_node text = target.child("p:txEl");
    if (const pugi::xml_node range = text.child("p:pRg")) {
        const std::optional<long long> first = Integer(Attribute(range, "st"));
        const std::optional<long long> last = Integer(Attribute(range, "end"));
        const int paragraphs = shape->second.Paragraphs;
        if (!first || !last || *first < 0 || *last < *first || *first >= paragraphs) {
            notes.TargetMissing = true;
            return;
        }
        build.Target.FirstParagraph = static_cast<int>(*first);
        build.Target.LastParagraph = static_cast<int>(std::min<long long>(*last, paragraphs - 1));
    } else if (text || target.child("p:bg") || target.child("p:subSp") ||
               target.child("p:graphicEl") || target.child("p:oleChartEl")) {
        notes.PartOfShape = true;
    }
}

DeckBuild ReadEffect(const pugi::xml_node& effect, BuildTrigger placeTrigger,
                     const Shapes& shapes) {
    DeckBuild build;
    const std::string_view type = Attribute(effect, "nodeType");
    build.Trigger = type == "clickEffect"   ? BuildTrigger::OnClick
                    : type == "withEffect"  ? BuildTrigger::WithPrevious
                    : type == "afterEffect" ? BuildTrigger::AfterPrevious
                                            : placeTrigger;
    build.DelayMs = HeldMs(BeginMs(effect));
    BuildNotes notes;
    build.DurationMs = HeldMs(SpanMs(effect, notes.RepeatsEndlessly));

    const std::string_view presetClass = Attribute(effect, "presetClass");
    build.Class = ClassOf(presetClass);
    const long long preset = Integer(Attribute(effect, "presetID")).value_or(0);
    build.Kind = PowerPointKind(build.Class, preset);
    if (build.Kind.empty()) {
        build.Kind = std::string(presetClass.empty() ? "custom" : presetClass) + "-" +
                     std::to_string(preset);
        notes.MotionPath = build.Class == BuildClass::Path;
        // A video's play command, an object's verb.
        notes.Command = presetClass == "mediacall" || presetClass == "verb";
        notes.OwnKind = !notes.MotionPath && !notes.Command;
    }
    const long long subtype = Integer(Attribute(effect, "presetSubtype")).value_or(0);
    build.Direction = PowerPointDirection(build.Kind, subtype, notes.Variant);
    if (build.Kind == "float") {
        build.Direction = FloatSideOf(effect);
        if (build.Direction.empty()) build.Direction = preset == 47 ? "top" : "bottom";
    }
    if (build.Kind == "grow" || build.Kind == "spin") {
        bool uneven = false;
        build.Amount = AmountOf(effect, build.Kind, uneven);
        if (!std::isfinite(build.Amount)) build.Amount = build.Kind == "spin" ? 360 : 1.5;
        notes.Variant = notes.Variant || uneven;
    }
    const std::string_view iterate = Attribute(effect.child("p:iterate"), "type");
    notes.ByWordOrLetter = iterate == "wd" || iterate == "lt";

    const Behaviours behaviours = ReadBehaviours(effect);
    notes.Sound = behaviours.Sound;
    ReadTarget(behaviours.Target, shapes, build, notes);
    build.Simplified = SimplifiedReason(notes);
    return build;
}

// -- Sequences ----------------------------------------------------------------

// Calls found(effect, trigger its place gives it) for each effect below a
// sequence's time node, in order: PowerPoint nests them in click groups and
// after-previous links, but any container is looked into.
template <typename Found>
void CollectEffects(const pugi::xml_node& timeNode, int level, SequenceWalk& walk, Found& found) {
    ForEachChild(timeNode.child("p:childTnLst"), [&](const pugi::xml_node& child) {
        if (!IsContainer(child)) return;
        const pugi::xml_node node = child.child("p:cTn");
        if (level == 0) {
            ++walk.Group;
            walk.GroupWithSlide = walk.Group == 1 && StartsWithSlide(node);
        }
        if (level <= 1) ++walk.Link;
        if (IsEffect(node)) {
            found(node, walk.PlaceTrigger());
        } else {
            CollectEffects(node, level + 1, walk, found);
        }
    });
}

}  // namespace

void ReadOoxmlBuilds(const pugi::xml_node& timing, const pugi::xml_node& shapeTree,
                     DeckSlide& slide) {
    if (!timing) return;
    const Shapes shapes = SlideShapes(shapeTree);
    SlideBuilds builds;
    bool mainRead = false;
    // The sequences sit below the timing's root; each is looked for where
    // it is rather than where PowerPoint puts it.
    auto findSequences = [&](const pugi::xml_node& list, auto& self) -> void {
        ForEachChild(list, [&](const pugi::xml_node& child) {
            if (!IsContainer(child) || builds.Full()) return;
            const pugi::xml_node node = child.child("p:cTn");
            const std::string_view type = Attribute(node, "nodeType");
            if (IsEffect(node)) return;
            if (type == "mainSeq" || type == "interactiveSeq") {
                const bool main = type == "mainSeq";
                // A second main sequence is none PowerPoint plays.
                if (main && mainRead) return;
                mainRead = mainRead || main;
                SequenceWalk walk;
                auto found = [&](const pugi::xml_node& effect, BuildTrigger trigger) {
                    if (builds.Full()) return;
                    if (main) {
                        builds.Add(ReadEffect(effect, trigger, shapes));
                    } else {
                        builds.LeaveOut(kBuildInteractive);
                    }
                };
                CollectEffects(node, 0, walk, found);
                return;
            }
            self(node.child("p:childTnLst"), self);
        });
    };
    findSequences(timing.child("p:tnLst"), findSequences);
    builds.MoveInto(slide);
}
