// The derived copy of an ODF deck, zipped or flat: the pages with layers
// changed into their bases in place, and each layer page a new draw:page
// after the last one. What must not show is drawn with opacity 0
// (loext:opacity, which LibreOffice 7 reads and writes); a bullet that must
// not show gets a list style of its own, a copy whose bullets are blanks.

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "exporter/deck/deck_package.h"
#include "exporter/deck/xml_part.h"
#include "exporter/render/derived_format.h"
#include "exporter/render/namespaced_xml.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;
using N = Namespace;

// A page of 28 cm by 15.75 cm where the deck names no size.
constexpr double kDefaultPageWidthMm = 280;
constexpr double kDefaultPageHeightMm = 157.5;

// One parsed XML part: the encoding it was read in lets Serialize write it back the same way.
// Names stays null for a part that was never loaded, which is how Open and IndexStyles tell that
// styles.xml is absent.
struct Part {
    pugi::xml_document Document;
    pugi::xml_encoding Encoding = pugi::encoding_auto;
    std::unique_ptr<NamespacedXml> Names;
    pugi::xml_node Root() const { return Document.document_element(); }
};

// A length in millimetres ("2.3cm", "12pt"); empty when it is none.
std::optional<double> Millimetres(std::string_view text) {
    std::size_t used = 0;
    double value = 0;
    try {
        // stod skips leading whitespace and reports in `used` where the number ends; malformed or
        // out-of-range text throws and yields nullopt.
        value = std::stod(std::string(text), &used);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // The unit must be exactly the rest of the text: "2.3cm" gives 23 mm and "12pt" gives 12 ×
    // 25.4 / 72 ≈ 4.233 mm. A bare number, a percentage or trailing text leaves factor at 0 and
    // yields nullopt.
    const std::string_view unit = text.substr(used);
    double factor = 0;
    if (unit == "cm") factor = 10;
    if (unit == "mm") factor = 1;
    if (unit == "in") factor = 25.4;
    if (unit == "pt") factor = 25.4 / 72;
    if (unit == "pc") factor = 25.4 / 6;
    if (unit == "px") factor = 25.4 / 96;
    // Infinite, NaN and magnitudes over 1e7 are rejected along with unknown units.
    if (factor == 0 || !std::isfinite(value) || std::abs(value) > 1e7) return std::nullopt;
    return value * factor;
}

bool IsParagraph(const NamespacedXml& names, const pugi::xml_node& node) {
    return names.Is(node, N::Text, "p") || names.Is(node, N::Text, "h");
}

std::vector<pugi::xml_node> ParagraphsOf(const NamespacedXml& names, const pugi::xml_node& shape) {
    std::vector<pugi::xml_node> paragraphs;
    // The result is in document order. The same walk counts paragraphs in ShapesIn, hides them in
    // Derive and colours them in LayerPage, so paragraph index p means the same paragraph in all
    // three.
    ForEachElementBelow(shape, [&](const pugi::xml_node& element) {
        if (IsParagraph(names, element)) paragraphs.push_back(element);
        return true;
    });
    return paragraphs;
}

bool IsShapeElement(const NamespacedXml& names, const pugi::xml_node& node) {
    // Every element of the draw or dr3d namespace counts as a shape, groups (draw:g) included.
    return names.IsIn(node, N::Draw) || names.IsIn(node, N::Dr3d);
}

class OdfDerived : public DerivedFormat {
  public:
    OdfDerived(const std::string& file, bool flat) : file_(file), flat_(flat) {}

    // A flat deck is the whole document in one file, read up to the XML part limit. A zipped one
    // needs content.xml, while styles.xml is optional; a styles.xml present but unparsable fails
    // the open.
    bool Open() {
        if (flat_) {
            const std::optional<std::string> bytes =
                ReadFileBytes(file_, package_bounds::kMaxXmlPartBytes);
            if (!bytes || !Load(*bytes, content_)) return false;
        } else {
            DeckPackage package = DeckPackage::OpenFile(file_);
            if (!package.Sound()) return false;
            const std::optional<std::string> content = package.Read("content.xml");
            if (!content || !Load(*content, content_)) return false;
            if (const std::optional<std::string> styles = package.ReadIfPresent("styles.xml")) {
                if (!Load(*styles, styles_)) return false;
            }
        }
        const NamespacedXml& names = *content_.Names;
        // Variant appends its style copies to office:automatic-styles, so the container is created
        // when missing, placed before office:body.
        automatic_ = names.Child(content_.Root(), N::Office, "automatic-styles");
        if (!automatic_) {
            NamespacedXml& editable = *content_.Names;
            automatic_ = editable.InsertBefore(content_.Root(),
                                               editable.Child(content_.Root(), N::Office, "body"),
                                               N::Office, "automatic-styles");
        }
        // The content is indexed first, and emplace keeps the first entry for a key, so a content
        // style wins over a styles.xml style with the same kind, family and name.
        IndexStyles(content_);
        if (styles_.Names) IndexStyles(styles_);
        // Without office:body or office:presentation, this Child call gets an empty node and
        // returns an empty node, and Open fails on the return below.
        presentation_ =
            names.Child(names.Child(content_.Root(), N::Office, "body"), N::Office, "presentation");
        // Only direct draw:page children count as slides, in document order; a slide number is an
        // index into pages_.
        for (pugi::xml_node child : presentation_.children()) {
            if (!names.Is(child, N::Draw, "page")) continue;
            Page page;
            page.Node = child;
            // The size is measured here, before Derive changes anything on the page.
            page.Bytes = derived_xml::SerializedSize(child);
            const Styled style =
                Find("style", "drawing-page", names.Value(child, N::Draw, "style-name"));
            const pugi::xml_node properties =
                style ? style.Names->Child(style.Node, N::Style, "drawing-page-properties")
                      : pugi::xml_node();
            // A page is hidden when its drawing-page style has presentation:visibility="hidden"; a
            // page with no such style is shown.
            page.Hidden = properties && style.Names->Value(properties, N::OdfPresentation,
                                                           "visibility") == "hidden";
            pages_.push_back(std::move(page));
            // Names of the deck's own pages, so that LayerPage never gives a layer page one of
            // them.
            pageNames_.insert(std::string(names.Value(child, N::Draw, "name")));
            // After the loop, lastPage_ is the last original page; layer pages are chained after
            // it in the order they are made.
            lastPage_ = child;
        }
        return presentation_;
    }

    int SlideCount() const override { return static_cast<int>(pages_.size()); }
    bool Hidden(int slide) const override { return pages_[Index(slide)].Hidden; }
    std::uint64_t SlideBytes(int slide) const override { return pages_[Index(slide)].Bytes; }

    // Shapes rebuilds page.Nodes, which the plan's node indices refer to, and sets the page size
    // FrameOf divides by. It must run for a slide before Derive is called for that slide.
    std::vector<PlanShape> Shapes(int slide) override {
        Page& page = pages_[Index(slide)];
        page.Nodes.clear();
        PageSize(page.Node);
        // "#" starts the positional names: the third child element of a page is "#3", and the
        // second child of that group is "#3/2".
        return ShapesIn(page.Node, "#", page.Nodes);
    }

    void Derive(int slide, const SlidePlan& plan) override {
        Page& page = pages_[Index(slide)];
        NamespacedXml& names = *content_.Names;
        // Animated shapes are fixed first, while they are still on the page, so the layer pages
        // copied below carry the fixed style and explicit list numbers.
        for (std::size_t node : plan.AnimatedNodes()) {
            FixAutofit(page.Nodes[node]);
            KeepNumbers(page.Nodes[node]);
        }
        for (const PlannedLayer& layer : plan.Layers) {
            // Each layer gets a page on black, then on white, and, for a text layer only, a "code"
            // page whose paragraphs are painted in code colours. Each page is inserted after the
            // previous one, which keeps this order.
            for (const char* backdrop : {"000000", "FFFFFF", "code"}) {
                if (std::string_view(backdrop) == "code" && layer.Pages.Kind != LayerKind::Text)
                    continue;
                lastPage_ = LayerPage(page, layer, backdrop);
            }
        }
        // Hiding comes after the layer pages are copied, so the copies keep those paragraphs
        // visible and only the base page gets the hidden styles.
        for (const auto& [node, hidden] : plan.HiddenParagraphs()) {
            const std::vector<pugi::xml_node> paragraphs = ParagraphsOf(names, page.Nodes[node]);
            for (std::size_t p = 0; p < paragraphs.size() && p < hidden.size(); ++p)
                if (hidden[p]) HideParagraph(paragraphs[p]);
        }
        // Lifted shapes leave the base page only now, after every layer copy was taken from it.
        for (std::size_t node : plan.LiftedNodes())
            page.Nodes[node].parent().remove_child(page.Nodes[node]);
        // The timing names shapes that have gone; a picture has no use for it.
        for (pugi::xml_node child = page.Node.first_child(); child;) {
            const pugi::xml_node next = child.next_sibling();
            if (names.IsIn(child, N::Anim)) page.Node.remove_child(child);
            child = next;
        }
    }

    // A flat deck is rewritten whole. A zipped one is copied and only content.xml is replaced,
    // which is why every style copy goes into the content's automatic styles.
    bool Write(const std::string& copyFile) override {
        const std::string content = derived_xml::Serialize(content_.Document, content_.Encoding);
        if (flat_) {
            std::ofstream out(copyFile, std::ios::binary | std::ios::trunc);
            out.write(content.data(), static_cast<std::streamsize>(content.size()));
            // A stream that failed to open or write turns flush's result false.
            return static_cast<bool>(out.flush());
        }
        std::error_code error;
        fs::copy_file(file_, copyFile, fs::copy_options::overwrite_existing, error);
        if (error) return false;
        int zipError = 0;
        zip_t* zip = zip_open(copyFile.c_str(), 0, &zipError);
        if (zip == nullptr) return false;
        const zip_int64_t index = zip_name_locate(zip, "content.xml", ZIP_FL_ENC_RAW);
        // With freep 0, libzip does not free the buffer. `content` stays alive until zip_close,
        // which is when libzip reads it.
        zip_source_t* source = zip_source_buffer(zip, content.data(), content.size(), 0);
        if (index < 0 || source == nullptr ||
            zip_file_replace(zip, static_cast<zip_uint64_t>(index), source, 0) != 0) {
            // libzip takes the source over only on a successful replace, so any other failure
            // frees it here.
            if (source != nullptr) zip_source_free(source);
            zip_discard(zip);
            return false;
        }
        // zip_close writes the archive. When that fails the handle remains open and is discarded
        // instead.
        if (zip_close(zip) != 0) {
            zip_discard(zip);
            return false;
        }
        return true;
    }

  private:
    struct Page {
        pugi::xml_node Node;
        bool Hidden = false;
        std::uint64_t Bytes = 0;
        // Handles of the page's shapes, indexed by PlanShape::Node, refilled by each Shapes call.
        std::vector<pugi::xml_node> Nodes;  // the planning's handles
    };
    // A style element, with the names it is read by.
    struct Styled {
        pugi::xml_node Node;
        // The resolver of the part the style element lives in, since content.xml and styles.xml
        // may bind prefixes differently.
        const NamespacedXml* Names = nullptr;
        explicit operator bool() const { return static_cast<bool>(Node); }
    };

    static std::size_t Index(int slide) { return static_cast<std::size_t>(slide); }

    static bool Load(std::string_view bytes, Part& part) {
        if (!derived_xml::Parse(bytes, part.Document, part.Encoding)) return false;
        part.Names = std::make_unique<NamespacedXml>(part.Document);
        return true;
    }

    static std::string Key(std::string_view kind, std::string_view family, std::string_view name) {
        // The unit separator keeps the fields apart: Key("style", "paragraph", "P1") is
        // "style\x1fparagraph\x1fP1", and "a"+"bc" cannot collide with "ab"+"c".
        return std::string(kind) + '\x1f' + std::string(family) + '\x1f' + std::string(name);
    }

    // Every style by kind, family and name, the content's automatic styles
    // first, as LibreOffice looks them up for a page.
    void IndexStyles(const Part& part) {
        const NamespacedXml& names = *part.Names;
        for (const char* container : {"automatic-styles", "styles", "master-styles"}) {
            for (pugi::xml_node style : names.Child(part.Root(), N::Office, container).children()) {
                std::string_view kind;
                if (names.Is(style, N::Style, "style")) kind = "style";
                if (names.Is(style, N::Text, "list-style")) kind = "list-style";
                // Page layouts and master pages carry no style:family, so their key has an empty
                // family, matching the "" that PageSize passes to Find.
                if (names.Is(style, N::Style, "page-layout")) kind = "page-layout";
                if (names.Is(style, N::Style, "master-page")) kind = "master-page";
                if (kind.empty()) continue;
                stylesByName_.emplace(Key(kind, names.Value(style, N::Style, "family"),
                                          names.Value(style, N::Style, "name")),
                                      Styled{style, &names});
            }
        }
    }

    Styled Find(std::string_view kind, std::string_view family, std::string_view name) const {
        // An element with no style reference finds nothing, which sends Variant to build a fresh
        // style.
        if (name.empty()) return {};
        const auto found = stylesByName_.find(Key(kind, family, name));
        return found == stylesByName_.end() ? Styled() : found->second;
    }

    // A copy of a style under a new name among the content's automatic
    // styles, changed; the same copy for the same change.
    template <typename Change>
    std::string Variant(std::string_view kind, std::string_view family, std::string_view name,
                        const std::string& suffix, Change change) {
        // The suffix names the change, so a given style and change are copied once and later calls
        // return the same name.
        const std::string key = Key(kind, family, name) + '\x1f' + suffix;
        const auto made = variants_.find(key);
        if (made != variants_.end()) return made->second;
        NamespacedXml& names = *content_.Names;
        const Styled original = Find(kind, family, name);
        pugi::xml_node copy;
        // A style of the other part is copied where the two parts name its
        // namespaces alike, as every office program writes them.
        if (original && (original.Names == &names || SamePrefixes(original.Node))) {
            copy = automatic_.append_copy(original.Node);
        } else {
            copy = kind == "list-style" ? names.Append(automatic_, N::Text, "list-style")
                                        : names.Append(automatic_, N::Style, "style");
        }
        // For example "P1" with suffix "hidden" becomes "P1_hidden", or "P1_hidden2", "P1_hidden3"
        // and so on while the name is taken; an empty name starts from "slidepub".
        std::string newName = std::string(name.empty() ? "slidepub" : name) + "_" + suffix;
        for (int n = 2; Find(kind, family, newName); ++n)
            newName =
                std::string(name.empty() ? "slidepub" : name) + "_" + suffix + std::to_string(n);
        // Set overwrites the style:name the copy brought along; dropping style:display-name keeps
        // the copy from taking the original's visible name.
        names.Set(copy, N::Style, "name", newName);
        if (!family.empty()) names.Set(copy, N::Style, "family", family);
        names.Remove(copy, N::Style, "display-name");
        change(copy);
        // Registering the copy lets later Find calls, and name checks for further copies, see it.
        stylesByName_.emplace(Key(kind, family, newName), Styled{copy, &names});
        variants_.emplace(key, newName);
        return newName;
    }

    // Only the element's own prefix is checked: for example "style:style" from styles.xml
    // qualifies when content.xml binds "style" to the ODF style namespace.
    bool SamePrefixes(const pugi::xml_node& element) const {
        const std::string_view name = element.name();
        const std::size_t colon = name.find(':');
        return colon != std::string_view::npos &&
               (content_.Names->Is(element, N::Style, name.substr(colon + 1)) ||
                content_.Names->Is(element, N::Text, name.substr(colon + 1)));
    }

    pugi::xml_node Properties(pugi::xml_node style, Namespace space, const char* local) {
        NamespacedXml& names = *content_.Names;
        // Returns the existing properties child, or appends an empty one so the caller can set
        // attributes on it.
        pugi::xml_node properties = names.Child(style, space, local);
        if (!properties) properties = names.Append(style, space, local);
        return properties;
    }

    void PageSize(const pugi::xml_node& page) {
        // The size is reset first so that a slide without a layout does not inherit the previous
        // slide's size.
        widthMm_ = kDefaultPageWidthMm;
        heightMm_ = kDefaultPageHeightMm;
        const NamespacedXml& names = *content_.Names;
        const Styled master =
            Find("master-page", "", names.Value(page, N::Draw, "master-page-name"));
        if (!master) return;
        const Styled layout =
            Find("page-layout", "", master.Names->Value(master.Node, N::Style, "page-layout-name"));
        if (!layout) return;
        const pugi::xml_node properties =
            layout.Names->Child(layout.Node, N::Style, "page-layout-properties");
        const auto width = Millimetres(layout.Names->Value(properties, N::Fo, "page-width"));
        const auto height = Millimetres(layout.Names->Value(properties, N::Fo, "page-height"));
        // The size goes master page, then page layout, then fo:page-width and fo:page-height. Any
        // missing link, unreadable length or non-positive size keeps 280 × 157.5 mm.
        if (width && height && *width > 0 && *height > 0) {
            widthMm_ = *width;
            heightMm_ = *height;
        }
    }

    std::optional<SlideBox> FrameOf(const pugi::xml_node& shape) const {
        const NamespacedXml& names = *content_.Names;
        // A turned or skewed shape is placed by its transformation, not its
        // x and y.
        if (names.Attribute(shape, N::Draw, "transform")) return std::nullopt;
        std::optional<double> x = Millimetres(names.Value(shape, N::Svg, "x"));
        std::optional<double> y = Millimetres(names.Value(shape, N::Svg, "y"));
        std::optional<double> width = Millimetres(names.Value(shape, N::Svg, "width"));
        std::optional<double> height = Millimetres(names.Value(shape, N::Svg, "height"));
        // A line has no x or width, only end points. For example x1=10mm and x2=4mm give x=4 and
        // width=6; y1 and y2 are treated the same way.
        if (!x && !width) {
            const auto x1 = Millimetres(names.Value(shape, N::Svg, "x1"));
            const auto y1 = Millimetres(names.Value(shape, N::Svg, "y1"));
            const auto x2 = Millimetres(names.Value(shape, N::Svg, "x2"));
            const auto y2 = Millimetres(names.Value(shape, N::Svg, "y2"));
            if (!x1 || !y1 || !x2 || !y2) return std::nullopt;
            x = std::min(*x1, *x2);
            y = std::min(*y1, *y2);
            width = std::abs(*x2 - *x1);
            height = std::abs(*y2 - *y1);
        }
        if (!x || !y || !width || !height) return std::nullopt;
        // The box is in fractions of the page: svg:x="2.8cm" on the default 280 mm page gives Left
        // 28/280 = 0.1.
        return SlideBox{*x / widthMm_, *y / heightMm_, *width / widthMm_, *height / heightMm_};
    }

    std::vector<PlanShape> ShapesIn(const pugi::xml_node& level, const std::string& place,
                                    std::vector<pugi::xml_node>& nodes) {
        const NamespacedXml& names = *content_.Names;
        std::vector<PlanShape> shapes;
        int position = 0;
        for (pugi::xml_node child : level.children()) {
            if (child.type() != pugi::node_element) continue;
            // Every child element advances the position, shape or not, so "#2" can be a shape that
            // follows one non-shape element.
            ++position;
            if (!IsShapeElement(names, child)) continue;
            PlanShape shape;
            const std::string here = place + std::to_string(position);
            const std::string drawId(names.Value(child, N::Draw, "id"));
            const std::string xmlId(names.Value(child, N::Xml, "id"));
            // The id is draw:id, else xml:id, else the positional name. The other non-empty names
            // are kept as aliases, so a shape can be found by any of them.
            shape.Id = !drawId.empty() ? drawId : !xmlId.empty() ? xmlId : here;
            for (const std::string& name : {drawId, xmlId, here})
                if (!name.empty() && name != shape.Id) shape.OtherNames.push_back(name);
            // A group takes its index before its members, so nodes is in document preorder and a
            // member's index is higher than its group's.
            shape.Node = nodes.size();
            nodes.push_back(child);
            shape.Group = names.Is(child, N::Draw, "g");
            const std::string_view klass = names.Value(child, N::OdfPresentation, "class");
            shape.Footer = klass == "footer" || klass == "date-time" || klass == "page-number" ||
                           klass == "header";
            if (shape.Group) {
                // A group has no frame of its own: its members' together.
                shape.Members = ShapesIn(child, here + "/", nodes);
                for (const PlanShape& member : shape.Members) {
                    // One member without a frame leaves the group without a frame, since its
                    // extent can't be known.
                    if (!member.Frame) {
                        shape.Frame.reset();
                        break;
                    }
                    shape.Frame = &member == &shape.Members.front()
                                      ? *member.Frame
                                      : Union(*shape.Frame, *member.Frame);
                }
            } else {
                shape.Paragraphs = static_cast<int>(ParagraphsOf(names, child).size());
                shape.Frame = FrameOf(child);
            }
            shape.Bounds = shape.Frame;
            shapes.push_back(std::move(shape));
        }
        return shapes;
    }

    // Smallest box around both. For example {0.1, 0.1, 0.2, 0.2} and {0.25, 0.05, 0.1, 0.1} give
    // left 0.1 and top 0.05, width max(0.3, 0.35) − 0.1 = 0.25 and height max(0.3, 0.15) − 0.05 =
    // 0.25.
    static SlideBox Union(const SlideBox& one, const SlideBox& other) {
        const double left = std::min(one.Left, other.Left), top = std::min(one.Top, other.Top);
        return {left, top, std::max(one.Left + one.Width, other.Left + other.Width) - left,
                std::max(one.Top + one.Height, other.Top + other.Height) - top};
    }

    // -- text ----------------------------------------------------------------

    // The list item whose bullet belongs to the paragraph (its first), and
    // the list style in force there; an empty item where it has no bullet.
    std::pair<pugi::xml_node, std::string> ListOf(const pugi::xml_node& paragraph) const {
        const NamespacedXml& names = *content_.Names;
        const pugi::xml_node item = paragraph.parent();
        if (!names.Is(item, N::Text, "list-item")) return {};
        for (pugi::xml_node child : item.children()) {
            if (child.type() != pugi::node_element) continue;
            // A paragraph that is not the item's first element child has no bullet of its own,
            // which belongs to the earlier paragraph.
            if (child != paragraph) return {};
            break;
        }
        std::string style(names.Value(item, N::Text, "style-override"));
        // The item's style-override wins; otherwise the nearest enclosing text:list with a
        // style-name, searched no further than the shape. The style stays empty when none is
        // found.
        for (pugi::xml_node up = item.parent(); style.empty() && up; up = up.parent()) {
            if (names.Is(up, N::Text, "list")) style = names.Value(up, N::Text, "style-name");
            if (IsShapeElement(names, up)) break;
        }
        return {item, style};
    }

    // Each of the paragraph's styles and its spans' as a copy, changed.
    template <typename Change>
    void RestyleText(const pugi::xml_node& paragraph, const std::string& suffix, Change change) {
        NamespacedXml& names = *content_.Names;
        const std::string paragraphStyle(names.Value(paragraph, N::Text, "style-name"));
        // A paragraph without a style still gets one, a fresh style that Variant builds from an
        // empty name.
        names.Set(paragraph, N::Text, "style-name",
                  Variant("style", "paragraph", paragraphStyle, suffix, change));
        ForEachElementBelow(paragraph, [&](const pugi::xml_node& element) {
            if (names.Is(element, N::Text, "span")) {
                const std::string spanStyle(names.Value(element, N::Text, "style-name"));
                names.Set(element, N::Text, "style-name",
                          Variant("style", "text", spanStyle, suffix, change));
            }
            return true;
        });
    }

    void HideParagraph(const pugi::xml_node& paragraph) {
        NamespacedXml& names = *content_.Names;
        RestyleText(paragraph, "hidden", [&](pugi::xml_node style) {
            pugi::xml_node properties = Properties(style, N::Style, "text-properties");
            // The copy draws the text with loext:opacity 0%, and the text shadow and outline are
            // removed from it.
            names.Set(properties, N::LibreOffice, "opacity", "0%");
            names.Remove(properties, N::Fo, "text-shadow");
            names.Remove(properties, N::Style, "text-outline");
        });
        const auto [item, listStyle] = ListOf(paragraph);
        if (!item) return;
        const std::string blank =
            Variant("list-style", "", listStyle, "blank", [&](pugi::xml_node style) {
                bool levels = false;
                // Every level of the copied list style gets a blank bullet.
                for (pugi::xml_node level : style.children()) {
                    if (level.type() != pugi::node_element) continue;
                    levels = true;
                    BlankBullet(level);
                }
                // No list style to copy: blank bullets on every level.
                for (int n = 1; !levels && n <= 10; ++n) {
                    pugi::xml_node level = names.Append(style, N::Text, "list-level-style-bullet");
                    names.Set(level, N::Text, "level", std::to_string(n));
                    names.Set(level, N::Text, "bullet-char", " ");
                }
            });
        // The override goes on this one item, so the other items of the list keep their bullets.
        names.Set(item, N::Text, "style-override", blank);
    }

    // A level of a list style whose label is a blank: a number or picture
    // becomes a bullet, its place and size kept.
    void BlankBullet(pugi::xml_node level) {
        NamespacedXml& names = *content_.Names;
        // A number or image level is renamed to a bullet level with the same prefix:
        // "text:list-level-style-number" becomes "text:list-level-style-bullet". Its attributes
        // go, only text:level is restored, and its child elements stay.
        if (!names.Is(level, N::Text, "list-level-style-bullet")) {
            const std::string levelNumber(names.Value(level, N::Text, "level"));
            const std::string element = level.name();
            level.set_name(
                (element.substr(0, element.find(':') + 1) + "list-level-style-bullet").c_str());
            while (level.first_attribute()) level.remove_attribute(level.first_attribute());
            names.Set(level, N::Text, "level", levelNumber);
        }
        names.Set(level, N::Text, "bullet-char", " ");
    }

    void PaintParagraph(const pugi::xml_node& paragraph, const std::string& colour) {
        NamespacedXml& names = *content_.Names;
        auto paint = [&](pugi::xml_node style) {
            pugi::xml_node properties = Properties(style, N::Style, "text-properties");
            names.Set(properties, N::Fo, "color", "#" + colour);
            // Removing style:use-window-font-color lets fo:color apply, and removing loext:opacity
            // shows the text even where the copied style had hidden it.
            names.Remove(properties, N::Style, "use-window-font-color");
            names.Remove(properties, N::LibreOffice, "opacity");
            names.Set(properties, N::Fo, "text-shadow", "none");
        };
        RestyleText(paragraph, "code" + colour, paint);
        const auto [item, listStyle] = ListOf(paragraph);
        // A bullet is painted only when a list style is named; each level of the copy gets the
        // same text properties.
        if (!item || listStyle.empty()) return;
        names.Set(item, N::Text, "style-override",
                  Variant("list-style", "", listStyle, "code" + colour, [&](pugi::xml_node style) {
                      for (pugi::xml_node level : style.children())
                          if (level.type() == pugi::node_element) paint(level);
                  }));
    }

    // A numbered item whose earlier siblings lose their numbers on a layer
    // keeps its own.
    void KeepNumbers(const pugi::xml_node& shape) {
        NamespacedXml& names = *content_.Names;
        std::map<int, int> counts;
        auto walk = [&](const pugi::xml_node& node, std::string style, int level,
                        auto&& self) -> void {
            for (pugi::xml_node child : node.children()) {
                if (names.Is(child, N::Text, "list")) {
                    const std::string_view own = names.Value(child, N::Text, "style-name");
                    // A list without its own style-name inherits the enclosing list's style. Each
                    // text:list adds one level, so the outermost items are level 1, matching
                    // text:level="1".
                    self(child, own.empty() ? style : std::string(own), level + 1, self);
                } else if (names.Is(child, N::Text, "list-item")) {
                    const std::string_view override = names.Value(child, N::Text, "style-override");
                    const Styled list = Find("list-style", "", override.empty() ? style : override);
                    bool numbered = false;
                    for (pugi::xml_node definition :
                         list ? list.Node.children() : pugi::xml_node().children())
                        numbered = numbered || (list.Names->Is(definition, N::Text,
                                                               "list-level-style-number") &&
                                                list.Names->Value(definition, N::Text, "level") ==
                                                    std::to_string(level));
                    // An item counts only when its list style defines a numbered format for its
                    // level. Three such items at level 1 get start-value 1, 2 and 3; after an item
                    // with start-value 5, the next gets 6.
                    if (numbered) {
                        const std::string_view given = names.Value(child, N::Text, "start-value");
                        int number = counts[level] + 1;
                        // atoi turns a start-value that is not a number into 0.
                        if (!given.empty()) number = std::atoi(std::string(given).c_str());
                        counts[level] = number;
                        names.Set(child, N::Text, "start-value", std::to_string(number));
                    }
                    self(child, style, level, self);
                } else {
                    self(child, style, level, self);
                }
            }
        };
        walk(shape, std::string(), 0, walk);
    }

    // LibreOffice works a shrink-to-fit text's scale out anew each time it
    // lays the shape out, and copies of one shape come out differently;
    // LibreOffice 7.4 keeps no scale in the file to write into the text, so
    // every copy of an animated shape is drawn without it.
    void FixAutofit(const pugi::xml_node& shape) {
        NamespacedXml& names = *content_.Names;
        for (const auto& [space, family] :
             {std::pair(N::Draw, "graphic"), std::pair(N::OdfPresentation, "presentation")}) {
            const std::string name(names.Value(shape, space, "style-name"));
            bool shrinks = false;
            Styled style = Find("style", family, name);
            // The parent-style-name chain is followed for at most 32 styles, so a chain that loops
            // still ends.
            for (int depth = 0; style && depth < 32; ++depth) {
                const pugi::xml_node properties =
                    style.Names->Child(style.Node, N::Style, "graphic-properties");
                shrinks = shrinks ||
                          style.Names->Value(properties, N::Style, "shrink-to-fit") == "true" ||
                          style.Names->Value(properties, N::Draw, "fit-to-size") == "shrink-to-fit";
                style = Find("style", family,
                             style.Names->Value(style.Node, N::Style, "parent-style-name"));
            }
            if (!shrinks) continue;
            // The copy sets both shrink settings to false on the style itself, overriding what its
            // parents set.
            names.Set(shape, space, "style-name",
                      Variant("style", family, name, "fixed", [&](pugi::xml_node copy) {
                          pugi::xml_node properties =
                              Properties(copy, N::Style, "graphic-properties");
                          names.Set(properties, N::Style, "shrink-to-fit", "false");
                          names.Set(properties, N::Draw, "fit-to-size", "false");
                      }));
        }
    }

    // The shape's own fill, outline and shadow off: its text alone.
    void StripLook(const pugi::xml_node& shape) {
        NamespacedXml& names = *content_.Names;
        for (const auto& [space, family] :
             {std::pair(N::Draw, "graphic"), std::pair(N::OdfPresentation, "presentation")}) {
            const std::string name(names.Value(shape, space, "style-name"));
            // A shape without a style in this family keeps no look to strip and is left as it is.
            if (name.empty()) continue;
            names.Set(shape, space, "style-name",
                      Variant("style", family, name, "plain", [&](pugi::xml_node copy) {
                          pugi::xml_node properties =
                              Properties(copy, N::Style, "graphic-properties");
                          names.Set(properties, N::Draw, "fill", "none");
                          // LibreOffice 7.4 fills a custom shape from an OOXML import
                          // whatever draw:fill says; an opacity of 0 takes it away.
                          names.Set(properties, N::Draw, "opacity", "0%");
                          names.Set(properties, N::Draw, "stroke", "none");
                          names.Set(properties, N::Draw, "shadow", "hidden");
                      }));
        }
    }

    // -- layer pages -----------------------------------------------------------

    // A plain page: the page's own colour, no master background or shapes,
    // no header, footer, number or date.
    std::string PlainPageStyle(std::string_view backdrop) {
        NamespacedXml& names = *content_.Names;
        // The code page uses a black background.
        const std::string colour = backdrop == "code" ? "000000" : std::string(backdrop);
        // Made from an empty base name, one style per colour is shared by every layer page, for
        // example "slidepub_layer000000".
        return Variant("style", "drawing-page", "", "layer" + colour, [&](pugi::xml_node style) {
            pugi::xml_node properties = Properties(style, N::Style, "drawing-page-properties");
            // With background-visible false LibreOffice leaves out the
            // page's own fill too.
            names.Set(properties, N::OdfPresentation, "background-visible", "true");
            names.Set(properties, N::OdfPresentation, "background-objects-visible", "false");
            names.Set(properties, N::Draw, "fill", "solid");
            names.Set(properties, N::Draw, "fill-color", "#" + colour);
            for (const char* shown :
                 {"display-header", "display-footer", "display-page-number", "display-date-time"})
                names.Set(properties, N::OdfPresentation, shown, "false");
            names.Set(properties, N::OdfPresentation, "visibility", "visible");
        });
    }

    pugi::xml_node LayerPage(const Page& page, const PlannedLayer& layer,
                             std::string_view backdrop) {
        NamespacedXml& names = *content_.Names;
        // The new page uses the same element name as the original page and goes after lastPage_;
        // its attributes are copied, then its name and style are replaced.
        pugi::xml_node copy = presentation_.insert_child_after(page.Node.name(), lastPage_);
        for (pugi::xml_attribute attribute : page.Node.attributes())
            copy.append_attribute(attribute.name()).set_value(attribute.value());
        std::string name;
        // The counter only rises across all slides, so generated names never repeat; names already
        // used by the deck's own pages are skipped.
        do {
            name = "slidepub layer " + std::to_string(++pageCounter_);
        } while (pageNames_.count(name) != 0);
        names.Set(copy, N::Draw, "name", name);
        names.Set(copy, N::Draw, "style-name", PlainPageStyle(backdrop));
        for (const char* attribute : {"use-footer-name", "use-date-time-name", "use-header-name"})
            names.Remove(copy, N::OdfPresentation, attribute);

        // `kept` holds the layer's shapes; `around` holds all of their ancestors, so that groups
        // containing kept shapes are rebuilt as shells.
        std::set<pugi::xml_node_struct*> kept, around;
        for (std::size_t node : layer.Nodes) {
            kept.insert(page.Nodes[node].internal_object());
            for (pugi::xml_node up = page.Nodes[node].parent(); up; up = up.parent())
                around.insert(up.internal_object());
        }
        pugi::xml_node textShape;
        CopyKept(page.Node, copy, kept, around, layer, textShape);
        // Ids are the deck's once only.
        auto withoutIds = [&](pugi::xml_node element) {
            names.Remove(element, N::Xml, "id");
            names.Remove(element, N::Draw, "id");
            names.Remove(element, N::Text, "id");
        };
        withoutIds(copy);
        ForEachElementBelow(copy, [&](const pugi::xml_node& element) {
            withoutIds(element);
            return true;
        });
        // A text layer's shape (the last kept one copied) loses its fill, outline and shadow. A
        // paragraph with no colour, or beyond the colour list, is hidden; on the code page the
        // others are painted in their code colour.
        if (layer.Pages.Kind == LayerKind::Text && textShape) {
            StripLook(textShape);
            const std::vector<pugi::xml_node> paragraphs = ParagraphsOf(names, textShape);
            for (std::size_t p = 0; p < paragraphs.size(); ++p) {
                const int colour =
                    p < layer.ParagraphColours.size() ? layer.ParagraphColours[p] : -1;
                if (colour < 0) {
                    HideParagraph(paragraphs[p]);
                } else if (backdrop == "code") {
                    PaintParagraph(paragraphs[p], derived_xml::CodeColourHex(colour));
                }
            }
        }
        return copy;
    }

    void CopyKept(const pugi::xml_node& from, pugi::xml_node into,
                  const std::set<pugi::xml_node_struct*>& kept,
                  const std::set<pugi::xml_node_struct*>& around, const PlannedLayer& layer,
                  pugi::xml_node& textShape) {
        const NamespacedXml& names = *content_.Names;
        for (pugi::xml_node child : from.children()) {
            // Only shapes are copied, so other children of the page, such as animation elements,
            // are left out.
            if (!IsShapeElement(names, child)) continue;
            if (kept.count(child.internal_object()) != 0) {
                const pugi::xml_node copy = into.append_copy(child);
                if (layer.Pages.Kind == LayerKind::Text) textShape = copy;
            } else if (around.count(child.internal_object()) != 0) {
                // A shell: the group element and its attributes only, with just its kept
                // descendants put back inside.
                pugi::xml_node group = into.append_child(child.name());
                for (pugi::xml_attribute attribute : child.attributes())
                    group.append_attribute(attribute.name()).set_value(attribute.value());
                CopyKept(child, group, kept, around, layer, textShape);
            }
        }
    }

    std::string file_;
    bool flat_;
    Part content_, styles_;
    // automatic_ receives style copies, presentation_ receives the layer pages, and lastPage_ is
    // the page new layer pages go after.
    pugi::xml_node automatic_, presentation_, lastPage_;
    std::map<std::string, Styled> stylesByName_;
    // Maps a Variant key (style key plus suffix) to the name of the copy made for it.
    std::map<std::string, std::string> variants_;
    std::vector<Page> pages_;
    std::set<std::string> pageNames_;
    int pageCounter_ = 0;
    // The size of the slide whose Shapes ran last, which is what FrameOf divides by.
    double widthMm_ = kDefaultPageWidthMm, heightMm_ = kDefaultPageHeightMm;
};

}  // namespace

std::unique_ptr<DerivedFormat> OpenOdfForDerivation(const std::string& file, bool flat) {
    auto derived = std::make_unique<OdfDerived>(file, flat);
    // A deck that can't be read, isn't a sound package, doesn't parse or has no
    // office:presentation gives nullptr.
    if (!derived->Open()) return nullptr;
    return derived;
}
