// The derived copy of an OOXML deck: the slides with layers changed into
// their bases in place, and each layer page a new slide part appended to
// the presentation's slide list.

#include <zip.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "exporter/deck/deck_package.h"
#include "exporter/deck/ooxml_part_names.h"
#include "exporter/deck/xml_part.h"
#include "exporter/render/derived_format.h"
#include "exporter/render/namespaced_xml.h"

namespace {

namespace fs = std::filesystem;
using N = Namespace;

// The slide size in EMU when the presentation's p:sldSz lacks a positive cx and cy. At 914400 EMU
// to the inch this is a 10 by 7.5 inch page, and Fractions divides every box by these two values.
constexpr double kDefaultSlideWidthEmu = 9144000;
constexpr double kDefaultSlideHeightEmu = 6858000;
// The highest slide id PowerPoint writes.
constexpr long long kMostSlideId = 2147483647;
// The first id tried when the deck has no slide ids at all. Write also starts here again when
// counting upward from the highest id would pass kMostSlideId.
constexpr long long kFirstSlideId = 256;

// One parsed XML member of the package. Encoding is kept so that Serialize writes the part back in
// the form it was read. Names is built over Document only after a successful parse. Bytes is the
// member's size as stored. Changed tells Write to serialize the part back into the copy.
struct Part {
    pugi::xml_document Document;
    pugi::xml_encoding Encoding = pugi::encoding_auto;
    std::unique_ptr<NamespacedXml> Names;
    std::uint64_t Bytes = 0;
    bool Changed = false;

    pugi::xml_node Root() const { return Document.document_element(); }
};

// Everything before the last slash: "ppt/slides/slide3.xml" gives "ppt/slides". A name without any
// slash gives an empty folder.
std::string FolderOf(std::string_view part) {
    const std::size_t slash = part.find_last_of('/');
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash));
}

// One entry of a relationships part. RawTarget stays exactly as written, so Write can build a
// sibling target in the same relative form for a new slide.
struct Relationship {
    std::string Type, Target;  // Target resolved to a part name unless External
    std::string RawTarget;
    bool External = false;
};

// Only these children of a shape tree or group count as shapes. Other children, such as the
// group's own nvGrpSpPr and grpSpPr, are skipped by ShapesIn and given separate handling by
// CopyKept.
bool IsShapeElement(const NamespacedXml& names, const pugi::xml_node& node) {
    for (const char* local : {"sp", "pic", "grpSp", "graphicFrame", "cxnSp", "contentPart"})
        if (names.Is(node, N::Presentation, local)) return true;
    // A shape a newer program writes with its older form beside it.
    return names.Is(node, N::Compatibility, "AlternateContent");
}

// The element holding a shape's non-visual properties: p:nvSpPr, p:nvPicPr, ...
pugi::xml_node NonVisual(const NamespacedXml& names, const pugi::xml_node& shape) {
    // Takes the first presentation-namespace child whose local name begins with "nv". The result
    // is an empty node when the shape has no such child.
    for (pugi::xml_node child : shape.children()) {
        if (names.IsIn(child, N::Presentation) && names.LocalName(child).substr(0, 2) == "nv")
            return child;
    }
    return {};
}

// An mc:AlternateContent carries its shape inside its choices. The id comes from the first p:cNvPr
// below it, and the callback stops asking for more once an id is found. Every other shape reads
// the id from its own non-visual element. A missing attribute yields an empty id.
std::string ShapeId(const NamespacedXml& names, const pugi::xml_node& shape) {
    if (names.Is(shape, N::Compatibility, "AlternateContent")) {
        std::string id;
        ForEachElementBelow(shape, [&](const pugi::xml_node& element) {
            if (id.empty() && names.Is(element, N::Presentation, "cNvPr"))
                id = std::string(element.attribute("id").value());
            return id.empty();
        });
        return id;
    }
    return names.Child(NonVisual(names, shape), N::Presentation, "cNvPr").attribute("id").value();
}

// The shape's p:ph, found through the non-visual element and its p:nvPr. It is empty for a shape
// that is no placeholder, which is how IsFooter and TextStyles tell placeholders apart.
pugi::xml_node Placeholder(const NamespacedXml& names, const pugi::xml_node& shape) {
    return names.Child(names.Child(NonVisual(names, shape), N::Presentation, "nvPr"),
                       N::Presentation, "ph");
}

// A p:ph without a type attribute is a body placeholder. For example, <p:ph idx="1"/> gives
// "body", so it matches a body placeholder on the layout and takes the master's bodyStyle.
std::string_view PlaceholderType(const pugi::xml_node& ph) {
    const std::string_view type = ph.attribute("type").value();
    return type.empty() ? "body" : type;
}

// Slide-number, date, footer and header placeholders. The result goes into PlanShape::Footer.
bool IsFooter(const NamespacedXml& names, const pugi::xml_node& shape) {
    const pugi::xml_node ph = Placeholder(names, shape);
    if (!ph) return false;
    const std::string_view type = PlaceholderType(ph);
    return type == "sldNum" || type == "dt" || type == "ftr" || type == "hdr";
}

// The shape's p:txBody. It is empty for a picture, group or frame, and then Paragraphs finds no
// children.
pugi::xml_node TextBody(const NamespacedXml& names, const pugi::xml_node& shape) {
    return names.Child(shape, N::Presentation, "txBody");
}

// The a:p children in document order. The position of each one here is the index that the plan's
// hidden flags and ParagraphColours refer to, so this order must match everywhere it is used.
std::vector<pugi::xml_node> Paragraphs(const NamespacedXml& names, const pugi::xml_node& shape) {
    std::vector<pugi::xml_node> paragraphs;
    for (pugi::xml_node child : TextBody(names, shape).children())
        if (names.Is(child, N::Drawing, "p")) paragraphs.push_back(child);
    return paragraphs;
}

// The shape's a:xfrm (p:xfrm for a graphic frame).
pugi::xml_node Transform(const NamespacedXml& names, const pugi::xml_node& shape) {
    for (const char* properties : {"spPr", "grpSpPr"}) {
        const pugi::xml_node found = names.Child(shape, N::Presentation, properties);
        if (found) return names.Child(found, N::Drawing, "xfrm");
    }
    return names.Child(shape, N::Presentation, "xfrm");
}

// A rectangle in EMU. Before ShapesIn maps it, the values are in the coordinates of the shape's
// own container.
struct Box {
    double X = 0, Y = 0, Width = 0, Height = 0;  // EMU
};

// Reads x and y from the offset element and cx and cy from the extent element, passed as off/ext
// or as a group's chOff/chExt. Missing attributes read as 0. Returns nothing when either element
// is absent, or when any value is not finite or exceeds 1e12 in magnitude, so the scaling and
// fractions built on it stay finite.
std::optional<Box> BoxOf(const NamespacedXml& names, const pugi::xml_node& transform,
                         const char* offset = "off", const char* extent = "ext") {
    const pugi::xml_node off = names.Child(transform, N::Drawing, offset);
    const pugi::xml_node ext = names.Child(transform, N::Drawing, extent);
    if (!off || !ext) return std::nullopt;
    Box box{off.attribute("x").as_double(), off.attribute("y").as_double(),
            ext.attribute("cx").as_double(), ext.attribute("cy").as_double()};
    for (double value : {box.X, box.Y, box.Width, box.Height})
        if (!std::isfinite(value) || std::abs(value) > 1e12) return std::nullopt;
    return box;
}

// -- text --------------------------------------------------------------------

// An element of a part, with the names it is read by.
struct Styled {
    // A style element can come from the slide, the layout, the master or the presentation part.
    // Each part has its own NamespacedXml, so the node travels with the names that can read it.
    pugi::xml_node Node;
    const NamespacedXml* Names = nullptr;
};

// The four bullet kinds that may appear in a:pPr or a list style level. BulletKind, HideParagraph
// and KeepNumbers treat them as alternatives to each other.
bool IsBulletKind(const NamespacedXml& names, const pugi::xml_node& node) {
    for (const char* local : {"buNone", "buAutoNum", "buChar", "buBlip"})
        if (names.Is(node, N::Drawing, local)) return true;
    return false;
}

// a:br counts as a run, so a line break also gets the new fill and, in the autofit step, the
// scaled size.
bool IsRun(const NamespacedXml& names, const pugi::xml_node& node) {
    return names.Is(node, N::Drawing, "r") || names.Is(node, N::Drawing, "fld") ||
           names.Is(node, N::Drawing, "br");
}

bool IsFill(const NamespacedXml& names, const pugi::xml_node& node) {
    for (const char* local : {"noFill", "solidFill", "gradFill", "blipFill", "pattFill", "grpFill"})
        if (names.Is(node, N::Drawing, local)) return true;
    return false;
}

// The lvl attribute defaults to 0 and is clamped to 0..8, so it always indexes one of ShapeChains'
// nine slots and names one of lvl1pPr..lvl9pPr. A stray lvl="12" reads as 8.
int LevelOf(const NamespacedXml& names, const pugi::xml_node& paragraph) {
    const int level = names.Child(paragraph, N::Drawing, "pPr").attribute("lvl").as_int(0);
    return std::clamp(level, 0, 8);
}

// The paragraph's a:pPr, made where it has none.
pugi::xml_node ParagraphProperties(NamespacedXml& names, pugi::xml_node paragraph) {
    // a:pPr comes first in an a:p, so a new one is inserted before the first child.
    pugi::xml_node properties = names.Child(paragraph, N::Drawing, "pPr");
    if (!properties)
        properties = names.InsertBefore(paragraph, paragraph.first_child(), N::Drawing, "pPr");
    return properties;
}

// The first child that is none of `before`: where an element of the
// schema's order goes after them.
pugi::xml_node FirstNotAmong(const NamespacedXml& names, const pugi::xml_node& parent,
                             std::initializer_list<const char*> before) {
    // Non-element children such as comments or whitespace are passed over, so the insertion point
    // is always an element, or empty when every element is in the list.
    for (pugi::xml_node child : parent.children()) {
        if (child.type() != pugi::node_element) continue;
        bool among = false;
        for (const char* local : before) among = among || names.Is(child, N::Drawing, local);
        if (!among) return child;
    }
    return {};
}

pugi::xml_node FirstAmong(const NamespacedXml& names, const pugi::xml_node& parent,
                          std::initializer_list<const char*> wanted) {
    // The first child that is any of the wanted elements, or an empty node when none is present.
    for (pugi::xml_node child : parent.children()) {
        for (const char* local : wanted)
            if (names.Is(child, N::Drawing, local)) return child;
    }
    return {};
}

// A run's text drawn in one fill without outline, shadow or highlight:
// `colour` in 6 hex digits, alpha 0 when `hidden`.
void SetRunFill(NamespacedXml& names, pugi::xml_node run, const std::string& colour, bool hidden) {
    // An rPr is made first in the run when it has none, because rPr leads an a:r or a:fld.
    pugi::xml_node properties = names.Child(run, N::Drawing, "rPr");
    if (!properties) properties = names.InsertBefore(run, run.first_child(), N::Drawing, "rPr");
    // The next sibling is taken before removal, because a removed node no longer leads to its
    // siblings. The same pattern recurs wherever children are removed in a loop below.
    for (pugi::xml_node child = properties.first_child(); child;) {
        const pugi::xml_node next = child.next_sibling();
        if (IsFill(names, child) || names.Is(child, N::Drawing, "ln") ||
            names.Is(child, N::Drawing, "effectLst") || names.Is(child, N::Drawing, "effectDag") ||
            names.Is(child, N::Drawing, "highlight"))
            properties.remove_child(child);
        child = next;
    }
    // Schema order: a:ln, the fill, then the rest.
    pugi::xml_node line =
        names.InsertBefore(properties, properties.first_child(), N::Drawing, "ln");
    // The outline is kept explicitly empty rather than removed, so no inherited outline shows
    // around the text. A hidden run thus ends with a:ln/a:noFill and a:solidFill holding srgbClr
    // "000000" with alpha 0.
    names.Append(line, N::Drawing, "noFill");
    pugi::xml_node fill =
        names.InsertBefore(properties, line.next_sibling(), N::Drawing, "solidFill");
    pugi::xml_node rgb = names.Append(fill, N::Drawing, "srgbClr");
    rgb.append_attribute("val").set_value(colour.c_str());
    if (hidden) names.Append(rgb, N::Drawing, "alpha").append_attribute("val").set_value("0");
}

// What a shape's paragraphs inherit, level by level: its own list style,
// a placeholder's on the layout and the master, the master's text styles,
// the presentation's defaults.
class TextStyles {
  public:
    // The pointers may be null when a slide has no layout or master. They point into
    // OoxmlDerived::parts_ and are neither owned nor freed here.
    TextStyles(const Part* layout, const Part* master, const Part* presentation)
        : layout_(layout), master_(master), presentation_(presentation) {}

    // Collects the level's lvlNpPr from each place in order of precedence: the shape's own
    // lstStyle, the matching layout placeholder's, the matching master placeholder's, the master's
    // title, body or other style, and the presentation's default text style. A list without that
    // level is left out. For example, level 0 of a subtitle placeholder looks up "lvl1pPr" and
    // ends in the master's bodyStyle.
    std::vector<Styled> Chain(const NamespacedXml& names, const pugi::xml_node& shape,
                              int level) const {
        const std::string wanted = "lvl" + std::to_string(level + 1) + "pPr";
        std::vector<Styled> lists;
        lists.push_back({names.Child(TextBody(names, shape), N::Drawing, "lstStyle"), &names});
        const pugi::xml_node ph = Placeholder(names, shape);
        std::string_view style = "otherStyle";
        if (ph) {
            for (const Part* part : {layout_, master_}) {
                // The layout comes before the master, so the nearer part's style is found first by
                // callers that stop at their first hit.
                const pugi::xml_node found = FindPlaceholder(part, ph);
                if (found)
                    lists.push_back(
                        {part->Names->Child(TextBody(*part->Names, found), N::Drawing, "lstStyle"),
                         part->Names.get()});
            }
            const std::string_view type = PlaceholderType(ph);
            // Only these placeholder types choose titleStyle or bodyStyle. Other placeholders,
            // such as the date or slide number, and every non-placeholder shape keep otherStyle.
            if (type == "title" || type == "ctrTitle") style = "titleStyle";
            if (type == "body" || type == "obj" || type == "subTitle") style = "bodyStyle";
        }
        if (master_ != nullptr) {
            const NamespacedXml& masterNames = *master_->Names;
            lists.push_back(
                {masterNames.Child(masterNames.Child(master_->Root(), N::Presentation, "txStyles"),
                                   N::Presentation, style),
                 &masterNames});
        }
        if (presentation_ != nullptr)
            lists.push_back({presentation_->Names->Child(presentation_->Root(), N::Presentation,
                                                         "defaultTextStyle"),
                             presentation_->Names.get()});
        std::vector<Styled> chain;
        for (const Styled& list : lists) {
            if (!list.Node) continue;
            const pugi::xml_node found = list.Names->Child(list.Node, N::Drawing, wanted);
            if (found) chain.push_back({found, list.Names});
        }
        return chain;
    }

    // The part's placeholder that the slide's stands for: the same index,
    // else the same type; looked up once for each.
    pugi::xml_node FindPlaceholder(const Part* part, const pugi::xml_node& ph) const {
        // The key holds the part together with the slide placeholder's index and resolved type. A
        // miss is cached as an empty node too, so a placeholder without a match is also searched
        // for only once.
        if (part == nullptr) return {};
        const std::string index(ph.attribute("idx").value());
        const std::string type(PlaceholderType(ph));
        const auto key = std::make_tuple(part, index, type);
        const auto cached = placeholders_.find(key);
        if (cached != placeholders_.end()) return cached->second;
        const NamespacedXml& names = *part->Names;
        pugi::xml_node found;
        // Only p:sp elements are tested. The callback returns false after each p:sp and after a
        // match, and true for anything else. Either a non-empty idx equal to the slide's or an
        // equal resolved type counts as a match. For example, idx="1" with no type matches the
        // layout's idx="1", or else the first body placeholder met.
        ForEachElementBelow(part->Root(), [&](const pugi::xml_node& element) {
            if (found) return false;
            if (!names.Is(element, N::Presentation, "sp")) return true;
            const pugi::xml_node other = Placeholder(names, element);
            if (other && ((!index.empty() && other.attribute("idx").value() == index) ||
                          PlaceholderType(other) == type))
                found = element;
            return false;
        });
        placeholders_.emplace(key, found);
        return found;
    }

    const Part* Layout() const { return layout_; }
    const Part* Master() const { return master_; }

  private:
    const Part* layout_;
    const Part* master_;
    const Part* presentation_;
    // Mutable because Chain and FindPlaceholder are const, yet both fill this cache.
    mutable std::map<std::tuple<const Part*, std::string, std::string>, pugi::xml_node>
        placeholders_;
};

// The chains of one shape's levels, each worked out once: its paragraphs
// share them, and a long text would otherwise look its placeholder up on
// the layout and master for every paragraph.
class ShapeChains {
  public:
    // Holds references only, so the TextStyles, the names and the document behind shape must
    // outlive it. Each one here is a local used while the shape is being edited.
    ShapeChains(const TextStyles& styles, const NamespacedXml& names, const pugi::xml_node& shape)
        : styles_(styles), names_(names), shape_(shape) {}
    const std::vector<Styled>& At(int level) {
        // The level must lie in 0..8. Callers pass LevelOf's result, which keeps it there.
        std::optional<std::vector<Styled>>& chain = levels_[static_cast<std::size_t>(level)];
        if (!chain) chain = styles_.Chain(names_, shape_, level);
        return *chain;
    }

  private:
    const TextStyles& styles_;
    const NamespacedXml& names_;
    pugi::xml_node shape_;
    std::array<std::optional<std::vector<Styled>>, 9> levels_;
};

// Looks first in the paragraph's own pPr, then along the chain in order, and returns the first
// bullet-kind element with the names of its part. The result is empty when the paragraph has no
// bullet kind anywhere, meaning none is set explicitly.
Styled BulletKind(const NamespacedXml& names, const pugi::xml_node& paragraph,
                  const std::vector<Styled>& chain) {
    std::vector<Styled> places = {{names.Child(paragraph, N::Drawing, "pPr"), &names}};
    places.insert(places.end(), chain.begin(), chain.end());
    for (const Styled& place : places) {
        if (!place.Node) continue;
        for (pugi::xml_node child : place.Node.children())
            if (IsBulletKind(*place.Names, child)) return {child, place.Names};
    }
    return {};
}

// Where a bullet kind goes in a:pPr: before its tab stops, default run
// properties and extensions.
pugi::xml_node BulletPlace(const NamespacedXml& names, const pugi::xml_node& properties) {
    // The kind goes before these elements, or is appended when none of them is present.
    return FirstAmong(names, properties, {"tabLst", "defRPr", "extLst"});
}

// The paragraph drawn fully transparent without changing anything that
// takes room. LibreOffice draws text with its alpha but a bullet in its
// colour whatever the alpha, so a bullet becomes a blank: the text still
// starts where it did.
void HideParagraph(NamespacedXml& names, pugi::xml_node paragraph,
                   const std::vector<Styled>& chain) {
    // With no bullet kind found, or an explicit buNone, the bullet area is left untouched. Any
    // other kind is replaced by the paragraph's own blank buChar, and the paragraph's existing
    // bullet kinds are removed first so only one remains.
    const Styled kind = BulletKind(names, paragraph, chain);
    pugi::xml_node properties = ParagraphProperties(names, paragraph);
    if (kind.Node && !kind.Names->Is(kind.Node, N::Drawing, "buNone")) {
        for (pugi::xml_node child = properties.first_child(); child;) {
            const pugi::xml_node next = child.next_sibling();
            if (IsBulletKind(names, child)) properties.remove_child(child);
            child = next;
        }
        names.InsertBefore(properties, BulletPlace(names, properties), N::Drawing, "buChar")
            .append_attribute("char")
            .set_value(" ");
    }
    // Every run is painted black at alpha 0. The colour does not matter because nothing of it
    // shows.
    for (pugi::xml_node run : paragraph.children())
        if (IsRun(names, run)) SetRunFill(names, run, "000000", true);
}

// Text and bullet in the code colour, for the code page.
void PaintParagraph(NamespacedXml& names, pugi::xml_node paragraph, const std::string& colour) {
    // Both ways of colouring a bullet are removed, so the single srgbClr added below decides the
    // bullet's colour.
    pugi::xml_node properties = ParagraphProperties(names, paragraph);
    for (pugi::xml_node child = properties.first_child(); child;) {
        const pugi::xml_node next = child.next_sibling();
        if (names.Is(child, N::Drawing, "buClr") || names.Is(child, N::Drawing, "buClrTx"))
            properties.remove_child(child);
        child = next;
    }
    // buClr follows the spacing elements in a:pPr's schema order, so it is inserted before the
    // first element that is none of them.
    pugi::xml_node bulletColour = names.InsertBefore(
        properties, FirstNotAmong(names, properties, {"lnSpc", "spcBef", "spcAft"}), N::Drawing,
        "buClr");
    names.Append(bulletColour, N::Drawing, "srgbClr")
        .append_attribute("val")
        .set_value(colour.c_str());
    // Unlike HideParagraph, the runs stay opaque here: they are drawn in the given colour with no
    // alpha element.
    for (pugi::xml_node run : paragraph.children())
        if (IsRun(names, run)) SetRunFill(names, run, colour, false);
}

// A numbered paragraph whose earlier siblings lose their numbers on a
// layer keeps its own: its startAt is the number it had.
void KeepNumbers(NamespacedXml& names, pugi::xml_node shape, const TextStyles& styles) {
    // Holds, for each level, the number that level's list reached. Entering a level drops the
    // counts of every deeper level, so a deeper list that follows an outer item starts again.
    std::map<int, int> counts;
    ShapeChains chains(styles, names, shape);
    for (pugi::xml_node paragraph : Paragraphs(names, shape)) {
        const int level = LevelOf(names, paragraph);
        counts.erase(counts.upper_bound(level), counts.end());
        const Styled kind = BulletKind(names, paragraph, chains.At(level));
        // A paragraph at this level that has no automatic number ends that level's list, and the
        // next numbered paragraph there starts from its own startAt.
        if (!kind.Node || !kind.Names->Is(kind.Node, N::Drawing, "buAutoNum")) {
            counts.erase(level);
            continue;
        }
        const auto counted = counts.find(level);
        // The first paragraph of a list gets startAt, default 1. Each later one gets the previous
        // number plus one. With startAt="5", three paragraphs are numbered 5, 6 and 7, and each
        // has that number written back as its own startAt.
        const int number =
            (counted != counts.end() ? counted->second
                                     : kind.Node.attribute("startAt").as_int(1) - 1) +
            1;
        counts[level] = number;
        pugi::xml_node properties = ParagraphProperties(names, paragraph);
        pugi::xml_node own = names.Child(properties, N::Drawing, "buAutoNum");
        // An inherited buAutoNum is made the paragraph's own by copying all its attributes, such
        // as the numbering scheme, into a new element. Other own bullet kinds are removed first,
        // so only one kind remains.
        if (!own) {
            for (pugi::xml_node child = properties.first_child(); child;) {
                const pugi::xml_node next = child.next_sibling();
                if (IsBulletKind(names, child)) properties.remove_child(child);
                child = next;
            }
            own = names.InsertBefore(properties, BulletPlace(names, properties), N::Drawing,
                                     "buAutoNum");
            for (pugi::xml_attribute attribute : kind.Node.attributes())
                own.append_attribute(attribute.name()).set_value(attribute.value());
        }
        if (!own.attribute("startAt")) own.append_attribute("startAt");
        own.attribute("startAt").set_value(number);
    }
}

// LibreOffice works a shrink-to-fit text's scale out anew each time it lays
// the shape out, and copies of one shape come out differently: the deck's
// own scale is written into the sizes and spacing instead, in every copy.
void FixAutofit(NamespacedXml& names, pugi::xml_node shape, const TextStyles& styles) {
    // Only a:normAutofit is handled. A body with no bodyPr, or with another autofit setting, is
    // left as it is.
    const pugi::xml_node body = TextBody(names, shape);
    pugi::xml_node bodyProperties = names.Child(body, N::Drawing, "bodyPr");
    const pugi::xml_node fit = names.Child(bodyProperties, N::Drawing, "normAutofit");
    if (!fit) return;
    // Both values are in thousandths of a percent. fontScale="62500" gives a scale of 0.625, and
    // lnSpcReduction="20000" takes 20 points off a percentage line spacing.
    const double scale = fit.attribute("fontScale").as_double(100000) / 100000;
    const int reduction = fit.attribute("lnSpcReduction").as_int(0);
    // noAutofit takes normAutofit's place in bodyPr, so the sizes written below are the ones
    // drawn.
    names.InsertBefore(bodyProperties, fit, N::Drawing, "noAutofit");
    bodyProperties.remove_child(fit);
    ShapeChains chains(styles, names, shape);
    for (pugi::xml_node paragraph : Paragraphs(names, shape)) {
        const std::vector<Styled>& chain = chains.At(LevelOf(names, paragraph));
        // The paragraph's default size in hundredths of a point. It is the first sz met along the
        // chain, or 1800 (18 pt) when no level sets one. A run without its own sz scales from this
        // value.
        double size = 1800;
        for (const Styled& level : chain) {
            const pugi::xml_node defaults = level.Names->Child(level.Node, N::Drawing, "defRPr");
            if (defaults.attribute("sz")) {
                size = defaults.attribute("sz").as_double(1800);
                break;
            }
        }
        std::vector<pugi::xml_node> runProperties;
        for (pugi::xml_node run : paragraph.children()) {
            if (IsRun(names, run)) {
                pugi::xml_node properties = names.Child(run, N::Drawing, "rPr");
                if (!properties)
                    properties = names.InsertBefore(run, run.first_child(), N::Drawing, "rPr");
                runProperties.push_back(properties);
            }
        }
        // The end-of-paragraph properties are scaled too, so an empty paragraph's height shrinks
        // with the text around it.
        if (pugi::xml_node end = names.Child(paragraph, N::Drawing, "endParaRPr"))
            runProperties.push_back(end);
        for (pugi::xml_node properties : runProperties) {
            const double own = properties.attribute("sz").as_double(size);
            if (!properties.attribute("sz")) properties.append_attribute("sz");
            // For example, 2400 at a scale of 0.625 becomes 1500. The result is clamped to
            // 100..400000 hundredths of a point.
            properties.attribute("sz").set_value(
                std::clamp(static_cast<int>(std::lround(own * scale)), 100, 400000));
        }
        if (reduction <= 0) continue;
        pugi::xml_node properties = ParagraphProperties(names, paragraph);
        // An explicit line spacing is reduced in place. When it is given in points (spcPts) there
        // is no spcPct to reduce, and it stays unchanged.
        if (names.Child(properties, N::Drawing, "lnSpc")) {
            pugi::xml_node percent =
                names.Child(names.Child(properties, N::Drawing, "lnSpc"), N::Drawing, "spcPct");
            if (percent)
                percent.attribute("val").set_value(percent.attribute("val").as_int(100000) -
                                                   reduction);
            continue;
        }
        // Without an explicit spacing, the first spcPct along the chain is used, or 100000 when
        // there is none. The result minus the reduction is written as the paragraph's own a:lnSpc.
        // A reduction of 20000 from the default gives 80000.
        int inherited = 100000;
        for (const Styled& level : chain) {
            const pugi::xml_node percent = level.Names->Child(
                level.Names->Child(level.Node, N::Drawing, "lnSpc"), N::Drawing, "spcPct");
            if (percent) {
                inherited = percent.attribute("val").as_int(100000);
                break;
            }
        }
        pugi::xml_node spacing =
            names.InsertBefore(properties, properties.first_child(), N::Drawing, "lnSpc");
        names.Append(spacing, N::Drawing, "spcPct")
            .append_attribute("val")
            .set_value(inherited - reduction);
    }
}

// The shape's own fill, outline and effects off: its text alone.
void StripShapeLook(NamespacedXml& names, pugi::xml_node shape) {
    // When spPr is missing it is made right after the non-visual element, where the schema puts
    // it.
    pugi::xml_node properties = names.Child(shape, N::Presentation, "spPr");
    if (!properties) {
        const pugi::xml_node nonVisual = NonVisual(names, shape);
        properties =
            names.InsertBefore(shape, nonVisual ? nonVisual.next_sibling() : shape.first_child(),
                               N::Presentation, "spPr");
    }
    for (pugi::xml_node child = properties.first_child(); child;) {
        const pugi::xml_node next = child.next_sibling();
        // Fills, outline, effects and 3-D settings are removed together, so nothing of the shape's
        // own look is left to draw.
        if (IsFill(names, child) || names.Is(child, N::Drawing, "ln") ||
            names.Is(child, N::Drawing, "effectLst") || names.Is(child, N::Drawing, "effectDag") ||
            names.Is(child, N::Drawing, "scene3d") || names.Is(child, N::Drawing, "sp3d"))
            properties.remove_child(child);
        child = next;
    }
    // Schema order: the transform and geometry, then fill, line and effects.
    const pugi::xml_node after = FirstNotAmong(names, properties, {"xfrm", "custGeom", "prstGeom"});
    names.InsertBefore(properties, after, N::Drawing, "noFill");
    names.Append(names.InsertBefore(properties, after, N::Drawing, "ln"), N::Drawing, "noFill");
    names.InsertBefore(properties, after, N::Drawing, "effectLst");
}

// -- the package -------------------------------------------------------------

struct SlideEntry {
    // The part's stored name in the package, as used as a key in parts_.
    std::string Part;
    // Copied into the relationship of each page made from this slide, together with RawTarget.
    std::string RelationshipType;  // of the presentation's relationship to it
    std::string RawTarget;
    // Read from the slide root's show attribute, where "0" or "false" means hidden.
    bool Hidden = false;
    // Shapes fills this list, and each PlanShape::Node is an index into it. Derive uses the same
    // indices, so Shapes must be called for a slide before Derive is called for it.
    std::vector<pugi::xml_node> Nodes;  // the planning's handles
};

struct AddedSlide {
    std::string Part;
    // The serialized layer page, held as bytes until Write adds it to the copy.
    std::string Bytes;
    std::size_t Source = 0;  // the slide it copies
};

// Open reads the package's relationships, the presentation and every listed slide. Shapes and
// Derive then work slide by slide on the parsed parts held in parts_, editing the base slides in
// place and collecting new layer pages in added_. Write registers the pages in the presentation,
// its relationships and the content types, then writes a copy of the file with every changed or
// new member replaced.
class OoxmlDerived : public DerivedFormat {
  public:
    // The package is opened right away. Open reports whether it was sound before anything else is
    // read.
    explicit OoxmlDerived(const std::string& file)
        : file_(file), package_(DeckPackage::OpenFile(file)) {}

    bool Open() {
        if (!package_.Sound()) return false;
        std::map<std::string, Relationship> root;
        if (!ReadRelationships("", root)) return false;
        // The root relationship whose type ends in "/officeDocument" names the presentation part.
        // The map is walked in id order, so when several match, the last id wins.
        for (const auto& [id, relationship] : root) {
            if (!relationship.External && relationship.Type.size() > 15 &&
                relationship.Type.compare(relationship.Type.size() - 15, 15, "/officeDocument") ==
                    0)
                presentationPart_ = relationship.Target;
        }
        Part* presentation = Load(presentationPart_);
        types_ = Load("[Content_Types].xml");
        if (presentation == nullptr || types_ == nullptr) return false;
        if (!ReadRelationships(presentationPart_, presentationRelationships_)) return false;
        const NamespacedXml& names = *presentation->Names;
        const pugi::xml_node size = names.Child(presentation->Root(), N::Presentation, "sldSz");
        // The slide size is taken only when both cx and cy are positive. Otherwise the defaults
        // remain.
        if (size.attribute("cx").as_double() > 0 && size.attribute("cy").as_double() > 0) {
            slideWidth_ = size.attribute("cx").as_double();
            slideHeight_ = size.attribute("cy").as_double();
        }
        slideList_ = names.Child(presentation->Root(), N::Presentation, "sldIdLst");
        // The sldIdLst order becomes the slide numbering used by the rest of this class. Each
        // entry must lead through an internal relationship to a part that can be loaded, or Open
        // fails as a whole.
        for (pugi::xml_node entry : slideList_.children()) {
            if (!names.Is(entry, N::Presentation, "sldId")) continue;
            // Every existing id is recorded, including one whose entry then fails, so Write never
            // gives a new slide an id already present.
            slideIds_.insert(entry.attribute("id").as_llong());
            const auto found = presentationRelationships_.find(
                std::string(names.Value(entry, N::Relationships, "id")));
            if (found == presentationRelationships_.end() || found->second.External) return false;
            SlideEntry slide;
            slide.Part = found->second.Target;
            slide.RelationshipType = found->second.Type;
            slide.RawTarget = found->second.RawTarget;
            Part* part = Load(slide.Part);
            if (part == nullptr) return false;
            const std::string_view show = part->Root().attribute("show").value();
            slide.Hidden = show == "0" || show == "false";
            slides_.push_back(std::move(slide));
        }
        return true;
    }

    // Slide numbers are 0-based indexes into slides_. Callers keep them within 0..SlideCount()-1.
    int SlideCount() const override { return static_cast<int>(slides_.size()); }
    bool Hidden(int slide) const override { return slides_[Index(slide)].Hidden; }
    std::uint64_t SlideBytes(int slide) const override {
        // The size of the slide part as read from the package, before any change.
        return parts_.at(slides_[Index(slide)].Part)->Bytes;
    }

    // Each call rebuilds the slide's node list from the shape tree. Indices from an earlier call
    // are replaced by the new ones.
    std::vector<PlanShape> Shapes(int slide) override {
        SlideEntry& entry = slides_[Index(slide)];
        Part& part = *parts_.at(entry.Part);
        const TextStyles styles = StylesOf(entry);
        entry.Nodes.clear();
        const pugi::xml_node tree = ShapeTree(part);
        return ShapesIn(*part.Names, tree, {}, styles, entry.Nodes);
    }

    // The steps run in a fixed order. The numbering and autofit changes come first, so the layer
    // pages copied next carry them as well as the base does. Paragraphs are hidden and shapes are
    // lifted only after the copies are taken, so the pages still hold the full text and every kept
    // node still exists.
    void Derive(int slide, const SlidePlan& plan) override {
        SlideEntry& entry = slides_[Index(slide)];
        Part& part = *parts_.at(entry.Part);
        NamespacedXml& names = *part.Names;
        const TextStyles styles = StylesOf(entry);
        // What every copy of an animated shape needs, the base's too.
        for (std::size_t node : plan.AnimatedNodes()) {
            KeepNumbers(names, entry.Nodes[node], styles);
            FixAutofit(names, entry.Nodes[node], styles);
        }
        for (const PlannedLayer& layer : plan.Layers) {
            // Each layer gets a page on black and one on white. Text layers get a third page whose
            // text is drawn in code colours, so they add three slide parts instead of two.
            for (const char* backdrop : {"000000", "FFFFFF", "code"}) {
                if (std::string_view(backdrop) == "code" && layer.Pages.Kind != LayerKind::Text)
                    continue;
                added_.push_back({NewSlidePart(entry.Part),
                                  LayerPage(entry, layer, backdrop, styles), Index(slide)});
            }
        }
        for (const auto& [node, hidden] : plan.HiddenParagraphs()) {
            const pugi::xml_node shape = entry.Nodes[node];
            const std::vector<pugi::xml_node> paragraphs = Paragraphs(names, shape);
            ShapeChains chains(styles, names, shape);
            // The walk stops at the shorter of the paragraph list and the plan's flags. Paragraphs
            // past the end of the flags stay visible.
            for (std::size_t p = 0; p < paragraphs.size() && p < hidden.size(); ++p)
                if (hidden[p])
                    HideParagraph(names, paragraphs[p], chains.At(LevelOf(names, paragraphs[p])));
        }
        // These shapes leave the base slide only after the layer pages above were copied from it,
        // so those pages still contain them.
        for (std::size_t node : plan.LiftedNodes())
            entry.Nodes[node].parent().remove_child(entry.Nodes[node]);
        // The base drops its timing and transition as well. The slide is marked Changed, so Write
        // serializes it back.
        WithoutShow(names, part.Root());
        part.Changed = true;
    }

    bool Write(const std::string& copyFile) override;

  private:
    static std::size_t Index(int slide) { return static_cast<std::size_t>(slide); }

    // Returns null for an empty name, for a member that is not in the package, or for XML that
    // does not parse. Failures are not cached, so a later call tries again. Parts are keyed by the
    // stored name that package_.Find gives, and emplace keeps an entry already held under that
    // name.
    Part* Load(const std::string& name) {
        if (name.empty()) return nullptr;
        const auto cached = parts_.find(name);
        if (cached != parts_.end()) return cached->second.get();
        const std::string stored = package_.Find(name);
        std::optional<std::string> bytes;
        if (!stored.empty()) bytes = package_.ReadIfPresent(stored);
        auto part = std::make_unique<Part>();
        if (!bytes || !derived_xml::Parse(*bytes, part->Document, part->Encoding)) return nullptr;
        part->Bytes = bytes->size();
        part->Names = std::make_unique<NamespacedXml>(part->Document);
        return parts_.emplace(stored, std::move(part)).first->second.get();
    }

    bool ReadRelationships(const std::string& source, std::map<std::string, Relationship>& found) {
        // Returns false only when the relationships part itself cannot be loaded. An entry whose
        // internal target is not found is still kept, and its Target is then whatever
        // package_.Find returns for it.
        Part* part = Load(RelationshipsPart(source));
        if (part == nullptr) return false;
        const NamespacedXml& names = *part->Names;
        for (pugi::xml_node entry : part->Root().children()) {
            if (!names.Is(entry, N::PackageRelationships, "Relationship")) continue;
            Relationship relationship;
            relationship.Type = entry.attribute("Type").value();
            relationship.RawTarget = entry.attribute("Target").value();
            relationship.External =
                std::string_view(entry.attribute("TargetMode").value()) == "External";
            // An external target stays as written. An internal one is resolved against the source
            // part's folder, then mapped to the package's stored name.
            relationship.Target =
                relationship.External
                    ? relationship.RawTarget
                    : package_.Find(ResolveTarget(source, relationship.RawTarget));
            // The map is keyed by Id. A later entry with an Id already seen is dropped.
            found.emplace(entry.attribute("Id").value(), std::move(relationship));
        }
        return true;
    }

    // The slide's layout and master, by the type their relationships name.
    TextStyles StylesOf(const SlideEntry& slide) {
        std::map<std::string, Relationship> relationships;
        ReadRelationships(slide.Part, relationships);
        auto target = [](const std::map<std::string, Relationship>& found, std::string_view type) {
            for (const auto& [id, relationship] : found) {
                const std::string& name = relationship.Type;
                // The type must end in the given suffix and be longer than it. The first match in
                // id order is used.
                if (!relationship.External && name.size() > type.size() &&
                    name.compare(name.size() - type.size(), type.size(), type) == 0)
                    return relationship.Target;
            }
            return std::string();
        };
        const std::string layoutName = target(relationships, "/slideLayout");
        const Part* layout = Load(layoutName);
        std::map<std::string, Relationship> layoutRelationships;
        if (layout != nullptr) ReadRelationships(layoutName, layoutRelationships);
        const Part* master = Load(target(layoutRelationships, "/slideMaster"));
        // The presentation part was loaded by Open, so at() finds it here.
        return TextStyles(layout, master, parts_.at(presentationPart_).get());
    }

    pugi::xml_node ShapeTree(const Part& part) const {
        const NamespacedXml& names = *part.Names;
        return names.Child(names.Child(part.Root(), N::Presentation, "cSld"), N::Presentation,
                           "spTree");
    }

    // A group maps its members' coordinates (chOff, chExt) onto its frame.
    struct Mapping {
        // A member's slide coordinate is Scale * value + Shift, composed through every group
        // around it. At the top level this is the identity.
        double ScaleX = 1, ScaleY = 1, ShiftX = 0, ShiftY = 0;
        bool Turned = false;  // a group around it is turned: its box is not known
    };

    std::vector<PlanShape> ShapesIn(const NamespacedXml& names, const pugi::xml_node& level,
                                    const Mapping& mapping, const TextStyles& styles,
                                    std::vector<pugi::xml_node>& nodes) {
        std::vector<PlanShape> shapes;
        // Shapes are numbered depth first in document order, each group before its members. This
        // is the same order in which ShapesIn pushes them onto nodes.
        for (pugi::xml_node child : level.children()) {
            if (!IsShapeElement(names, child)) continue;
            PlanShape shape;
            shape.Id = ShapeId(names, child);
            shape.Node = nodes.size();
            nodes.push_back(child);
            shape.Group = names.Is(child, N::Presentation, "grpSp");
            shape.Footer = IsFooter(names, child);
            shape.Paragraphs = static_cast<int>(Paragraphs(names, child).size());
            const pugi::xml_node transform = Transform(names, child);
            std::optional<Box> box = BoxOf(names, transform);
            // A placeholder without its own transform takes the frame of the matching placeholder,
            // from the layout first and then from the master. It keeps no box when neither has
            // one.
            if (!box) {
                const pugi::xml_node ph = Placeholder(names, child);
                for (const Part* part : {styles.Layout(), styles.Master()}) {
                    if (box || !ph) break;
                    const pugi::xml_node found = styles.FindPlaceholder(part, ph);
                    if (found) box = BoxOf(*part->Names, Transform(*part->Names, found));
                }
            }
            // rot is in 60000ths of a degree: rot="5400000" is 90 degrees.
            const double rotation = transform.attribute("rot").as_double(0) / 60000.0;
            if (box) {
                const Box mapped{mapping.ScaleX * box->X + mapping.ShiftX,
                                 mapping.ScaleY * box->Y + mapping.ShiftY,
                                 mapping.ScaleX * box->Width, mapping.ScaleY * box->Height};
                shape.Frame = Fractions(mapped);
                // Bounds are set only where no turned group lies above the shape. They are the
                // axis-aligned box around the frame after the shape's own rotation.
                if (!mapping.Turned) shape.Bounds = Fractions(Turned(mapped, rotation));
            }
            if (shape.Group) {
                Mapping inner = mapping;
                // fmod lets a full turn count as none: rot="21600000" gives 360 degrees, and its
                // remainder is 0.
                inner.Turned = mapping.Turned || std::fmod(rotation, 360.0) != 0;
                const std::optional<Box> children = BoxOf(names, transform, "chOff", "chExt");
                if (box && children) {
                    // For example, a group at (1000, 2000) with child offset (0, 0) and child
                    // extent 2000 by 1000, drawn 4000 by 2000, gives scale 2 and shift (1000,
                    // 2000). A member at (500, 500) then lands at (2000, 3000). A zero child
                    // extent keeps the scale at 1.
                    const double scaleX = children->Width > 0 ? box->Width / children->Width : 1;
                    const double scaleY = children->Height > 0 ? box->Height / children->Height : 1;
                    inner.ScaleX = mapping.ScaleX * scaleX;
                    inner.ScaleY = mapping.ScaleY * scaleY;
                    inner.ShiftX =
                        mapping.ScaleX * (box->X - children->X * scaleX) + mapping.ShiftX;
                    inner.ShiftY =
                        mapping.ScaleY * (box->Y - children->Y * scaleY) + mapping.ShiftY;
                } else {
                    // Without both its own box and its child box, a group's members cannot be
                    // placed, so they are treated like members of a turned group and get no
                    // Bounds.
                    inner.Turned = true;
                }
                shape.Members = ShapesIn(names, child, inner, styles, nodes);
            }
            shapes.push_back(std::move(shape));
        }
        return shapes;
    }

    // The box that encloses the rotated box, about the same centre. A 4000 by 2000 box at (0, 0)
    // turned 90 degrees becomes 2000 by 4000 at (1000, -1000).
    static Box Turned(const Box& box, double degrees) {
        const double radians = degrees * 3.14159265358979323846 / 180.0;
        const double c = std::abs(std::cos(radians)), s = std::abs(std::sin(radians));
        const double width = box.Width * c + box.Height * s;
        const double height = box.Width * s + box.Height * c;
        return {box.X + (box.Width - width) / 2, box.Y + (box.Height - height) / 2, width, height};
    }

    // Turns EMU into fractions of the slide. On the default width of 9144000, an x of 4572000
    // becomes 0.5.
    SlideBox Fractions(const Box& box) const {
        return {box.X / slideWidth_, box.Y / slideHeight_, box.Width / slideWidth_,
                box.Height / slideHeight_};
    }

    // Timing and transition are of no use to a picture, and a layer's copy
    // must not take the slide's.
    static void WithoutShow(const NamespacedXml& names, pugi::xml_node slide) {
        for (pugi::xml_node child = slide.first_child(); child;) {
            const pugi::xml_node next = child.next_sibling();
            if (names.Is(child, N::Presentation, "timing") ||
                names.Is(child, N::Presentation, "transition") ||
                names.Is(child, N::Compatibility, "AlternateContent"))
                slide.remove_child(child);
            child = next;
        }
    }

    // The counter only grows and names that already exist in the package are skipped, so each
    // page's name is new. A page made from "ppt/slides/slide3.xml" is first named
    // "ppt/slides/slidepub-layer1.xml".
    std::string NewSlidePart(const std::string& source) {
        const std::string folder = FolderOf(source);
        std::string name;
        do {
            name = (folder.empty() ? "" : folder + "/") + "slidepub-layer" +
                   std::to_string(++partCounter_) + ".xml";
        } while (package_.Has(name));
        return name;
    }

    // A copy of the slide with the layer's shapes alone (inside their
    // groups) on a plain page, without the master's and the layout's
    // shapes, its paragraphs as the layer and the backdrop want them.
    std::string LayerPage(const SlideEntry& entry, const PlannedLayer& layer,
                          std::string_view backdrop, const TextStyles& styles) {
        const Part& slide = *parts_.at(entry.Part);
        const NamespacedXml& names = *slide.Names;
        pugi::xml_document page;
        // Only the XML declaration is carried over from before the root. Other nodes there, such
        // as processing instructions, are left out.
        for (pugi::xml_node node = slide.Document.first_child(); node && node != slide.Root();
             node = node.next_sibling())
            if (node.type() == pugi::node_declaration) page.append_copy(node);
        // The root keeps its attributes, and with them its namespace declarations.
        // showMasterSp="0" keeps the layout's and master's shapes off the page.
        pugi::xml_node root = ShallowCopy(page, slide.Root());
        root.remove_attribute("show");
        if (!root.attribute("showMasterSp")) root.append_attribute("showMasterSp");
        root.attribute("showMasterSp").set_value("0");

        // kept holds the layer's shapes. around holds every ancestor of them, so the groups
        // enclosing a kept shape are rebuilt around it and keep its coordinates.
        std::set<pugi::xml_node_struct*> kept, around;
        for (std::size_t node : layer.Nodes) {
            kept.insert(entry.Nodes[node].internal_object());
            for (pugi::xml_node up = entry.Nodes[node].parent(); up; up = up.parent())
                around.insert(up.internal_object());
        }
        pugi::xml_node textShape;
        // Of the slide root's children only cSld and clrMapOvr are carried over. Within cSld only
        // spTree is rebuilt, so the slide's own background and other parts are left out.
        for (pugi::xml_node child : slide.Root().children()) {
            if (names.Is(child, N::Presentation, "cSld")) {
                pugi::xml_node common = ShallowCopy(root, child);
                for (pugi::xml_node part : child.children()) {
                    if (names.Is(part, N::Presentation, "spTree"))
                        CopyKept(names, part, ShallowCopy(common, part), kept, around, layer,
                                 textShape);
                }
            } else if (names.Is(child, N::Presentation, "clrMapOvr")) {
                root.append_copy(child);
            }
        }
        // The names are read from the new page only now, once its root carries the copied
        // namespace declarations.
        NamespacedXml pageNames(page);
        pugi::xml_node common = pageNames.Child(root, N::Presentation, "cSld");
        // The background comes first in cSld, before the shape tree, as the schema orders it. Its
        // colour is the backdrop's, and the code page uses black.
        pugi::xml_node properties = pageNames.Append(
            pageNames.InsertBefore(common, common.first_child(), N::Presentation, "bg"),
            N::Presentation, "bgPr");
        pageNames
            .Append(pageNames.Append(properties, N::Drawing, "solidFill"), N::Drawing, "srgbClr")
            .append_attribute("val")
            .set_value(backdrop == "code" ? "000000" : std::string(backdrop).c_str());
        pageNames.Append(properties, N::Drawing, "effectLst");
        // textShape is the last kept shape copied. Its own look is removed, so the page holds the
        // text alone. A paragraph without a colour at or above 0, or beyond the end of
        // ParagraphColours, is hidden. On the code page each other paragraph is painted in its
        // code colour. On black and white the remaining paragraphs keep their colours.
        if (layer.Pages.Kind == LayerKind::Text && textShape) {
            StripShapeLook(pageNames, textShape);
            const std::vector<pugi::xml_node> paragraphs = Paragraphs(pageNames, textShape);
            ShapeChains chains(styles, pageNames, textShape);
            for (std::size_t p = 0; p < paragraphs.size(); ++p) {
                const int colour =
                    p < layer.ParagraphColours.size() ? layer.ParagraphColours[p] : -1;
                if (colour < 0) {
                    HideParagraph(pageNames, paragraphs[p],
                                  chains.At(LevelOf(pageNames, paragraphs[p])));
                } else if (backdrop == "code") {
                    PaintParagraph(pageNames, paragraphs[p], derived_xml::CodeColourHex(colour));
                }
            }
        }
        return derived_xml::Serialize(page, slide.Encoding);
    }

    // Only the element's name and attributes are copied. Its children are added by the caller.
    static pugi::xml_node ShallowCopy(pugi::xml_node parent, const pugi::xml_node& original) {
        pugi::xml_node copy = parent.append_child(original.name());
        for (pugi::xml_attribute attribute : original.attributes())
            copy.append_attribute(attribute.name()).set_value(attribute.value());
        return copy;
    }

    // The shape tree's kept shapes, with the groups around them and each
    // group's own properties.
    void CopyKept(const NamespacedXml& names, const pugi::xml_node& from, pugi::xml_node into,
                  const std::set<pugi::xml_node_struct*>& kept,
                  const std::set<pugi::xml_node_struct*>& around, const PlannedLayer& layer,
                  pugi::xml_node& textShape) {
        // Inside the tree, only a group's nvGrpSpPr and grpSpPr are copied among non-shape
        // children, and this applies to spTree itself too. Without them a group's members could
        // not be mapped onto its frame.
        for (pugi::xml_node child : from.children()) {
            if (!IsShapeElement(names, child)) {
                if (names.Is(child, N::Presentation, "nvGrpSpPr") ||
                    names.Is(child, N::Presentation, "grpSpPr"))
                    into.append_copy(child);
                continue;
            }
            // A kept shape is copied whole with everything inside it. A shape only around a kept
            // one is copied shallowly and searched further. Every other shape is dropped.
            if (kept.count(child.internal_object()) != 0) {
                const pugi::xml_node copy = into.append_copy(child);
                if (layer.Pages.Kind == LayerKind::Text) textShape = copy;
            } else if (around.count(child.internal_object()) != 0) {
                CopyKept(names, child, ShallowCopy(into, child), kept, around, layer, textShape);
            }
        }
    }

    // Each Part is held by a unique_ptr, so the raw pointers in types_ and in TextStyles stay
    // valid while the map grows.
    std::map<std::string, std::unique_ptr<Part>> parts_;  // by stored member name
    std::string file_;
    DeckPackage package_;
    std::string presentationPart_;
    std::map<std::string, Relationship> presentationRelationships_;
    Part* types_ = nullptr;
    // A handle inside the presentation part's document. Write appends the new slide entries to it.
    pugi::xml_node slideList_;
    std::set<long long> slideIds_;
    // In EMU. They stay at the defaults unless Open found a positive p:sldSz.
    double slideWidth_ = kDefaultSlideWidthEmu, slideHeight_ = kDefaultSlideHeightEmu;
    std::vector<SlideEntry> slides_;
    std::vector<AddedSlide> added_;
    // Shared by all slides, so every name made by NewSlidePart is distinct.
    int partCounter_ = 0;
};

// Registers every added page, then writes the copy. Each page gets a new relationship from the
// presentation, a new slide id appended to sldIdLst, and a content-type override. The copy then
// holds the changed parts, the new pages and their relationships, all stored uncompressed.
bool OoxmlDerived::Write(const std::string& copyFile) {
    Part& presentation = *parts_.at(presentationPart_);
    NamespacedXml& names = *presentation.Names;
    // The presentation's relationships part was loaded in Open. The key is its stored name, which
    // package_.Find gives.
    Part& relationships = *parts_.at(package_.Find(RelationshipsPart(presentationPart_)));
    NamespacedXml& relationshipNames = *relationships.Names;
    NamespacedXml& typeNames = *types_->Names;
    // PartName values start with "/", as in "/ppt/slides/slide1.xml". The source slide's override
    // is looked up by that name.
    std::map<std::string, std::string> contentTypes;  // by part name, "/" first
    for (pugi::xml_node entry : types_->Root().children())
        if (typeNames.Is(entry, N::ContentTypes, "Override"))
            contentTypes.emplace(entry.attribute("PartName").value(),
                                 entry.attribute("ContentType").value());
    std::set<std::string> relationshipIds;
    for (const auto& [id, relationship] : presentationRelationships_) relationshipIds.insert(id);

    // The first candidate is one above the highest id. With ids 256, 257 and 300 the next page
    // gets 301.
    long long nextId = slideIds_.empty() ? kFirstSlideId : *slideIds_.rbegin() + 1;
    int counter = 0;
    for (const AddedSlide& slide : added_) {
        const SlideEntry& source = slides_[slide.Source];
        std::string id;
        // Ids are tried as "rIdSlidePub1", "rIdSlidePub2" and so on, skipping any the presentation
        // already uses or this loop has given out.
        do {
            id = "rIdSlidePub" + std::to_string(++counter);
        } while (relationshipIds.count(id) != 0);
        relationshipIds.insert(id);
        // In the source slide's folder, so that its relationships' relative
        // targets hold for the copy too.
        const std::string file = slide.Part.substr(slide.Part.find_last_of('/') + 1);
        const std::size_t slash = source.RawTarget.find_last_of('/');
        // The source's raw target folder plus the new file name. A slide reached by
        // "slides/slide3.xml" makes the page's target "slides/slidepub-layer1.xml".
        const std::string target =
            (slash == std::string::npos ? std::string() : source.RawTarget.substr(0, slash + 1)) +
            file;
        pugi::xml_node relationship =
            relationshipNames.Append(relationships.Root(), N::PackageRelationships, "Relationship");
        relationship.append_attribute("Id").set_value(id.c_str());
        relationship.append_attribute("Type").set_value(source.RelationshipType.c_str());
        relationship.append_attribute("Target").set_value(target.c_str());

        while (nextId <= kMostSlideId && slideIds_.count(nextId) != 0) ++nextId;
        // Past the highest id PowerPoint writes, the search starts again from 256 and takes the
        // first id not in use.
        if (nextId > kMostSlideId) {
            nextId = kFirstSlideId;
            while (slideIds_.count(nextId) != 0) ++nextId;
        }
        slideIds_.insert(nextId);
        pugi::xml_node entry = names.Append(slideList_, N::Presentation, "sldId");
        entry.append_attribute("id").set_value(nextId);
        names.Set(entry, N::Relationships, "id", id);

        // The page takes the source slide's content type when the source has an override.
        // Otherwise it takes the standard slide type.
        const auto type = contentTypes.find("/" + source.Part);
        pugi::xml_node override = typeNames.Append(types_->Root(), N::ContentTypes, "Override");
        override.append_attribute("PartName").set_value(("/" + slide.Part).c_str());
        override.append_attribute("ContentType")
            .set_value(
                type != contentTypes.end()
                    ? type->second.c_str()
                    : "application/vnd.openxmlformats-officedocument.presentationml.slide+xml");
    }
    // These three parts are always written back, even when no page was added.
    presentation.Changed = relationships.Changed = types_->Changed = true;

    // The new and changed parts' bytes, alive until the archive is closed.
    std::vector<std::pair<std::string, std::string>> written;
    // Every string is placed in written before any zip source is made from it. The vector never
    // grows again while libzip holds pointers into its strings.
    for (const auto& [name, part] : parts_)
        if (part->Changed)
            written.emplace_back(name, derived_xml::Serialize(part->Document, part->Encoding));
    // The trimmed relationships of each source slide, made once and shared by all of that slide's
    // pages. It is empty when the slide has no relationships part, and then its pages get none.
    std::map<std::string, std::string> sourceRelationships;
    for (const AddedSlide& slide : added_) {
        written.emplace_back(slide.Part, slide.Bytes);
        const std::string& source = slides_[slide.Source].Part;
        auto found = sourceRelationships.find(source);
        if (found == sourceRelationships.end()) {
            // The copy's relationships are the slide's, but its notes and
            // comments, which name the slide alone.
            std::string bytes;
            const std::string name = package_.Find(RelationshipsPart(source));
            if (Part* part = name.empty() ? nullptr : Load(name)) {
                pugi::xml_document copy;
                // reset copies the whole tree, so the slide's own relationships part stays
                // untouched.
                copy.reset(part->Document);
                const NamespacedXml copyNames(copy);
                for (pugi::xml_node entry = copy.document_element().first_child(); entry;) {
                    const pugi::xml_node next = entry.next_sibling();
                    const std::string_view type = entry.attribute("Type").value();
                    if (copyNames.Is(entry, N::PackageRelationships, "Relationship") &&
                        (type.find("/notesSlide") != std::string_view::npos ||
                         type.find("/comments") != std::string_view::npos))
                        copy.document_element().remove_child(entry);
                    entry = next;
                }
                bytes = derived_xml::Serialize(copy, part->Encoding);
            }
            found = sourceRelationships.emplace(source, bytes).first;
        }
        if (!found->second.empty())
            written.emplace_back(RelationshipsPart(slide.Part), found->second);
    }

    std::error_code error;
    // The original file is copied first. Then the copy is opened as a zip archive, and members are
    // replaced or added in it.
    fs::copy_file(file_, copyFile, fs::copy_options::overwrite_existing, error);
    if (error) return false;
    int zipError = 0;
    zip_t* zip = zip_open(copyFile.c_str(), 0, &zipError);
    if (zip == nullptr) return false;
    for (const auto& [member, bytes] : written) {
        zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        zip_int64_t index = -1;
        if (source == nullptr || (index = zip_file_add(zip, member.c_str(), source,
                                                       ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8)) < 0) {
            // libzip leaves a source that zip_file_add did not take to the caller to free.
            // zip_discard then drops every pending change, and the copy on disk stays a plain copy
            // of the original.
            if (source != nullptr) zip_source_free(source);
            zip_discard(zip);
            return false;
        }
        // The copy lives for one conversion: deflating its hundreds of
        // layer pages would cost more than LibreOffice reading them whole.
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    // Every member's data is written only when zip_close runs. When it fails, libzip leaves the
    // archive open, and zip_discard releases it.
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        return false;
    }
    return true;
}

}  // namespace

// Returns null when the package is not sound, or when its presentation, content types or any
// listed slide cannot be read.
std::unique_ptr<DerivedFormat> OpenOoxmlForDerivation(const std::string& file) {
    auto derived = std::make_unique<OoxmlDerived>(file);
    if (!derived->Open()) return nullptr;
    return derived;
}
