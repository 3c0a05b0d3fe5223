/*
 * Reads an OOXML presentation package into a Deck. OoxmlPresentationPart finds the main part, and
 * ReadOoxmlDeck runs one OoxmlReader over it: content types and the presentation's relationships,
 * then slide size, show settings and theme fonts, then each slide of p:sldIdLst in order
 * (transition, media, texts, builds, fonts, external links), then the shown range and a walk of
 * the parts shown slides draw from. Each fault is recorded on the package through Fail, and the
 * steps check package_.Sound() before going on, so one refused part ends the reading with no deck.
 */
#include "exporter/deck/ooxml_deck.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "exporter/deck/ooxml_alternate.h"
#include "exporter/deck/ooxml_builds.h"
#include "exporter/deck/ooxml_part_names.h"
#include "exporter/deck/xml_part.h"

namespace {

// The transitional slide size, 10 x 7.5 inches, where a deck names none.
constexpr double kDefaultSlideWidthEmu = 9144000;
// Both defaults are replaced together, and only when p:sldSz gives a positive cx and cy, so a
// frame is never divided by a mixed or zero size.
constexpr double kDefaultSlideHeightEmu = 6858000;

// One entry of a .rels part. Internal targets go through ResolveTarget with the owning part, so
// they can be handed to the package as member names; external ones stay as written.
struct Relationship {
    std::string Type;    // the last segment of the type's URI: "slide", "image", ...
    std::string Target;  // a member name, or for an external one the target as written
    bool External = false;
};

// By Id.
using Relationships = std::map<std::string, Relationship, std::less<>>;

// Keeps what follows the last slash, so a Type ending in "/relationships/slide" gives "slide"; a
// value with no slash is kept whole.
std::string_view TypeName(std::string_view type) {
    const std::size_t slash = type.find_last_of('/');
    return slash == std::string_view::npos ? type : type.substr(slash + 1);
}

// xsd:boolean, as the schema writes it; anything else is the default.
bool IsTrue(std::string_view value) {
    return value == "1" || value == "true";
}
// Kept apart from !IsTrue because an absent or unknown value must count as neither: a slide is
// hidden, or timings ignored, only when the file writes 0 or false.
bool IsFalse(std::string_view value) {
    return value == "0" || value == "false";
}

// Decimal only: from_chars takes no leading '+' or blank, so " 5", "5ms", an empty text or a value
// beyond long long all give no number.
std::optional<long long> Number(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Maps a position on a group's children onto the slide: x' = scale x + shift.
struct Placement {
    // Starts as the identity; each nested p:grpSp composes its own frame onto the one it inherits,
    // in the axis step of ReadShapes.
    double ScaleX = 1, ShiftX = 0, ScaleY = 1, ShiftY = 0;
};

// One slide's transition element: type and direction names, and the
// attribute that gives each its direction.
struct TransitionKind {
    const char* Element;
    const char* Type;
    const char* DirectionAttribute;  // nullptr: the type has none
    const char* DefaultDirection;    // as the file would write it
};

// PowerPoint's transitions (ECMA-376 p:transition's children, and those of
// PowerPoint 2010 in p14:) onto the player's names. Those the player does
// not know keep their own name and are played as a fade. Split and wheel
// are composed below (orient + dir, spokes); fade and cut take "black"
// from thruBlk.
constexpr TransitionKind kTransitionKinds[] = {
    {"p:fade", "fade", nullptr, nullptr},
    {"p:cut", "cut", nullptr, nullptr},
    {"p:push", "push", "dir", "l"},
    {"p:wipe", "wipe", "dir", "l"},
    {"p:cover", "cover", "dir", "l"},
    {"p:pull", "uncover", "dir", "l"},
    {"p:split", "split", nullptr, nullptr},
    {"p:zoom", "zoom", "dir", "out"},
    {"p:blinds", "blinds", "dir", "horz"},
    {"p:strips", "strips", "dir", "lu"},
    {"p:checker", "checker", "dir", "horz"},
    {"p:comb", "comb", "dir", "horz"},
    {"p:circle", "circle", nullptr, nullptr},
    {"p:diamond", "diamond", nullptr, nullptr},
    {"p:plus", "plus", nullptr, nullptr},
    {"p:wedge", "wedge", nullptr, nullptr},
    {"p:wheel", "wheel", nullptr, nullptr},
    {"p:dissolve", "dissolve", nullptr, nullptr},
    {"p:randomBar", "random-bars", "dir", "horz"},
    {"p:newsflash", "newsflash", nullptr, nullptr},
    {"p:random", "random", nullptr, nullptr},
    {"p14:vortex", "vortex", "dir", "l"},
    {"p14:switch", "switch", "dir", "r"},
    {"p14:flip", "flip", "dir", "r"},
    {"p14:ripple", "ripple", "dir", "center"},
    {"p14:honeycomb", "honeycomb", nullptr, nullptr},
    {"p14:prism", "prism", "dir", "l"},
    {"p14:doors", "doors", "dir", "horz"},
    {"p14:window", "window", "dir", "horz"},
    {"p14:ferris", "ferris", "dir", "l"},
    {"p14:gallery", "gallery", "dir", "l"},
    {"p14:conveyor", "conveyor", "dir", "l"},
    {"p14:pan", "pan", "dir", "d"},
    {"p14:glitter", "glitter", "dir", "l"},
    {"p14:warp", "warp", "dir", "in"},
    {"p14:flythrough", "flythrough", "dir", "in"},
    {"p14:flash", "flash", nullptr, nullptr},
    {"p14:shred", "shred", "dir", "in"},
    {"p14:reveal", "reveal", "dir", "l"},
    {"p14:wheelReverse", "wheelReverse", nullptr, nullptr},
};

// The file's direction values onto the player's: a side or corner is the
// way the slides move ("l": to the left, the new one comes from the right).
std::string DirectionName(std::string_view value) {
    // Values outside the table pass through unchanged: "lu" gives "left-up", while ripple's
    // "center" stays "center".
    static const std::map<std::string_view, const char*, std::less<>> kNames = {
        {"l", "left"},       {"r", "right"},         {"u", "up"},
        {"d", "down"},       {"lu", "left-up"},      {"ru", "right-up"},
        {"ld", "left-down"}, {"rd", "right-down"},   {"in", "in"},
        {"out", "out"},      {"horz", "horizontal"}, {"vert", "vertical"},
    };
    const auto found = kNames.find(value);
    return found != kNames.end() ? found->second : std::string(value);
}

// The speeds PowerPoint names, in milliseconds; a transition without one is
// fast.
int SpeedMs(std::string_view speed) {
    // Used only when p14:dur gives no usable number; an absent spd is an empty view and so counts
    // as fast, 500 ms.
    if (speed == "slow") return 1000;
    if (speed == "med") return 750;
    return 500;
}

// Holds one package's reading, driven by Read, whose order matters: content types before
// ContentType is asked, the slide size before media frames are scaled, theme fonts before
// NoteFontsAndLanguage resolves "+mj-" names, and all slides before ReadShowSlides counts them.
// Its sets and language gather across slides.
class OoxmlReader {
  public:
    OoxmlReader(DeckPackage& package, std::string presentationPart)
        : package_(package), presentationPart_(std::move(presentationPart)) {}

    std::optional<Deck> Read();

  private:
    XmlPart Part(const std::string& name, bool required);
    Relationships ReadRelationships(const std::string& part);
    bool Missing(const Relationship& relationship) const;
    void CheckPresentationTargets(const Relationships& relationships, Deck& deck);
    void CheckSlideTargets(const pugi::xml_node& root, const Relationships& relationships,
                           const DeckSlide& slide, Deck& deck);
    void NoteUsedParts(const std::vector<std::string>& shownSlides,
                       const Relationships& presentationRelationships);
    void ReadContentTypes();
    void ReadShowProperties(const Relationships& presentationRelationships, Deck& deck);
    void ReadShowSlides(const pugi::xml_node& presentation, const Relationships& relationships,
                        const std::map<std::string, int, std::less<>>& numbers, Deck& deck);
    void ReadThemeFonts(const Relationships& presentationRelationships);
    void ReadSlide(const std::string& part, DeckSlide& slide, Deck& deck);
    void ReadTransition(const pugi::xml_node& transition, const Relationships& relationships,
                        DeckSlide& slide);
    void ReadShapes(const pugi::xml_node& tree, const Placement& placement,
                    const Relationships& relationships, DeckSlide& slide);
    void ReadMedia(const pugi::xml_node& picture, const Placement& placement,
                   const Relationships& relationships, DeckSlide& slide);
    void ReadTexts(const pugi::xml_node& shapeTree, DeckSlide& slide);
    void NoteFontsAndLanguage(const pugi::xml_node& shapeTree, bool visible);
    void AddLinks(const Relationships& relationships, int slideNumber, Deck& deck);
    std::string ContentType(const std::string& member) const;
    std::string DocumentLanguage();

    // Not owned; every fault found is recorded on it, and its Sound() is what the steps check
    // before going on.
    DeckPackage& package_;
    std::string presentationPart_;
    // In EMU; the divisors that turn media frames into fractions of the slide.
    double slideWidth_ = kDefaultSlideWidthEmu, slideHeight_ = kDefaultSlideHeightEmu;
    std::map<std::string, std::string, std::less<>> themeFonts_;  // "+mj-lt" -> "Calibri Light"
    std::set<std::string> fonts_;
    // The first lang of a visible slide's run properties; DocumentLanguage fills it only when no
    // slide gave one.
    std::string language_;
    // Set by a non-empty a:t of a visible slide; only then are the theme's Latin major and minor
    // fonts added to the list.
    bool anyText_ = false;
    std::map<std::string, std::string, std::less<>> defaultTypes_;   // by lower-case extension
    std::map<std::string, std::string, std::less<>> overrideTypes_;  // by member name
    // Every .rels name ReadRelationships was asked for, present or not, so the closing sweep in
    // Read does not read it again for links.
    std::set<std::string> relationshipsRead_;
    pugi::xml_node showRange_;  // p:sldRg, p:custShow or none, of p:showPr
    // Held as a member because showRange_ is a pugixml handle into this document and stays usable
    // only while the document does.
    XmlPart showProperties_;
    std::set<std::string> usedParts_;  // the members a shown slide draws from, as stored
};

// A relationship whose target the package must hold: one inside it that is
// fetched to draw, not a hyperlink a person may follow.
bool Fetched(const Relationship& relationship) {
    // Internal hyperlinks are left out as well, and empty targets too, so Missing never asks the
    // package for a nameless member.
    return !relationship.External && relationship.Type != "hyperlink" &&
           !relationship.Target.empty();
}

// The relationships the slide's XML names (r:embed, r:link, r:id, ...), and
// of those the ones inside an embedded object, which hold its stored
// picture: LibreOffice draws the object itself where it can.
void CollectNamedRelationships(const pugi::xml_node& root, std::set<std::string>& named,
                               std::set<std::string>& previews) {
    // Any attribute with the r: prefix counts, on any element. For an oleObj with r:id="rId3"
    // holding a picture with r:embed="rId4", both ids are named and only rId4 is a preview.
    ForEachElementBelow(root, [&](const pugi::xml_node& element) {
        for (pugi::xml_attribute attribute : element.attributes()) {
            if (std::string_view(attribute.name()).rfind("r:", 0) != 0) continue;
            named.insert(attribute.value());
            for (pugi::xml_node up = element; up && up != root; up = up.parent()) {
                if (IsNamed(up, "p:oleObj")) {
                    // The object's own relationship is no preview.
                    if (up != element) previews.insert(attribute.value());
                    break;
                }
            }
        }
        return true;
    });
}

// With required the package's Read is used, else ReadIfPresent; no bytes give an empty XmlPart,
// and bytes that are not XML fail the package as BadPart and give a falsy part.
XmlPart OoxmlReader::Part(const std::string& name, bool required) {
    const std::optional<std::string> bytes =
        required ? package_.Read(name) : package_.ReadIfPresent(name);
    if (!bytes) return {};
    XmlPart part = ParseXmlPart(*bytes);
    if (!part) package_.Fail(PackageFault::BadPart, name);
    return part;
}

// The name is recorded before reading, even when absent, so Read's closing sweep skips it. Of two
// entries with one Id the first is kept, as emplace does not replace.
Relationships OoxmlReader::ReadRelationships(const std::string& part) {
    Relationships relationships;
    const std::string name = RelationshipsPart(part);
    relationshipsRead_.insert(name);
    const XmlPart xml = Part(name, false);
    if (!xml) return relationships;
    for (pugi::xml_node entry : xml.Root().children("Relationship")) {
        Relationship relationship;
        relationship.Type = std::string(TypeName(Attribute(entry, "Type")));
        relationship.External = Attribute(entry, "TargetMode") == "External";
        const std::string_view target = Attribute(entry, "Target");
        relationship.Target =
            relationship.External ? std::string(target) : ResolveTarget(part, target);
        relationships.emplace(std::string(Attribute(entry, "Id")), std::move(relationship));
    }
    return relationships;
}

// Default extensions are lowered to ASCII lower case and Override names lose their leading slash,
// matching how ContentType looks members up; a later entry with the same key replaces an earlier
// one.
void OoxmlReader::ReadContentTypes() {
    const XmlPart types = Part("[Content_Types].xml", false);
    if (!types) return;
    for (pugi::xml_node entry : types.Root().children()) {
        std::string key;
        if (IsNamed(entry, "Default")) {
            for (char c : Attribute(entry, "Extension"))
                key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            defaultTypes_[key] = Attribute(entry, "ContentType");
        } else if (IsNamed(entry, "Override")) {
            std::string_view partName = Attribute(entry, "PartName");
            if (!partName.empty() && partName.front() == '/') partName.remove_prefix(1);
            overrideTypes_[std::string(partName)] = Attribute(entry, "ContentType");
        }
    }
}

// An Override for the exact member wins; otherwise the Default of its extension, so
// "ppt/media/Clip.MP4" without an override takes the "mp4" Default. A name with no dot has no
// type.
std::string OoxmlReader::ContentType(const std::string& member) const {
    if (const auto found = overrideTypes_.find(member); found != overrideTypes_.end())
        return found->second;
    const std::size_t dot = member.find_last_of('.');
    if (dot == std::string::npos) return {};
    std::string extension;
    for (char c : member.substr(dot + 1))
        extension += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const auto found = defaultTypes_.find(extension);
    return found != defaultTypes_.end() ? found->second : std::string();
}

// The language the document's core properties declare.
std::string OoxmlReader::DocumentLanguage() {
    std::string part = "docProps/core.xml";
    for (const auto& [id, relationship] : ReadRelationships("")) {
        if (relationship.Type == "core-properties" && !relationship.External)
            part = relationship.Target;
    }
    // The document's properties draw nothing: damaged, they are passed over.
    const std::optional<std::string> bytes = package_.ReadIfSound(part);
    const XmlPart properties = bytes ? ParseXmlPart(*bytes) : XmlPart();
    return properties ? std::string(properties.Root().child_value("dc:language")) : std::string();
}

// The part is the last internal presProps target of the presentation, else ppt/presProps.xml;
// absent, it leaves the show flags and showRange_ as they were. A kiosk element makes the show
// endless even without loop, and timings are ignored only on an explicit false.
void OoxmlReader::ReadShowProperties(const Relationships& presentationRelationships, Deck& deck) {
    std::string part = "ppt/presProps.xml";
    for (const auto& [id, relationship] : presentationRelationships) {
        if (relationship.Type == "presProps" && !relationship.External) part = relationship.Target;
    }
    showProperties_ = Part(part, false);
    if (!showProperties_) return;
    const pugi::xml_node show = showProperties_.Root().child("p:showPr");
    deck.Endless = IsTrue(Attribute(show, "loop")) || show.child("p:kiosk");
    deck.ManualAdvance = IsFalse(Attribute(show, "useTimings"));
    // Both are looked for in turn, so where a file holds both, p:custShow is the one kept.
    for (const char* range : {"p:sldRg", "p:custShow"})
        if (const pugi::xml_node found = show.child(range)) showRange_ = found;
}

// The part of the deck the show plays, where p:showPr names one: a range of
// slide numbers (hidden slides counted, as PowerPoint numbers them), or a
// custom show of the presentation's list, by its slides' relationships.
void OoxmlReader::ReadShowSlides(const pugi::xml_node& presentation,
                                 const Relationships& relationships,
                                 const std::map<std::string, int, std::less<>>& numbers,
                                 Deck& deck) {
    // Runs after every slide is read, as count is the number of slides in the deck. Without a
    // range nothing is added.
    const int count = static_cast<int>(deck.Slides.size());
    if (IsNamed(showRange_, "p:sldRg")) {
        // Bounds clamp to the deck: st="2" end="9" over five slides gives 2 to 5, a missing st
        // gives 1, and st past the last slide gives no numbers.
        const long long first =
            std::max<long long>(1, Number(Attribute(showRange_, "st")).value_or(1));
        const long long last =
            std::min<long long>(count, Number(Attribute(showRange_, "end")).value_or(count));
        for (long long number = first; number <= last; ++number)
            deck.ShowSlides.push_back(static_cast<int>(number));
    } else if (IsNamed(showRange_, "p:custShow")) {
        const std::string_view id = Attribute(showRange_, "id");
        // Only the first custom show with the id is used. Each entry goes from r:id to the
        // presentation's relationship, then from its target to the slide's number; entries that
        // reach no read slide are skipped, and repeats are kept.
        for (pugi::xml_node custom : presentation.child("p:custShowLst").children("p:custShow")) {
            if (Attribute(custom, "id") != id) continue;
            for (pugi::xml_node entry : custom.child("p:sldLst").children("p:sld")) {
                const auto found = relationships.find(Attribute(entry, "r:id"));
                if (found == relationships.end()) continue;
                if (const auto number = numbers.find(found->second.Target); number != numbers.end())
                    deck.ShowSlides.push_back(number->second);
            }
            break;
        }
    }
}

// Takes the last internal theme target. Keys join a prefix and a script, so majorFont's latin
// typeface lands under "+mj-lt" and minorFont's east-Asian one under "+mn-ea"; empty typefaces add
// nothing.
void OoxmlReader::ReadThemeFonts(const Relationships& presentationRelationships) {
    std::string part;
    for (const auto& [id, relationship] : presentationRelationships) {
        if (relationship.Type == "theme" && !relationship.External) part = relationship.Target;
    }
    if (part.empty()) return;
    const XmlPart theme = Part(part, true);
    if (!theme) return;
    const pugi::xml_node scheme = theme.Root().child("a:themeElements").child("a:fontScheme");
    for (const auto& [font, prefix] :
         {std::pair("a:majorFont", "+mj-"), std::pair("a:minorFont", "+mn-")}) {
        for (const auto& [script, suffix] :
             {std::pair("a:latin", "lt"), std::pair("a:ea", "ea"), std::pair("a:cs", "cs")}) {
            const std::string_view typeface =
                Attribute(scheme.child(font).child(script), "typeface");
            if (!typeface.empty()) themeFonts_[std::string(prefix) + suffix] = typeface;
        }
    }
}

// Turns each external relationship but a hyperlink into a DeckLink of that slide, with slide 0 for
// the presentation and for the parts swept at the end of Read. A type outside these three groups
// keeps the Kind DeckLink starts with.
void OoxmlReader::AddLinks(const Relationships& relationships, int slideNumber, Deck& deck) {
    for (const auto& [id, relationship] : relationships) {
        if (!relationship.External || relationship.Type == "hyperlink") continue;
        DeckLink link;
        link.SlideNumber = slideNumber;
        link.Target = relationship.Target;
        const std::string& type = relationship.Type;
        if (type == "image") {
            link.Kind = LinkKind::Picture;
        } else if (type == "video" || type == "audio" || type == "media") {
            link.Kind = LinkKind::Media;
        } else if (type == "oleObject" || type == "package") {
            link.Kind = LinkKind::Object;
        }
        deck.Links.push_back(std::move(link));
    }
}

bool OoxmlReader::Missing(const Relationship& relationship) const {
    return Fetched(relationship) && !package_.Has(relationship.Target);
}

// The presentation names its masters, theme and show settings, which every
// shown slide depends on; a relationship of it to anything else that is not
// there (PowerPoint leaves "slides/NULL" behind) spoils nothing.
void OoxmlReader::CheckPresentationTargets(const Relationships& relationships, Deck& deck) {
    // The first missing target of a needed type refuses the deck and ends the check at once; any
    // other missing one is noted as an unused part with slide 0.
    static const std::set<std::string_view, std::less<>> kNeeded = {"slideMaster", "theme",
                                                                    "presProps", "tableStyles"};
    for (const auto& [id, relationship] : relationships) {
        if (!Missing(relationship)) continue;
        if (kNeeded.count(relationship.Type) != 0)
            return package_.Fail(PackageFault::MissingMember, relationship.Target);
        deck.Skipped.push_back({SkipKind::UnusedPart, relationship.Target, 0});
    }
}

// What a shown slide draws must be there: its layout, and every target its
// XML names, but an embedded object's stored picture, which LibreOffice
// draws anew (a warning names the slide). A target it does not name, and
// anything of a hidden slide, spoils nothing.
void OoxmlReader::CheckSlideTargets(const pugi::xml_node& root, const Relationships& relationships,
                                    const DeckSlide& slide, Deck& deck) {
    // A layout counts as drawn though the slide's XML never names it. In order: a hidden slide's
    // or unnamed target is an unused part, a named object preview is a missing preview of this
    // slide, and anything else refuses the deck at once.
    std::set<std::string> named, previews;
    CollectNamedRelationships(root, named, previews);
    for (const auto& [id, relationship] : relationships) {
        if (!Missing(relationship)) continue;
        const bool drawn = named.count(id) != 0 || relationship.Type == "slideLayout";
        if (slide.Hidden || !drawn) {
            deck.Skipped.push_back({SkipKind::UnusedPart, relationship.Target, 0});
        } else if (previews.count(id) != 0) {
            deck.Skipped.push_back({SkipKind::MissingPreview, relationship.Target, slide.Number});
        } else {
            return package_.Fail(PackageFault::MissingMember, relationship.Target);
        }
    }
}

// The members the shown slides draw from: each slide and what its
// relationships lead to, layouts, masters, themes, pictures, charts and
// their own parts, and the presentation's masters and settings. Notes,
// comments and the slides a hyperlink jumps to are not drawn.
void OoxmlReader::NoteUsedParts(const std::vector<std::string>& shownSlides,
                                const Relationships& presentationRelationships) {
    // Relationship types that never lead to something a shown slide draws; slide is among them, so
    // one slide's link to another does not pull that slide in.
    static const std::set<std::string_view, std::less<>> kNotDrawn = {
        "notesSlide", "notesMaster", "comments", "commentAuthors", "slide", "handoutMaster"};
    // A stack walked from its back; the order is of no account, as only the set of reached members
    // is kept.
    std::vector<std::string> queue = shownSlides;
    for (const char* fixed : {"[Content_Types].xml", "_rels/.rels"}) queue.emplace_back(fixed);
    queue.push_back(presentationPart_);
    for (const auto& [id, relationship] : presentationRelationships)
        if (Fetched(relationship) && kNotDrawn.count(relationship.Type) == 0 &&
            relationship.Type != "slide")
            queue.push_back(relationship.Target);
    while (!queue.empty()) {
        // Find gives the name as stored, or empty when the package has no such member; the insert
        // check keeps a cycle of relationships from looping.
        const std::string stored = package_.Find(queue.back());
        queue.pop_back();
        if (stored.empty() || !usedParts_.insert(stored).second) continue;
        const std::string relationshipsPart = package_.Find(RelationshipsPart(stored));
        if (relationshipsPart.empty()) continue;
        usedParts_.insert(relationshipsPart);
        // The relationships of a used part are required: a damaged one ends the walk with the
        // package failed.
        const XmlPart xml = Part(relationshipsPart, true);
        if (!package_.Sound()) return;
        for (pugi::xml_node entry : xml.Root().children("Relationship")) {
            if (Attribute(entry, "TargetMode") == "External") continue;
            const std::string type(TypeName(Attribute(entry, "Type")));
            if (type == "hyperlink" || kNotDrawn.count(type) != 0) continue;
            queue.push_back(ResolveTarget(stored, Attribute(entry, "Target")));
        }
    }
}

// Can run several times for one slide (the direct p:transition, the chosen branch, an unread
// choice's own); each call overwrites only the fields it sets, so the last to set one wins.
void OoxmlReader::ReadTransition(const pugi::xml_node& transition,
                                 const Relationships& relationships, DeckSlide& slide) {
    if (!transition) return;
    // A negative or non-numeric advTm leaves AdvanceMs as it was; a larger one is held to
    // kLongestSlideMs.
    if (const auto advance = Number(Attribute(transition, "advTm")); advance && *advance >= 0)
        slide.AdvanceMs = static_cast<int>(std::min<long long>(*advance, kLongestSlideMs));

    DeckTransition& result = slide.Transition;
    bool effectFound = false;
    for (pugi::xml_node effect : transition.children()) {
        if (effect.type() != pugi::node_element) continue;
        if (IsNamed(effect, "p:sndAc")) {
            // The sound's target is kept whether it is inside the package or external.
            const pugi::xml_node sound = effect.child("p:stSnd").child("p:snd");
            const auto found = relationships.find(Attribute(sound, "r:embed"));
            if (found != relationships.end()) result.Sound = found->second.Target;
            continue;
        }
        // One effect per transition; what follows it is an extension list.
        if (effectFound || IsNamed(effect, "p:extLst")) continue;
        effectFound = true;
        const std::string_view name = effect.name();
        const TransitionKind* kind = nullptr;
        for (const TransitionKind& candidate : kTransitionKinds) {
            if (name == candidate.Element) kind = &candidate;
        }
        if (kind != nullptr) {
            result.Type = kind->Type;
            if (kind->DirectionAttribute != nullptr) {
                std::string_view direction = Attribute(effect, kind->DirectionAttribute);
                // An absent direction takes the entry's default as the file would write it, then
                // maps it: p:zoom with no dir gives "out", p:randomBar gives "horizontal".
                result.Direction =
                    DirectionName(direction.empty() ? kind->DefaultDirection : direction);
            }
        } else if (IsNamed(effect, "p15:prstTrans")) {
            const std::string_view preset = Attribute(effect, "prst");
            result.Type = preset.empty() ? "fallOver" : std::string(preset);
        } else {
            // A kind of a later PowerPoint reached through a choice this
            // reader took: kept by its name, played as a fade.
            const std::size_t colon = name.find(':');
            // Keeps the local name: "x:kind" gives "kind", and a name without prefix stays whole.
            result.Type =
                std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
        }
        if (result.Type == "fade" || result.Type == "cut") {
            if (IsTrue(Attribute(effect, "thruBlk"))) result.Direction = "black";
        } else if (result.Type == "split") {
            const std::string_view orient = Attribute(effect, "orient");
            const std::string_view direction = Attribute(effect, "dir");
            // Orientation and direction join with a hyphen: orient="vert" dir="in" gives
            // "vertical-in", and both absent give "horizontal-out".
            result.Direction = DirectionName(orient.empty() ? "horz" : orient) + "-" +
                               DirectionName(direction.empty() ? "out" : direction);
        } else if (result.Type == "wheel" || result.Type == "wheelReverse") {
            const std::string_view spokes = Attribute(effect, "spokes");
            // Spokes are kept as written, "4" when absent.
            result.Direction = spokes.empty() ? "4" : std::string(spokes);
        }
    }
    if (result.Type == "cut") return;
    const auto duration = Number(Attribute(transition, "p14:dur"));
    // p14:dur in milliseconds wins where it is a number of zero or more, held to kLongestSlideMs;
    // otherwise spd names the speed, so "med" gives 750.
    result.DurationMs = duration && *duration >= 0
                            ? static_cast<int>(std::min<long long>(*duration, kLongestSlideMs))
                            : SpeedMs(Attribute(transition, "spd"));
}

void OoxmlReader::ReadMedia(const pugi::xml_node& picture, const Placement& placement,
                            const Relationships& relationships, DeckSlide& slide) {
    // Of the four file elements, the last present in this order sets the id and kind; none present
    // and no p14:media means an ordinary picture, which adds no media.
    const pugi::xml_node properties = picture.child("p:nvPicPr").child("p:nvPr");
    std::string id;
    std::optional<MediaKind> kind;
    for (const auto& [element, attribute, mediaKind] :
         {std::tuple("a:videoFile", "r:link", MediaKind::Video),
          std::tuple("a:quickTimeFile", "r:link", MediaKind::Video),
          std::tuple("a:audioFile", "r:link", MediaKind::Audio),
          std::tuple("a:wavAudioFile", "r:embed", MediaKind::Audio)}) {
        if (const pugi::xml_node file = properties.child(element)) {
            id = Attribute(file, attribute);
            kind = mediaKind;
        }
    }
    // PowerPoint 2010 names the embedded copy in an extension; where it
    // does, that is the one it plays.
    for (pugi::xml_node extension : properties.child("p:extLst").children("p:ext")) {
        const pugi::xml_node media = extension.child("p14:media");
        if (!media) continue;
        const std::string_view embedded = Attribute(media, "r:embed");
        // The embed id is preferred to the link; an extension on a picture with no file element
        // makes it a video until its MIME type says otherwise.
        id = embedded.empty() ? Attribute(media, "r:link") : embedded;
        if (!kind) kind = MediaKind::Video;
    }
    if (!kind) return;
    const auto found = relationships.find(id);
    if (found == relationships.end()) return;
    DeckMedia media;
    media.Target = found->second.Target;
    media.Linked = found->second.External;
    // Only a member inside the package has a content type; a linked file keeps an empty one, so
    // its kind stays as the element gave it.
    if (!media.Linked) media.MimeType = ContentType(media.Target);
    media.Kind = *kind;
    // A MIME type starting "audio/" or "video/" overrides the element's kind, so an a:videoFile
    // pointing at an "audio/mpeg" member is audio.
    if (media.MimeType.rfind("audio/", 0) == 0) media.Kind = MediaKind::Audio;
    if (media.MimeType.rfind("video/", 0) == 0) media.Kind = MediaKind::Video;

    const pugi::xml_node frame = picture.child("p:spPr").child("a:xfrm");
    const pugi::xml_node offset = frame.child("a:off");
    const pugi::xml_node extent = frame.child("a:ext");
    if (offset && extent) {
        const double x = offset.attribute("x").as_double();
        const double y = offset.attribute("y").as_double();
        const double width = extent.attribute("cx").as_double();
        const double height = extent.attribute("cy").as_double();
        // Offsets go through the group placement, extents are only scaled, and both are divided by
        // the slide size: with no group, x=914400 on a 9144000-wide slide gives Left 0.1. Without
        // both a:off and a:ext the frame keeps DeckMedia's defaults.
        media.Left = (placement.ScaleX * x + placement.ShiftX) / slideWidth_;
        media.Top = (placement.ScaleY * y + placement.ShiftY) / slideHeight_;
        media.Width = placement.ScaleX * width / slideWidth_;
        media.Height = placement.ScaleY * height / slideHeight_;
        media.KeepFrameFinite();
    }
    slide.Media.push_back(std::move(media));
}

void OoxmlReader::ReadShapes(const pugi::xml_node& tree, const Placement& placement,
                             const Relationships& relationships, DeckSlide& slide) {
    // Only pictures, which may be media, and groups, which may hold them, matter here; other
    // shapes are passed over.
    ForEachChild(tree, [&](const pugi::xml_node& shape) {
        if (IsNamed(shape, "p:pic")) {
            ReadMedia(shape, placement, relationships, slide);
        } else if (IsNamed(shape, "p:grpSp")) {
            // A group's children are placed in its own coordinates, which
            // its frame maps onto its parent's.
            const pugi::xml_node frame = shape.child("p:grpSpPr").child("a:xfrm");
            Placement inner = placement;
            if (frame.child("a:chExt")) {
                auto axis = [&](const char* offset, const char* extent, const char* childOffset,
                                const char* childExtent, double& scale, double& shift) {
                    const double size = frame.child("a:ext").attribute(extent).as_double();
                    const double childSize =
                        frame.child("a:chExt").attribute(childExtent).as_double();
                    // A zero or missing child extent leaves the scale at 1 rather than dividing by
                    // zero.
                    const double local = childSize > 0 ? size / childSize : 1;
                    const double localShift =
                        frame.child("a:off").attribute(offset).as_double() -
                        frame.child("a:chOff").attribute(childOffset).as_double() * local;
                    // Shift is computed before scale changes because it needs the outer scale.
                    // Example: off x=1000, ext cx=2000, chOff x=0, chExt cx=4000 give local 0.5
                    // and localShift 1000, so a child at x=4000 sits at 3000 in the parent.
                    shift = scale * localShift + shift;
                    scale = scale * local;
                };
                axis("x", "cx", "x", "cx", inner.ScaleX, inner.ShiftX);
                axis("y", "cy", "y", "cy", inner.ScaleY, inner.ShiftY);
            }
            ReadShapes(shape, inner, relationships, slide);
        }
    });
}

// The lines of every paragraph below the node, in document order.
void CollectParagraphs(const pugi::xml_node& node, std::vector<std::string>& lines) {
    // Any element that is not a paragraph is descended into, so a table's cell paragraphs in a
    // graphic frame come out in document order. Each a:p gives one line, an empty one too.
    ForEachChild(node, [&](const pugi::xml_node& child) {
        if (!IsNamed(child, "a:p")) {
            CollectParagraphs(child, lines);
            return;
        }
        std::string line;
        ForEachElementBelow(child, [&](const pugi::xml_node& element) {
            if (IsNamed(element, "a:t")) {
                line += element.text().get();
                // False keeps the walk out of the a:t; its text was taken whole.
                return false;
            }
            if (IsNamed(element, "a:br")) line += '\n';
            if (IsNamed(element, "mc:AlternateContent")) {
                // Only the chosen branch's text is taken, and false keeps the walk out of the
                // other branches; a line break inside the branch does not become a newline.
                const pugi::xml_node branch = ChosenBranch(element);
                ForEachElementBelow(branch, [&](const pugi::xml_node& text) {
                    if (IsNamed(text, "a:t")) line += text.text().get();
                    return true;
                });
                return false;
            }
            return true;
        });
        lines.push_back(std::move(line));
    });
}

bool IsTitle(const pugi::xml_node& shape) {
    const std::string_view type =
        Attribute(shape.child("p:nvSpPr").child("p:nvPr").child("p:ph"), "type");
    return type == "title" || type == "ctrTitle";
}

// The lines of the shapes below the tree in their order, groups' shapes
// where the group stands; the first title placeholder's text as `title`.
void CollectShapeTexts(const pugi::xml_node& tree, std::vector<std::string>& lines,
                       std::string& title) {
    ForEachChild(tree, [&](const pugi::xml_node& shape) {
        if (IsNamed(shape, "p:grpSp")) return CollectShapeTexts(shape, lines, title);
        std::vector<std::string> own;
        if (IsNamed(shape, "p:sp")) {
            CollectParagraphs(shape.child("p:txBody"), own);
        } else if (IsNamed(shape, "p:graphicFrame")) {
            CollectParagraphs(shape.child("a:graphic").child("a:graphicData"), own);
        }
        // While title is still empty each title placeholder sets it, so one that yields no text
        // leaves room for a later one. Its line breaks become spaces.
        if (title.empty() && IsNamed(shape, "p:sp") && IsTitle(shape)) {
            std::string joined;
            for (const std::string& line : own) deck_text::AddLine(joined, line);
            std::replace(joined.begin(), joined.end(), '\n', ' ');
            title = joined;
        }
        lines.insert(lines.end(), own.begin(), own.end());
    });
}

void OoxmlReader::ReadTexts(const pugi::xml_node& shapeTree, DeckSlide& slide) {
    std::vector<std::string> lines;
    std::string title;
    CollectShapeTexts(shapeTree, lines, title);
    for (const std::string& line : lines) deck_text::AddLine(slide.Text, line);
    // Without title placeholder text, the whole slide text is shortened into the title.
    slide.Title = deck_text::ShortTitle(title.empty() ? slide.Text : title);
}

// Fonts are gathered from every slide, hidden ones too; language and anyText_ only from visible
// ones.
void OoxmlReader::NoteFontsAndLanguage(const pugi::xml_node& shapeTree, bool visible) {
    ForEachElementBelow(shapeTree, [&](const pugi::xml_node& element) {
        const std::string_view name = element.name();
        if (name == "a:latin" || name == "a:ea" || name == "a:cs" || name == "a:sym") {
            std::string_view typeface = Attribute(element, "typeface");
            // A theme reference such as "+mn-lt" becomes the theme's typeface; one the theme does
            // not name still starts with '+' and is dropped.
            if (const auto theme = themeFonts_.find(typeface); theme != themeFonts_.end())
                typeface = theme->second;
            if (!typeface.empty() && typeface.front() != '+') fonts_.emplace(typeface);
        } else if (visible && language_.empty() && (name == "a:rPr" || name == "a:endParaRPr")) {
            // A run property without lang sets an empty value, so the next one is still tried.
            language_ = Attribute(element, "lang");
        }
        if (visible && name == "a:t" && !element.text().empty()) anyText_ = true;
        return true;
    });
}

void OoxmlReader::ReadSlide(const std::string& part, DeckSlide& slide, Deck& deck) {
    // Relationships are read before the part so CheckSlideTargets can refuse the deck for a
    // missing drawn target before any content is read.
    const Relationships relationships = ReadRelationships(part);
    const XmlPart xml = Part(part, true);
    if (!xml) return;
    const pugi::xml_node root = xml.Root();
    if (!IsNamed(root, "p:sld")) return package_.Fail(PackageFault::BadPart, part);
    // A slide is hidden only on an explicit show of 0 or false.
    slide.Hidden = IsFalse(Attribute(root, "show"));
    CheckSlideTargets(root, relationships, slide, deck);
    if (!package_.Sound()) return;
    pugi::xml_node timing;
    // Direct children and the chosen branch of each mc:AlternateContent are looked at in order;
    // the last p:timing found is the one the builds read.
    for (pugi::xml_node child : root.children()) {
        if (IsNamed(child, "p:transition")) ReadTransition(child, relationships, slide);
        if (IsNamed(child, "p:timing")) timing = child;
        if (!IsNamed(child, "mc:AlternateContent")) continue;
        const pugi::xml_node chosen = ChosenBranch(child);
        ReadTransition(chosen.child("p:transition"), relationships, slide);
        if (chosen.child("p:timing")) timing = chosen.child("p:timing");
        if (!IsNamed(chosen, "mc:Fallback")) continue;
        // A choice this reader does not know holds the author's transition,
        // of a kind the player does not draw (PowerPoint's morph): it keeps
        // its own name and duration, and plays as a fade of it.
        for (pugi::xml_node choice : child.children("mc:Choice")) {
            // Reading the first such choice after the fallback lets its values overwrite those the
            // fallback set, type and duration included.
            if (const pugi::xml_node own = choice.child("p:transition")) {
                ReadTransition(own, relationships, slide);
                break;
            }
        }
    }
    const pugi::xml_node shapeTree = root.child("p:cSld").child("p:spTree");
    ReadShapes(shapeTree, Placement{}, relationships, slide);
    ReadTexts(shapeTree, slide);
    ReadOoxmlBuilds(timing, shapeTree, slide);
    NoteFontsAndLanguage(shapeTree, !slide.Hidden);
    AddLinks(relationships, slide.Number, deck);
}

std::optional<Deck> OoxmlReader::Read() {
    // Content types first: ReadMedia asks ContentType for every slide's embedded media.
    ReadContentTypes();
    const Relationships relationships = ReadRelationships(presentationPart_);
    const XmlPart presentation = Part(presentationPart_, true);
    if (!presentation) return std::nullopt;
    const pugi::xml_node root = presentation.Root();
    if (!IsNamed(root, "p:presentation")) {
        package_.Fail(PackageFault::BadPart, presentationPart_);
        return std::nullopt;
    }
    const pugi::xml_node size = root.child("p:sldSz");
    if (size.attribute("cx").as_double() > 0 && size.attribute("cy").as_double() > 0) {
        slideWidth_ = size.attribute("cx").as_double();
        slideHeight_ = size.attribute("cy").as_double();
    }
    Deck deck;
    CheckPresentationTargets(relationships, deck);
    if (!package_.Sound()) return std::nullopt;
    ReadShowProperties(relationships, deck);
    ReadThemeFonts(relationships);
    std::map<std::string, int, std::less<>> slideNumbers;  // by part
    std::vector<std::string> shownSlides;
    for (pugi::xml_node entry : root.child("p:sldIdLst").children("p:sldId")) {
        const auto found = relationships.find(Attribute(entry, "r:id"));
        // An entry whose r:id is unknown or external refuses the whole deck as a bad presentation
        // part.
        if (found == relationships.end() || found->second.External) {
            package_.Fail(PackageFault::BadPart, presentationPart_);
            return std::nullopt;
        }
        DeckSlide slide;
        // Numbers count hidden slides too, as p:sldRg does.
        slide.Number = static_cast<int>(deck.Slides.size()) + 1;
        ReadSlide(found->second.Target, slide, deck);
        if (!package_.Sound()) return std::nullopt;
        // Kept by part so a custom show, which names slides by relationship, can be turned into
        // numbers.
        slideNumbers.emplace(found->second.Target, slide.Number);
        // Hidden slides do not seed the walk of used parts, so damage only they draw from does not
        // refuse the deck.
        if (!slide.Hidden) shownSlides.push_back(found->second.Target);
        deck.Slides.push_back(std::move(slide));
    }
    ReadShowSlides(root, relationships, slideNumbers, deck);
    AddLinks(relationships, 0, deck);

    // A damaged part that no shown slide draws from is passed over; the
    // others are the show, and a damaged one of them refuses the deck.
    // Relationship parts that are no XML are passed over the same way.
    NoteUsedParts(shownSlides, relationships);
    if (!package_.Sound()) return std::nullopt;
    const auto needed = [&](std::string_view member) {
        return usedParts_.count(std::string(member)) != 0;
    };
    if (!package_.VerifyRest(needed)) return std::nullopt;
    // Links on masters, layouts, notes and anything else LibreOffice loads.
    for (const std::string& member : package_.Members()) {
        // Picks .rels members ReadRelationships never read; a name shorter than the suffix is
        // passed over.
        if (member.size() < 5 || member.compare(member.size() - 5, 5, ".rels") != 0 ||
            relationshipsRead_.count(member) != 0)
            continue;
        // What a shown slide draws from was read already; the rest may be
        // anything, and is passed over where it cannot be read.
        const std::optional<std::string> bytes = package_.ReadIfSound(member);
        const XmlPart other = bytes ? ParseXmlPart(*bytes) : XmlPart();
        // Bytes that are not XML are noted as an unused part.
        if (bytes && !other) deck.Skipped.push_back({SkipKind::UnusedPart, member, 0});
        for (pugi::xml_node entry : other.Root().children("Relationship")) {
            const std::string type(TypeName(Attribute(entry, "Type")));
            if (Attribute(entry, "TargetMode") != "External" || type == "hyperlink") continue;
            Relationships one;
            // Wrapped as a one-entry map to reuse AddLinks; the entry is external by construction,
            // so AddLinks does not skip it.
            one.emplace("", Relationship{type, std::string(Attribute(entry, "Target")), true});
            AddLinks(one, 0, deck);
        }
    }
    // The core properties are asked only when no visible slide gave a language.
    if (language_.empty()) language_ = DocumentLanguage();
    // The package's own relationships, read again for the core properties,
    // may be what is damaged.
    if (!package_.Sound()) return std::nullopt;
    for (const std::string& member : package_.Skipped())
        deck.Skipped.push_back({SkipKind::UnusedPart, member, 0});
    deck.Language = language_;
    if (anyText_) {
        // Only the Latin major and minor theme fonts are added, and only when some visible slide
        // has text.
        for (const char* theme : {"+mj-lt", "+mn-lt"}) {
            if (const auto found = themeFonts_.find(theme); found != themeFonts_.end())
                fonts_.insert(found->second);
        }
    }
    deck.Fonts.assign(fonts_.begin(), fonts_.end());
    return deck;
}

}  // namespace

// Returns the stored name of the main part, or empty when the package is no OOXML presentation. It
// needs [Content_Types].xml, takes the last internal officeDocument target of _rels/.rels, else
// ppt/presentation.xml, and accepts it only when present with a p:presentation root.
std::string OoxmlPresentationPart(DeckPackage& package) {
    if (!package.Has("[Content_Types].xml")) return {};
    std::string part;
    if (const std::optional<std::string> bytes = package.ReadIfPresent("_rels/.rels")) {
        const XmlPart relationships = ParseXmlPart(*bytes);
        for (pugi::xml_node entry : relationships.Root().children("Relationship")) {
            if (TypeName(Attribute(entry, "Type")) == "officeDocument" &&
                Attribute(entry, "TargetMode") != "External")
                part = ResolveTarget("", Attribute(entry, "Target"));
        }
    }
    if (part.empty()) part = "ppt/presentation.xml";
    const std::string stored = package.Find(part);
    if (stored.empty()) return {};
    // A word-processing or spreadsheet package is no presentation; its main
    // part says so by its root element.
    const std::optional<std::string> bytes = package.ReadIfPresent(stored);
    if (!bytes) return {};
    const XmlPart main = ParseXmlPart(*bytes);
    return main && IsNamed(main.Root(), "p:presentation") ? stored : std::string();
}

std::optional<Deck> ReadOoxmlDeck(DeckPackage& package, const std::string& presentationPart) {
    // A fresh reader per call, so state gathered from one package never carries over to another.
    return OoxmlReader(package, presentationPart).Read();
}
