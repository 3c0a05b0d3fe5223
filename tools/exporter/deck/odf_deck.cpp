/*
 * Reads an OpenDocument presentation, either a zipped package or a single flat XML document, into
 * a Deck: the show settings, then for each draw:page its transition, advance time, page size,
 * text, title, media frames, builds and fetched references, and at the end the deck's fonts and
 * language. ReadOdfDeck and ReadFlatOdfDeck parse the parts and hand their roots to an OdfReader.
 * Its Read indexes the styles first, because every later lookup of a transition, font or language
 * goes through that index. While it walks the pages it fills shared sets: the fonts seen, the
 * first language found, and the package members that shown pages and styles name. The manifest's
 * media types must be set before Read, and Needed means something only after Read has filled the
 * referenced members.
 */
#include "exporter/deck/odf_deck.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "exporter/deck/odf_builds.h"
#include "exporter/deck/xml_part.h"
#include "text/text_case.h"

namespace {

// Infinite, NaN and negative inputs give no value; anything else is capped at kLongestSlideMs and
// rounded to the nearest millisecond.
std::optional<int> ClampedMs(double ms) {
    if (!std::isfinite(ms) || ms < 0) return std::nullopt;
    return static_cast<int>(std::lround(std::min(ms, static_cast<double>(kLongestSlideMs))));
}

// A decimal number at the front of the text; its length in `used`.
std::optional<double> LeadingNumber(std::string_view text, std::size_t& used) {
    used = 0;
    // Only digits and dots are taken, so a sign, an exponent or a leading blank ends the number
    // before it starts: "-3s" and " 3s" give no value.
    while (used < text.size() && ((text[used] >= '0' && text[used] <= '9') || text[used] == '.'))
        ++used;
    if (used == 0) return std::nullopt;
    const std::string number(text.substr(0, used));
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    // strtod must use every character taken, so "1.2.3" (five taken, three parsed) and a lone "."
    // give no value.
    if (end != number.c_str() + number.size()) return std::nullopt;
    return value;
}

// How a page comes in: ODF's SMIL transition type and subtype onto the
// player's names, forward and reversed (smil:direction="reverse"). A
// subtype "*" stands for any other of the type; a type not in the table
// keeps its own name and is played as a fade. LibreOffice writes
// PowerPoint's transitions so: a push is a pushWipe, a cover a slideWipe
// and an uncover the same reversed, a split a barnDoorWipe, a wheel a
// pinWheelWipe, a plus a fourBoxWipe, a wedge a fanWipe, a cut through
// black a barWipe over a colour, a newsflash a rotating zoom.
struct SmilKind {
    // Type and Subtype are matched against the source's smil:type and smil:subtype. The Forward
    // pair is used without smil:direction="reverse" and the Reverse pair with it. An empty
    // direction string sets the slide's direction to empty.
    const char* Type;
    const char* Subtype;
    const char* Forward;
    const char* ForwardDirection;
    const char* Reverse;
    const char* ReverseDirection;
};

// The lookup takes the first row that matches, so each type's "*" row must stay after that type's
// named subtypes, or it would hide them. For example, ("fade", "fadeToColor") reaches its own row
// before ("fade", "*"). A reversed ("slideWipe", "fromLeft") gives uncover toward "left", and
// ("barWipe", "topToBottom") gives wipe toward "down".
constexpr SmilKind kSmilKinds[] = {
    {"fade", "crossfade", "fade", "", "fade", ""},
    {"fade", "fadeOverColor", "fade", "black", "fade", "black"},
    {"fade", "fadeToColor", "fade", "black", "fade", "black"},
    {"fade", "fadeFromColor", "fade", "black", "fade", "black"},
    {"fade", "*", "fade", "", "fade", ""},
    {"barWipe", "leftToRight", "wipe", "right", "wipe", "left"},
    {"barWipe", "topToBottom", "wipe", "down", "wipe", "up"},
    {"barWipe", "fadeOverColor", "cut", "black", "cut", "black"},
    {"pushWipe", "fromLeft", "push", "right", "push", "left"},
    {"pushWipe", "fromRight", "push", "left", "push", "right"},
    {"pushWipe", "fromTop", "push", "down", "push", "up"},
    {"pushWipe", "fromBottom", "push", "up", "push", "down"},
    {"pushWipe", "combHorizontal", "comb", "horizontal", "comb", "horizontal"},
    {"pushWipe", "combVertical", "comb", "vertical", "comb", "vertical"},
    {"slideWipe", "fromLeft", "cover", "right", "uncover", "left"},
    {"slideWipe", "fromRight", "cover", "left", "uncover", "right"},
    {"slideWipe", "fromTop", "cover", "down", "uncover", "up"},
    {"slideWipe", "fromBottom", "cover", "up", "uncover", "down"},
    {"slideWipe", "fromTopLeft", "cover", "right-down", "uncover", "left-up"},
    {"slideWipe", "fromTopRight", "cover", "left-down", "uncover", "right-up"},
    {"slideWipe", "fromBottomLeft", "cover", "right-up", "uncover", "left-down"},
    {"slideWipe", "fromBottomRight", "cover", "left-up", "uncover", "right-down"},
    {"barnDoorWipe", "vertical", "split", "vertical-out", "split", "vertical-in"},
    {"barnDoorWipe", "horizontal", "split", "horizontal-out", "split", "horizontal-in"},
    {"zoom", "rotateIn", "newsflash", "", "newsflash", ""},
    {"zoom", "rotateOut", "newsflash", "", "newsflash", ""},
    {"zoom", "*", "zoom", "", "zoom", "out"},
    {"irisWipe", "diamond", "diamond", "", "diamond", ""},
    {"irisWipe", "rectangle", "zoom", "out", "zoom", "in"},
    {"blindsWipe", "vertical", "blinds", "vertical", "blinds", "vertical"},
    {"blindsWipe", "horizontal", "blinds", "horizontal", "blinds", "horizontal"},
    {"checkerBoardWipe", "across", "checker", "horizontal", "checker", "horizontal"},
    {"checkerBoardWipe", "down", "checker", "vertical", "checker", "vertical"},
    {"ellipseWipe", "*", "circle", "", "circle", ""},
    {"fourBoxWipe", "cornersOut", "plus", "", "plus", ""},
    {"fourBoxWipe", "cornersIn", "plus", "", "plus", ""},
    {"fanWipe", "centerTop", "wedge", "", "wedge", ""},
    {"pinWheelWipe", "oneBlade", "wheel", "1", "wheel", "1"},
    {"pinWheelWipe", "twoBladeVertical", "wheel", "2", "wheel", "2"},
    {"pinWheelWipe", "twoBladeHorizontal", "wheel", "2", "wheel", "2"},
    {"pinWheelWipe", "threeBlade", "wheel", "3", "wheel", "3"},
    {"pinWheelWipe", "fourBlade", "wheel", "4", "wheel", "4"},
    {"pinWheelWipe", "eightBlade", "wheel", "8", "wheel", "8"},
    {"dissolve", "*", "dissolve", "", "dissolve", ""},
    {"randomBarWipe", "vertical", "random-bars", "vertical", "random-bars", "vertical"},
    {"randomBarWipe", "horizontal", "random-bars", "horizontal", "random-bars", "horizontal"},
    {"random", "*", "random", "", "random", ""},
};

// The transition speeds, as PowerPoint times them.
std::optional<int> SpeedMs(std::string_view speed) {
    if (speed == "slow") return 1000;
    if (speed == "medium") return 750;
    if (speed == "fast") return 500;
    return std::nullopt;
}

// A length ("28cm", "1.5in", "12pt") in millimetres; 0 when it is none.
double LengthMm(std::string_view length) {
    // "28cm" gives 280 and "12pt" gives 12 × 25.4 / 72 ≈ 4.23. The unit must follow the number
    // directly and match exactly, so "28 cm", "28CM" and negative lengths all give 0.
    std::size_t used = 0;
    const std::optional<double> value = LeadingNumber(length, used);
    if (!value || !std::isfinite(*value)) return 0;
    const std::string_view unit = length.substr(used);
    if (unit == "cm") return *value * 10;
    if (unit == "mm") return *value;
    if (unit == "in" || unit == "inch") return *value * 25.4;
    if (unit == "pt") return *value * 25.4 / 72;
    if (unit == "pc") return *value * 25.4 / 6;
    if (unit == "px") return *value * 25.4 / 96;
    // An unknown unit, or a length with no unit at all, counts as no length; callers treat 0 as
    // "none given".
    return 0;
}

// A reference outside the package: a URI with a scheme, an absolute path,
// or one that climbs out of the package ("../picture.png"). LibreOffice's
// own package schemes stay inside.
bool PointsOutside(std::string_view href) {
    if (href.empty()) return false;
    if (href.rfind("vnd.sun.star.", 0) == 0) return false;
    // A leading slash or backslash means an absolute path, and a leading "../" climbs out of the
    // package root.
    if (href.front() == '/' || href.front() == '\\' || href.rfind("../", 0) == 0) return true;
    const std::size_t colon = href.find(':');
    const std::size_t slash = href.find('/');
    return colon != std::string_view::npos && colon > 0 && colon < slash;
}

std::string PackageMember(std::string_view href) {
    while (href.rfind("./", 0) == 0) href.remove_prefix(2);
    return std::string(href);
}

// Only extensions in the audio list count as sound. A file with no extension is not video, but any
// other extension, known or not, counts as video.
bool IsVideoExtension(std::string_view file) {
    const std::size_t dot = file.find_last_of('.');
    if (dot == std::string_view::npos) return false;
    const std::string extension = LowerCaseCopy(file.substr(dot + 1));
    static const std::set<std::string, std::less<>> kAudio = {"mp3", "wav",  "m4a",  "oga", "ogg",
                                                              "wma", "aac",  "flac", "aif", "aiff",
                                                              "mid", "midi", "au",   "opus"};
    return kAudio.count(extension) == 0;
}

// Reads one presentation. It is built over the content, styles and meta roots, which are the same
// node for a flat file, and over the package, which is null for a flat file. SetManifest must come
// before Read, because media kinds look up the manifest while pages are read.
class OdfReader {
  public:
    // The three parts; in a flat file all three are the one document.
    OdfReader(pugi::xml_node content, pugi::xml_node styles, pugi::xml_node meta,
              DeckPackage* package)
        : content_(content), styles_(styles), meta_(meta), package_(package) {}

    // Gives no deck when content has no office:presentation body, or when a missing member has
    // failed the package.
    std::optional<Deck> Read();
    void SetManifest(std::map<std::string, std::string, std::less<>> types) {
        manifestTypes_ = std::move(types);
    }

  private:
    void IndexStyles(const pugi::xml_node& root);
    pugi::xml_node Style(std::string_view family, std::string_view name) const;
    pugi::xml_node DrawingPageProperties(std::string_view styleName) const;
    void ReadTransition(const pugi::xml_node& page, const pugi::xml_node& properties,
                        DeckSlide& slide) const;
    void ReadPageSize(const pugi::xml_node& page, double& widthMm, double& heightMm) const;
    void ReadShapes(const pugi::xml_node& page, DeckSlide& slide, double widthMm, double heightMm);
    void CollectText(const pugi::xml_node& node, std::vector<std::string>& lines, std::string* line,
                     bool visible);
    std::string TextLanguage(pugi::xml_node node) const;
    std::string StyleLanguage(std::string_view family, std::string_view name) const;
    void NoteFonts(const pugi::xml_node& element);
    void CheckReference(const pugi::xml_node& element, std::string_view href,
                        const DeckSlide* slide, LinkKind kind, Deck& deck);
    void CollectLinks(const pugi::xml_node& root, const DeckSlide* slide, Deck& deck);

  public:
    // True for a member that a page or style LibreOffice draws names, or
    // one of the parts every deck is read from; a damaged member of any
    // other kind is passed over.
    bool Needed(std::string_view member) const;

  private:
    // These are not owned; they point into XmlParts that the caller must keep alive for as long as
    // the reader is used.
    pugi::xml_node content_, styles_, meta_;
    DeckPackage* package_;  // none for a flat file
    // The key is (family, style:name). Master pages and page layouts are filed under the families
    // "master-page" and "page-layout". The first style indexed under a key wins.
    std::map<std::pair<std::string, std::string>, pugi::xml_node> styleIndex_;
    // The family has its quotes removed. When the family attribute is empty, the face's own name
    // is used instead.
    std::map<std::string, std::string, std::less<>> fontFaces_;  // style:name -> family
    // The manifest's full-path mapped to its media-type. It is consulted for a plugin whose own
    // draw:mime-type is neither audio nor video.
    std::map<std::string, std::string, std::less<>> manifestTypes_;
    std::set<std::string> fonts_;
    std::set<std::string> fontsNoted_;  // "family/name" of styles looked at
    // Set once, from the first visible non-blank text, and then kept. Read replaces it with
    // dc:language when that is declared.
    std::string language_;
    bool languageSettled_ = false;
    std::set<std::string> referenced_;  // members the drawn pages and styles name
};

// An object's or table's stored picture beside it in its frame, which
// LibreOffice draws anew from the object where the picture is missing.
bool IsReplacementPicture(const pugi::xml_node& element, std::string_view member) {
    // Pictures kept under ObjectReplacements/ always count. Otherwise it must be a draw:image
    // whose frame also holds an object, an OLE object or a table.
    if (member.rfind("ObjectReplacements/", 0) == 0) return true;
    if (!IsNamed(element, "draw:image")) return false;
    const pugi::xml_node frame = element.parent();
    return frame.child("draw:object") || frame.child("draw:object-ole") ||
           frame.child("table:table");
}

void OdfReader::IndexStyles(const pugi::xml_node& root) {
    // Styles are indexed in this group order, and emplace keeps the first entry, so a common style
    // wins over an automatic or master style that shares its family and name.
    for (const char* group : {"office:styles", "office:automatic-styles", "office:master-styles"}) {
        for (pugi::xml_node style : root.child(group).children()) {
            const std::string_view name = Attribute(style, "style:name");
            if (name.empty()) continue;
            std::string family(Attribute(style, "style:family"));
            // Master pages and page layouts carry no style:family, so they get these fixed family
            // names, which ReadPageSize looks them up by.
            if (IsNamed(style, "style:master-page")) family = "master-page";
            if (IsNamed(style, "style:page-layout")) family = "page-layout";
            styleIndex_.emplace(std::pair(family, std::string(name)), style);
        }
    }
    for (pugi::xml_node face : root.child("office:font-face-decls").children("style:font-face")) {
        std::string family(Attribute(face, "svg:font-family"));
        // Quotes are removed so that "'Liberation Sans'" and "Liberation Sans" name the same font.
        family.erase(std::remove_if(family.begin(), family.end(),
                                    [](char c) { return c == '\'' || c == '"'; }),
                     family.end());
        fontFaces_.emplace(std::string(Attribute(face, "style:name")),
                           family.empty() ? std::string(Attribute(face, "style:name")) : family);
    }
}

// Gives a null node when no style is indexed under the pair; callers chain .child() onto that
// result.
pugi::xml_node OdfReader::Style(std::string_view family, std::string_view name) const {
    const auto found = styleIndex_.find(std::pair(std::string(family), std::string(name)));
    return found != styleIndex_.end() ? found->second : pugi::xml_node();
}

pugi::xml_node OdfReader::DrawingPageProperties(std::string_view styleName) const {
    return Style("drawing-page", styleName).child("style:drawing-page-properties");
}

void OdfReader::ReadTransition(const pugi::xml_node& page, const pugi::xml_node& properties,
                               DeckSlide& slide) const {
    // LibreOffice writes the transition twice: in the page's style, and as
    // the page's own transition filter, which alone carries its exact
    // duration. A filter that names a target belongs to a shape's effect.
    pugi::xml_node filter;
    // Only anim:par children of a par with node-type "timing-root" are searched. The first
    // anim:transitionFilter without a smil:targetElement is the page's own transition; later ones
    // are ignored.
    for (pugi::xml_node root : page.children("anim:par")) {
        if (Attribute(root, "presentation:node-type") != "timing-root") continue;
        for (pugi::xml_node par : root.children("anim:par")) {
            for (pugi::xml_node candidate : par.children("anim:transitionFilter")) {
                if (!filter && Attribute(candidate, "smil:targetElement").empty())
                    filter = candidate;
            }
        }
    }
    // With no such filter, the SMIL attributes are read from the drawing-page style's properties.
    const pugi::xml_node source = filter ? filter : properties;
    const std::string_view type = Attribute(source, "smil:type");
    const std::string_view subtype = Attribute(source, "smil:subtype");
    const bool reverse = Attribute(source, "smil:direction") == "reverse";
    DeckTransition& transition = slide.Transition;
    if (!type.empty()) {
        const SmilKind* kind = nullptr;
        for (const SmilKind& candidate : kSmilKinds) {
            if (kind == nullptr && type == candidate.Type &&
                (subtype == candidate.Subtype || std::string_view(candidate.Subtype) == "*"))
                kind = &candidate;
        }
        // A table match gives the player's name and direction. An unknown type is passed on as it
        // stands, with its direction cleared so that none is left over.
        if (kind != nullptr) {
            transition.Type = reverse ? kind->Reverse : kind->Forward;
            transition.Direction = reverse ? kind->ReverseDirection : kind->ForwardDirection;
        } else {
            transition.Type = type;
            transition.Direction.clear();
        }
    } else if (const std::string_view style =
                   Attribute(properties, "presentation:transition-style");
               !style.empty() && style != "none") {
        // The transition names of OpenOffice.org 1, before SMIL.
        transition.Type = style;
    }
    // The sound is read from the style's properties even when the transition itself came from the
    // filter.
    if (pugi::xml_node sound = properties.child("presentation:sound"))
        transition.Sound = Attribute(sound, "xlink:href");
    // A cut returns here, before any duration is read, so its DurationMs is left as it already
    // stands.
    if (transition.Type == "cut") return;
    // smil:dur="0.5s" gives 500 ms. Without it, transition-speed "fast" gives 500 ms; with
    // neither, the duration is 0.
    std::optional<int> duration = ClockValueMs(Attribute(source, "smil:dur"));
    if (!duration) duration = SpeedMs(Attribute(properties, "presentation:transition-speed"));
    transition.DurationMs = duration.value_or(0);
}

void OdfReader::ReadPageSize(const pugi::xml_node& page, double& widthMm, double& heightMm) const {
    // The page finds its master by draw:master-page-name, and the master finds its layout by
    // style:page-layout-name. A missing link anywhere in that chain leaves both lengths at 0, so
    // the defaults below apply.
    const pugi::xml_node master = Style("master-page", Attribute(page, "draw:master-page-name"));
    const pugi::xml_node layout = Style("page-layout", Attribute(master, "style:page-layout-name"))
                                      .child("style:page-layout-properties");
    const double width = LengthMm(Attribute(layout, "fo:page-width"));
    const double height = LengthMm(Attribute(layout, "fo:page-height"));
    // LibreOffice's own default page, where a deck names none.
    widthMm = width > 0 ? width : 280;
    heightMm = height > 0 ? height : 157.5;
}

std::string OdfReader::StyleLanguage(std::string_view family, std::string_view name) const {
    pugi::xml_node style = Style(family, name);
    // Walks style:parent-style-name within the same family. The depth limit of 32 stops a style
    // chain that loops back on itself.
    for (int depth = 0; style && depth < 32; ++depth) {
        const pugi::xml_node properties = style.child("style:text-properties");
        const std::string_view tag = Attribute(properties, "style:rfc-language-tag");
        // A BCP 47 tag such as "sr-Latn-RS" wins over the language and country pair.
        if (!tag.empty()) return std::string(tag);
        const std::string_view language = Attribute(properties, "fo:language");
        if (!language.empty()) {
            // "zxx" and "none" end the search in this style with an empty result, so TextLanguage
            // goes on to the enclosing element.
            if (language == "zxx" || language == "none") return {};
            const std::string_view country = Attribute(properties, "fo:country");
            std::string result(language);
            // fo:language "de" with fo:country "AT" gives "de-AT"; a country of "none" or an empty
            // country is left off.
            if (!country.empty() && country != "none") result += "-" + std::string(country);
            return result;
        }
        style = Style(family, Attribute(style, "style:parent-style-name"));
    }
    return {};
}

// The language of the text at the node: its span's, paragraph's or
// shape's style, innermost first.
std::string OdfReader::TextLanguage(pugi::xml_node node) const {
    // Starts at the element holding the text and walks outward, so a span's language wins over its
    // paragraph's, and the paragraph's wins over its frame's.
    for (; node; node = node.parent()) {
        const std::string_view name = node.name();
        std::string language;
        if (name == "text:span" || name == "text:a") {
            language = StyleLanguage("text", Attribute(node, "text:style-name"));
        } else if (name == "text:p" || name == "text:h") {
            language = StyleLanguage("paragraph", Attribute(node, "text:style-name"));
        } else if (name == "draw:frame" || name == "draw:custom-shape" || name == "draw:rect") {
            language = StyleLanguage("presentation", Attribute(node, "presentation:style-name"));
            if (language.empty())
                language = StyleLanguage("graphic", Attribute(node, "draw:style-name"));
        }
        if (!language.empty()) return language;
        // The walk stops at the page, so the master pages and the document around it are never
        // consulted.
        if (name == "draw:page") break;
    }
    return {};
}

void OdfReader::NoteFonts(const pugi::xml_node& element) {
    // Each entry pairs a style attribute with the family its name belongs to. For text:style-name
    // the family depends on the element, so that entry gives none here.
    static constexpr std::pair<const char*, const char*> kStyleAttributes[] = {
        {"text:style-name", nullptr},
        {"draw:style-name", "graphic"},
        {"presentation:style-name", "presentation"},
        {"draw:text-style-name", "paragraph"},
    };
    for (const auto& [attribute, fixedFamily] : kStyleAttributes) {
        const std::string_view name = Attribute(element, attribute);
        if (name.empty()) continue;
        // text:style-name names a paragraph style on text:p or text:h, and a text style on a span
        // or any other element.
        std::string family = fixedFamily != nullptr ? fixedFamily : "";
        if (family.empty())
            family =
                IsNamed(element, "text:p") || IsNamed(element, "text:h") ? "paragraph" : "text";
        // A style already looked at is skipped, so every family and name pair is walked at most
        // once for the whole deck.
        if (!fontsNoted_.insert(family + "/" + std::string(name)).second) continue;
        pugi::xml_node style = Style(family, name);
        // Parent styles are walked up to 32 levels, and every level adds its fonts, so fonts a
        // style inherits are counted as well.
        for (int depth = 0; style && depth < 32; ++depth) {
            const pugi::xml_node properties = style.child("style:text-properties");
            for (const char* font :
                 {"style:font-name", "style:font-name-asian", "style:font-name-complex"}) {
                const std::string_view face = Attribute(properties, font);
                if (face.empty()) continue;
                const auto found = fontFaces_.find(face);
                // A font-name refers to a font-face declaration, which is mapped to its family. A
                // name with no declaration is kept as it stands.
                fonts_.insert(found != fontFaces_.end() ? found->second : std::string(face));
            }
            // fo:font-family is added directly, with its quotes removed like the face families.
            std::string family2(Attribute(properties, "fo:font-family"));
            family2.erase(std::remove_if(family2.begin(), family2.end(),
                                         [](char c) { return c == '\'' || c == '"'; }),
                          family2.end());
            if (!family2.empty()) fonts_.insert(family2);
            style = Style(family, Attribute(style, "style:parent-style-name"));
        }
    }
}

// Elements below a page that hold nothing a person reads on the slide.
bool HoldsNoSlideText(std::string_view name) {
    return name == "presentation:notes" || name == "office:binary-data" || name == "svg:title" ||
           name == "svg:desc" || name == "office:forms" || name == "office:event-listeners" ||
           name == "office:document" || name == "office:document-content" ||
           name == "draw:enhanced-geometry" || name.rfind("anim:", 0) == 0;
}

// line is null outside any paragraph, and text there is dropped. visible is false on hidden
// slides, where neither fonts nor the language are taken.
void OdfReader::CollectText(const pugi::xml_node& node, std::vector<std::string>& lines,
                            std::string* line, bool visible) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            if (line == nullptr) continue;
            // Runs of white space in a paragraph are one blank.
            bool inBlank = !line->empty() && line->back() == ' ';
            bool any = false;
            for (const char* c = child.value(); *c != '\0'; ++c) {
                const bool blank = *c == ' ' || *c == '\t' || *c == '\n' || *c == '\r';
                if (blank) {
                    if (!inBlank) *line += ' ';
                    inBlank = true;
                } else {
                    *line += *c;
                    inBlank = false;
                    any = true;
                }
            }
            // Only text with a non-blank character settles the language, and TextLanguage starts
            // from the node that holds that text.
            if (any && visible && !languageSettled_) {
                language_ = TextLanguage(node);
                languageSettled_ = true;
            }
            continue;
        }
        if (child.type() != pugi::node_element) continue;
        const std::string_view name = child.name();
        if (HoldsNoSlideText(name)) continue;
        if (visible) NoteFonts(child);
        // A paragraph starts its own line, which is pushed after its contents. A paragraph nested
        // inside it, such as one in a frame anchored in the text, therefore comes before it.
        if (name == "text:p" || name == "text:h") {
            std::string own;
            CollectText(child, lines, &own, visible);
            lines.push_back(std::move(own));
        } else if (name == "text:s") {
            // text:s adds text:c spaces outside the blank collapsing. The count defaults to 1 and
            // is clamped to between 1 and 1000.
            if (line != nullptr)
                line->append(static_cast<std::size_t>(
                                 std::clamp(child.attribute("text:c").as_int(1), 1, 1000)),
                             ' ');
        } else if (name == "text:tab") {
            if (line != nullptr) *line += '\t';
        } else if (name == "text:line-break") {
            if (line != nullptr) *line += '\n';
        } else if (Attribute(child, "presentation:placeholder") == "true") {
            continue;
        } else {
            CollectText(child, lines, line, visible);
        }
    }
}

void OdfReader::ReadShapes(const pugi::xml_node& page, DeckSlide& slide, double widthMm,
                           double heightMm) {
    std::vector<std::string> lines;
    std::string title;
    for (pugi::xml_node shape : page.children()) {
        // Only the page's direct children are treated as shapes; nested groups and frames are
        // reached through CollectText.
        if (shape.type() != pugi::node_element || HoldsNoSlideText(shape.name())) continue;
        // An empty placeholder: its prompt is the layout's, not the slide's.
        if (Attribute(shape, "presentation:placeholder") == "true") continue;
        // On a hidden slide no fonts are noted and no language is taken, both here and in
        // CollectText.
        if (!slide.Hidden) NoteFonts(shape);
        std::vector<std::string> own;
        CollectText(shape, own, nullptr, !slide.Hidden);
        // The first shape with presentation:class "title" gives the title, with its lines joined
        // and any line breaks turned into spaces.
        if (title.empty() && Attribute(shape, "presentation:class") == "title") {
            std::string joined;
            for (const std::string& line : own) deck_text::AddLine(joined, line);
            std::replace(joined.begin(), joined.end(), '\n', ' ');
            title = joined;
        }
        lines.insert(lines.end(), own.begin(), own.end());
    }
    for (const std::string& line : lines) deck_text::AddLine(slide.Text, line);
    // Without a title shape, the short title comes from the slide's whole text.
    slide.Title = deck_text::ShortTitle(title.empty() ? slide.Text : title);

    // Videos and sounds in frames, anywhere on the page (groups keep the
    // page's coordinates).
    ForEachElementBelow(page, [&](const pugi::xml_node& element) {
        // Returning false here keeps the walk out of notes, animations and other parts not shown;
        // a plugin's children are not searched either.
        if (HoldsNoSlideText(element.name())) return false;
        if (!IsNamed(element, "draw:plugin")) return true;
        const pugi::xml_node frame = element.parent();
        DeckMedia media;
        const std::string_view href = Attribute(element, "xlink:href");
        // In a flat file every reference is a link, since there is no package to hold members.
        media.Linked = package_ == nullptr || PointsOutside(href);
        media.Target = media.Linked ? std::string(href) : PackageMember(href);
        std::string_view mime = Attribute(element, "draw:mime-type");
        // A plugin whose draw:mime-type is neither audio nor video takes the manifest's type for
        // its member. With no manifest entry the MIME type is empty.
        if (mime.rfind("video/", 0) != 0 && mime.rfind("audio/", 0) != 0) {
            const auto declared = manifestTypes_.find(media.Target);
            mime = declared != manifestTypes_.end() ? std::string_view(declared->second) : "";
        }
        media.MimeType = mime;
        // Audio comes from an audio MIME type, or from an audio extension when no MIME type is
        // known. Any other MIME type, for example "application/vnd.sun.star.media", makes the item
        // a video.
        media.Kind = mime.rfind("audio/", 0) == 0 || (mime.empty() && !IsVideoExtension(href))
                         ? MediaKind::Audio
                         : MediaKind::Video;
        // The frame's position and size become fractions of the page: svg:x "28cm" on a 280 mm
        // wide page gives Left 0.1.
        if (IsNamed(frame, "draw:frame") && widthMm > 0 && heightMm > 0) {
            media.Left = LengthMm(Attribute(frame, "svg:x")) / widthMm;
            media.Top = LengthMm(Attribute(frame, "svg:y")) / heightMm;
            media.Width = LengthMm(Attribute(frame, "svg:width")) / widthMm;
            media.Height = LengthMm(Attribute(frame, "svg:height")) / heightMm;
            media.KeepFrameFinite();
        }
        slide.Media.push_back(std::move(media));
        return false;
    });
}

// A member that a shown page, or a style, draws must be there, but for an
// object's stored picture (a warning names the slide); a hidden page's
// spoils nothing. An embedded object is a folder of the package; anything
// else a member.
void OdfReader::CheckReference(const pugi::xml_node& element, std::string_view href,
                               const DeckSlide* slide, LinkKind kind, Deck& deck) {
    // A link is recorded with the slide's number, or with 0 when the reference comes from a style
    // or the document.
    if (href.empty()) return;
    const int slideNumber = slide != nullptr ? slide->Number : 0;
    if (package_ == nullptr || PointsOutside(href)) {
        deck.Links.push_back({slideNumber, kind, std::string(href)});
        return;
    }
    // The package has already failed, so nothing more is checked or recorded.
    if (!package_->Sound()) return;
    const std::string member = PackageMember(href);
    const bool hidden = slide != nullptr && slide->Hidden;
    // Only shown pages and styles mark a member as referenced; Needed later relies on this set.
    if (!hidden) referenced_.insert(member);
    if (package_->Has(member)) return;
    // An embedded object is a folder, so "Object 1" is present when any member starts with "Object
    // 1/".
    for (const std::string& stored : package_->Members()) {
        if (stored.rfind(member + "/", 0) == 0) return;
    }
    // A missing member is only skipped when a hidden page names it, or when it is an object's
    // stored picture. Any other missing member fails the package, and Read then gives no deck.
    if (hidden) {
        deck.Skipped.push_back({SkipKind::UnusedPart, member, 0});
    } else if (IsReplacementPicture(element, member)) {
        deck.Skipped.push_back({SkipKind::MissingPreview, member, slideNumber});
    } else {
        package_->Fail(PackageFault::MissingMember, member);
    }
}

bool OdfReader::Needed(std::string_view member) const {
    static const std::set<std::string_view, std::less<>> kParts = {
        "mimetype", "content.xml", "styles.xml", "META-INF/manifest.xml"};
    // "mimetype", content.xml, styles.xml and the manifest are always needed, whatever the pages
    // reference.
    if (kParts.count(member) != 0) return true;
    // A referenced folder covers its members, so "Object 1/content.xml" is needed when "Object 1"
    // is referenced. "Object 10" does not match "Object 1", because a '/' must follow the folder
    // name.
    for (const std::string& reference : referenced_) {
        if (member == reference ||
            (member.size() > reference.size() && member.rfind(reference, 0) == 0 &&
             member[reference.size()] == '/'))
            return true;
    }
    return false;
}

void OdfReader::CollectLinks(const pugi::xml_node& root, const DeckSlide* slide, Deck& deck) {
    static constexpr std::pair<const char*, LinkKind> kFetched[] = {
        {"draw:image", LinkKind::Picture},        {"draw:fill-image", LinkKind::Picture},
        {"draw:plugin", LinkKind::Media},         {"presentation:sound", LinkKind::Media},
        {"draw:object", LinkKind::Object},        {"draw:object-ole", LinkKind::Object},
        {"draw:floating-frame", LinkKind::Other}, {"draw:applet", LinkKind::Other},
    };
    // Called once for each page with its slide, and then once for each whole document with no
    // slide, which covers styles, master pages and page-style sounds.
    ForEachElementBelow(root, [&](const pugi::xml_node& element) {
        // Pages are looked at one by one, each with its number.
        if (slide == nullptr && IsNamed(element, "draw:page")) return false;
        // Each fetched element's xlink:href is checked with the kind that its element name gives
        // it.
        for (const auto& [name, kind] : kFetched) {
            if (IsNamed(element, name))
                CheckReference(element, Attribute(element, "xlink:href"), slide, kind, deck);
        }
        return true;
    });
}

std::optional<Deck> OdfReader::Read() {
    const pugi::xml_node presentation = content_.child("office:body").child("office:presentation");
    // Without a presentation body, nothing is indexed and no deck is given.
    if (!presentation) return std::nullopt;
    IndexStyles(styles_);
    // In a flat file the content root is also the styles root, so it is indexed only once.
    if (content_ != styles_) IndexStyles(content_);

    Deck deck;
    const pugi::xml_node settings = presentation.child("presentation:settings");
    deck.Endless = Attribute(settings, "presentation:endless") == "true";
    deck.ManualAdvance = Attribute(settings, "presentation:force-manual") == "true";

    // The part of the deck the show plays, where the settings name one: a
    // custom show's pages in its order, or the pages from the start page on.
    // Both name pages by their draw:name.
    std::vector<std::string> showPages;
    const std::string_view customShow = Attribute(settings, "presentation:show");
    // Only a show element whose presentation:name equals the settings' presentation:show is taken.
    // With no show named, nothing is taken.
    for (pugi::xml_node show : settings.children("presentation:show")) {
        if (customShow.empty() || Attribute(show, "presentation:name") != customShow) continue;
        std::string_view pages = Attribute(show, "presentation:pages");
        // "p1,p3" gives "p1" and "p3". A doubled comma gives an empty name, which matches no page
        // and is later dropped.
        while (!pages.empty()) {
            const std::size_t comma = pages.find(',');
            showPages.emplace_back(pages.substr(0, comma));
            pages = comma == std::string_view::npos ? std::string_view() : pages.substr(comma + 1);
        }
    }
    const std::string_view startPage = Attribute(settings, "presentation:start-page");
    // With no start page named, every page counts as started, but no ShowSlides are listed.
    bool started = startPage.empty();

    for (pugi::xml_node page : presentation.children("draw:page")) {
        DeckSlide slide;
        slide.Number = static_cast<int>(deck.Slides.size()) + 1;
        if (!started && Attribute(page, "draw:name") == startPage) started = true;
        // The pages from the start page onward are listed only when no custom show gave pages. A
        // start page that matches no draw:name lists none.
        if (showPages.empty() && started && !startPage.empty())
            deck.ShowSlides.push_back(slide.Number);
        const pugi::xml_node properties = DrawingPageProperties(Attribute(page, "draw:style-name"));
        slide.Hidden = Attribute(properties, "presentation:visibility") == "hidden";
        // "PT5S" gives an advance of 5000 ms.
        if (Attribute(properties, "presentation:transition-type") == "automatic") {
            // Automatic without a duration advances at once; the player
            // holds every slide for its shortest time.
            slide.AdvanceMs =
                IsoDurationMs(Attribute(properties, "presentation:duration")).value_or(0);
        }
        // The style's properties are read before the builds and links, and each slide keeps its
        // number from its place among all pages, hidden ones included.
        ReadTransition(page, properties, slide);
        double widthMm = 0, heightMm = 0;
        ReadPageSize(page, widthMm, heightMm);
        ReadShapes(page, slide, widthMm, heightMm);
        ReadOdfBuilds(page, slide);
        CollectLinks(page, &slide, deck);
        deck.Slides.push_back(std::move(slide));
    }
    // Custom show names become slide numbers in the show's order. A repeated name is listed again,
    // and a name that matches no page is dropped.
    for (const std::string& name : showPages) {
        int number = 0;
        for (pugi::xml_node page : presentation.children("draw:page")) {
            ++number;
            if (Attribute(page, "draw:name") == name) {
                deck.ShowSlides.push_back(number);
                break;
            }
        }
    }
    CollectLinks(content_, nullptr, deck);
    if (styles_ != content_) CollectLinks(styles_, nullptr, deck);
    // A missing member found by CollectLinks fails the package, so no deck is given.
    if (package_ != nullptr && !package_->Sound()) return std::nullopt;

    // The language the author declared, else that of the first text, else
    // the document's default.
    if (const std::string_view declared = meta_.child("office:meta").child_value("dc:language");
        !declared.empty())
        language_ = declared;
    if (language_.empty()) {
        // A graphic default style with a usable language is the last fallback. When several are
        // given, the last one that matches wins.
        for (pugi::xml_node style :
             styles_.child("office:styles").children("style:default-style")) {
            if (Attribute(style, "style:family") != "graphic") continue;
            const pugi::xml_node properties = style.child("style:text-properties");
            const std::string_view language = Attribute(properties, "fo:language");
            const std::string_view country = Attribute(properties, "fo:country");
            if (!language.empty() && language != "zxx" && language != "none") {
                language_ = language;
                if (!country.empty() && country != "none") language_ += "-" + std::string(country);
            }
        }
    }
    deck.Language = language_;
    deck.Fonts.assign(fonts_.begin(), fonts_.end());
    return deck;
}

// An entry that repeats a full-path keeps its first media type. A package without a manifest gives
// an empty map.
std::map<std::string, std::string, std::less<>> ManifestTypes(DeckPackage& package) {
    std::map<std::string, std::string, std::less<>> types;
    const std::optional<std::string> bytes = package.ReadIfPresent("META-INF/manifest.xml");
    if (!bytes) return types;
    const XmlPart manifest = ParseXmlPart(*bytes);
    for (pugi::xml_node entry : manifest.Root().children("manifest:file-entry"))
        types.emplace(std::string(Attribute(entry, "manifest:full-path")),
                      std::string(Attribute(entry, "manifest:media-type")));
    return types;
}

}  // namespace

// Only days in the date part and hours, minutes and seconds in the time part are accepted, each
// number followed by its unit. "PT1M30S" gives 60000 + 30000 = 90000 ms. Years, months and weeks
// give no value.
std::optional<int> IsoDurationMs(std::string_view duration) {
    if (duration.empty() || duration.front() != 'P') return std::nullopt;
    duration.remove_prefix(1);
    double ms = 0;
    bool time = false, any = false;
    while (!duration.empty()) {
        // A second 'T' is read as a number and fails, since LeadingNumber takes no letters.
        if (duration.front() == 'T' && !time) {
            time = true;
            duration.remove_prefix(1);
            continue;
        }
        std::size_t used = 0;
        const std::optional<double> value = LeadingNumber(duration, used);
        // A number with no unit after it, as in "PT5", gives no value.
        if (!value || used == duration.size()) return std::nullopt;
        const char unit = duration[used];
        if (!time && unit == 'D') {
            ms += *value * 86400000;
        } else if (time && unit == 'H') {
            ms += *value * 3600000;
        } else if (time && unit == 'M') {
            ms += *value * 60000;
        } else if (time && unit == 'S') {
            ms += *value * 1000;
        } else {
            return std::nullopt;
        }
        any = true;
        duration.remove_prefix(used + 1);
    }
    // "P" and "PT" have no parts and give no value.
    if (!any) return std::nullopt;
    return ClampedMs(ms);
}

std::optional<int> ClockValueMs(std::string_view clock) {
    if (clock.empty()) return std::nullopt;
    // "1:02:03.5" gives 1000, then 62000, then 3723500 ms: each earlier part is multiplied by 60
    // before the next one is added.
    if (clock.find(':') != std::string_view::npos) {
        // [[hours:]minutes:]seconds
        double ms = 0;
        while (!clock.empty()) {
            std::size_t used = 0;
            const std::optional<double> value = LeadingNumber(clock, used);
            if (!value) return std::nullopt;
            ms = ms * 60 + *value * 1000;
            clock.remove_prefix(used);
            if (clock.empty()) break;
            if (clock.front() != ':') return std::nullopt;
            clock.remove_prefix(1);
        }
        return ClampedMs(ms);
    }
    std::size_t used = 0;
    const std::optional<double> value = LeadingNumber(clock, used);
    if (!value) return std::nullopt;
    const std::string_view unit = clock.substr(used);
    // Without a colon: a bare number or "s" means seconds, so "2.5s" gives 2500. "300ms", "2min"
    // and "1h" are also read. Any other unit gives no value.
    if (unit.empty() || unit == "s") return ClampedMs(*value * 1000);
    if (unit == "ms") return ClampedMs(*value);
    if (unit == "min") return ClampedMs(*value * 60000);
    if (unit == "h") return ClampedMs(*value * 3600000);
    return std::nullopt;
}

// True only when the manifest's entry for content.xml holds encryption data. A package without a
// manifest counts as not encrypted.
bool IsEncryptedOdfPackage(DeckPackage& package) {
    const std::optional<std::string> bytes = package.ReadIfPresent("META-INF/manifest.xml");
    if (!bytes) return false;
    const XmlPart manifest = ParseXmlPart(*bytes);
    for (pugi::xml_node entry : manifest.Root().children("manifest:file-entry")) {
        if (Attribute(entry, "manifest:full-path") == "content.xml" &&
            entry.child("manifest:encryption-data"))
            return true;
    }
    return false;
}

// The mimetype member must match one of the two types exactly; a trailing newline or a missing
// member gives false.
bool IsOdfPresentation(DeckPackage& package) {
    if (const std::optional<std::string> type = package.ReadIfPresent("mimetype")) {
        return *type == "application/vnd.oasis.opendocument.presentation" ||
               *type == "application/vnd.oasis.opendocument.presentation-template";
    }
    return false;
}

std::optional<Deck> ReadOdfDeck(DeckPackage& package) {
    // A required part is read with Read, an optional one with ReadIfPresent. Bytes that do not
    // parse fail the package as a bad part, and an empty XmlPart is given back either way.
    auto part = [&](const char* name, bool required) {
        const std::optional<std::string> bytes =
            required ? package.Read(name) : package.ReadIfPresent(name);
        XmlPart xml = bytes ? ParseXmlPart(*bytes) : XmlPart();
        if (bytes && !xml) package.Fail(PackageFault::BadPart, name);
        return xml;
    };
    const XmlPart content = part("content.xml", true);
    // styles.xml may be absent; in that case the content root stands in for the styles root below.
    const XmlPart styles = part("styles.xml", false);
    if (!package.Sound()) return std::nullopt;
    // The document's properties draw nothing: damaged, they are passed over.
    const std::optional<std::string> metaBytes = package.ReadIfSound("meta.xml");
    const XmlPart meta = metaBytes ? ParseXmlPart(*metaBytes) : XmlPart();
    // A content.xml that parses but holds no presentation is a bad part too, and no deck is given.
    if (!content.Root().child("office:body").child("office:presentation")) {
        package.Fail(PackageFault::BadPart, "content.xml");
        return std::nullopt;
    }
    OdfReader reader(content.Root(), styles ? styles.Root() : content.Root(),
                     meta ? meta.Root() : pugi::xml_node(), &package);
    // The manifest types must be set before Read, which uses them to class media.
    reader.SetManifest(ManifestTypes(package));
    std::optional<Deck> deck = reader.Read();
    if (!deck) return std::nullopt;
    // VerifyRest is given Needed as its test, so it runs only after Read has filled the referenced
    // members.
    if (!package.VerifyRest([&](std::string_view member) { return reader.Needed(member); }))
        return std::nullopt;
    if (metaBytes && !meta) deck->Skipped.push_back({SkipKind::UnusedPart, "meta.xml", 0});
    for (const std::string& member : package.Skipped())
        deck->Skipped.push_back({SkipKind::UnusedPart, member, 0});
    return deck;
}

// Gives a reading without Content when the text is not a flat presentation, and sets Problem only
// when the XML looks damaged.
DeckReading ReadFlatOdfDeck(std::string_view xml) {
    DeckReading reading;
    const XmlPart document = ParseXmlPart(xml);
    if (!document) {
        // Bytes that begin like XML and do not parse are a damaged flat
        // file; anything else may be a format only LibreOffice reads.
        std::size_t start = xml.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        while (start < xml.size() && std::isspace(static_cast<unsigned char>(xml[start]))) ++start;
        if (xml.compare(start, 5, "<?xml") == 0 || xml.compare(start, 16, "<office:document") == 0)
            reading.Problem = {PackageFault::BadPart, ""};
        return reading;
    }
    const pugi::xml_node root = document.Root();
    // A document that parses but whose root is not office:document gives an empty reading with no
    // Problem.
    if (!IsNamed(root, "office:document")) return reading;
    // The one root stands for the content, styles and meta parts. With no package, every reference
    // is recorded as a link and no member is checked.
    OdfReader reader(root, root, root, nullptr);
    reading.Content = reader.Read();
    // The format is set only when Read gave a deck, that is, when the root holds an
    // office:presentation body.
    if (reading.Content) reading.Format = DeckFormat::FlatOdf;
    return reading;
}
