#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Small presentations written by the tests as the packages they are: OOXML
// (.pptx) and ODF (.odp, .fodp), minimal but complete enough that
// LibreOffice opens them, each part given as the XML a test needs to show
// one thing; pictures, videos and sounds made by Debian's ffmpeg; and the
// damage a real file suffers (a flipped byte, a cut-off end, a member
// missing). Texts are UTF-8.

namespace test_decks {

// A member of a zip package, in the order it is written. Stored members are
// not compressed, so that a flipped byte in them reaches the CRC check
// rather than the inflater.
struct Member {
    std::string Name;
    std::string Bytes;
    bool Stored = false;
};

// The package's bytes, written by libzip.
std::string ZipBytes(const std::vector<Member>& members);

// The package without the member.
std::vector<Member> Without(std::vector<Member> members, const std::string& name);

// The bytes with one bit flipped in the middle of the first occurrence of
// `marker` (a stored member's content); unchanged when the marker is absent.
std::string FlipByteIn(std::string bytes, const std::string& marker);

// The bytes with the member's declared uncompressed size set to `size`, in
// its local header and in the directory alike (so the archive stays
// consistent, and only the size lies).
std::string WithDeclaredSize(std::string bytes, const std::string& name, std::uint32_t size);

// A PDF of `pages` pages of 320 x 180 pt, each filled with a colour of its
// own: poppler renders it fast, and it has pictures enough that writing
// them takes a while.
std::string ColourPagesPdf(int pages);

// -- OOXML ------------------------------------------------------------------

struct PptxSlide {
    std::string Shapes;           // elements of p:spTree after its group properties
    std::string Transition;       // after p:clrMapOvr: p:transition, mc:AlternateContent, or ""
    std::string SlideAttributes;  // on p:sld, e.g. show="0"
    std::string Relationships;    // more Relationship elements; "rId1" is the layout's
    std::string Notes;            // the speaker notes' text; "" for none
};

struct Pptx {
    std::vector<PptxSlide> Slides;
    std::string ShowProperties;  // the p:showPr element, or ""
    // The presentation's p:custShowLst, or ""; slide n's relationship is
    // "rId" 10 + n.
    std::string CustomShows;
    std::string CoreLanguage;  // docProps/core.xml's dc:language; "" for none
    std::string MajorFont = "Calibri Light";
    std::string MinorFont = "Calibri";
    std::vector<Member> Media;  // pictures, videos, sounds under ppt/media/
};

std::vector<Member> PptxMembers(const Pptx& deck);
std::string PptxBytes(const Pptx& deck);

// A p:sp with one paragraph per line; a placeholder type ("title",
// "ctrTitle", "body") or none, a run language or none.
std::string PptxTextShape(int id, const std::vector<std::string>& paragraphs,
                          const std::string& placeholder = "", const std::string& language = "");
// A p:pic whose a:blip carries the attributes (r:embed="rId2" or
// r:link="rId3"); where `media` is given (<a:videoFile r:link="rId4"/>),
// it is a video or sound of its own nvPr, with `extension` (a p14:media
// element) in its extension list. Its frame in EMU.
std::string PptxPictureShape(int id, const std::string& blipAttributes,
                             const std::string& media = "", const std::string& extension = "",
                             long long x = 0, long long y = 0, long long cx = 3048000,
                             long long cy = 1714500);
std::string PptxRelationship(const std::string& id, const std::string& type,
                             const std::string& target, bool external = false);
// -- OOXML builds: a slide's p:timing, as PowerPoint nests it ------------------

// A behaviour of an effect: <element><p:cBhvr><p:cTn time/><p:tgtEl>target
// </p:tgtEl>(attribute names)</p:cBhvr>values</element>; `element` is the
// opening tag's content ("p:animEffect transition=\"in\" filter=\"fade\"").
// A behaviour that starts after its effect has a begin of 0 or more.
std::string PptxBehaviour(const std::string& element, const std::string& time,
                          const std::string& target, const std::string& values = "",
                          const std::string& attributeName = "", int beginMs = -1);
// p:spTgt of a shape, or of its paragraphs first to last.
std::string PptxTarget(int shapeId, int first = -1, int last = -1);
// One effect: a p:par whose p:cTn has the attributes (presetClass, presetID,
// presetSubtype, nodeType, ...), its own delay, and the behaviours; `beside`
// comes after its p:childTnLst (p:subTnLst) or before it (p:iterate).
std::string PptxEffect(const std::string& attributes, int delayMs, const std::string& behaviours,
                       const std::string& beside = "");
// An after-previous link: its effects, at the offset the file stores for it.
struct PptxLink {
    int OffsetMs = 0;
    std::vector<std::string> Effects;
};
// A click group: it waits for a click, or starts with the slide.
struct PptxClickGroup {
    bool WithSlide = false;
    std::vector<PptxLink> Links;
};
// A sequence's p:seq of click groups; the main sequence, or an interactive
// one that a click on the shape `trigger` starts.
std::string PptxSequence(const std::vector<PptxClickGroup>& groups, int trigger = 0);
// The slide's p:timing around its sequences, the time nodes numbered.
std::string PptxTiming(const std::string& sequences);

// The namespace declarations a transition inside mc:AlternateContent needs.
inline constexpr char kMcNamespace[] =
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
inline constexpr char kP14Namespace[] =
    "xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\"";

// -- ODF --------------------------------------------------------------------

struct OdpPage {
    std::string PageProperties;  // attributes of its style:drawing-page-properties
    std::string Shapes;          // draw:frame ... elements
    std::string Notes;           // the speaker notes' text; "" for none
    std::string Timing;          // an anim:par element (the page's transition filter), or ""
};

struct Odp {
    std::vector<OdpPage> Pages;
    std::string Settings;         // attributes of presentation:settings
    std::string CustomShows;      // presentation:show elements in it; page n is "page<n>"
    std::string AutomaticStyles;  // more automatic styles of the content, for its shapes
    std::string MetaLanguage;     // meta.xml's dc:language; "" for none
    std::string DefaultLanguage;  // the default style's fo:language and fo:country, as attributes
    std::vector<Member> Media;    // Pictures/..., Media/...
};

std::vector<Member> OdpMembers(const Odp& deck);
// The package as a password leaves it (LibreOffice's "Save with password"):
// each XML part's bytes scrambled, as the cipher leaves them, and its
// manifest entry holding the encryption's data (AES-256 in CBC mode, its key
// derived by PBKDF2).
std::vector<Member> PasswordProtected(std::vector<Member> members);
std::string OdpBytes(const Odp& deck);
std::string FodpBytes(const Odp& deck);

// A draw:frame with a text box of one paragraph per line; a presentation
// class ("title", "outline") or none; `spanStyle` names a text style.
std::string OdpTextFrame(const std::vector<std::string>& paragraphs, const std::string& klass = "",
                         const std::string& spanStyle = "");

// -- ODF builds: a page's anim: elements, as LibreOffice nests them ------------

// One effect: an anim:par with the attributes (presentation:node-type,
// preset-class, preset-id, preset-sub-type, ...), its own smil:begin, and
// the behaviours.
std::string OdpEffect(const std::string& attributes, const std::string& begin,
                      const std::string& behaviours);
// An after-previous link at the begin the file stores for it.
struct OdpLink {
    std::string Begin = "0s";
    std::vector<std::string> Effects;
};
// A click group: smil:begin "next" waits for a click, "0s" starts with the
// slide.
struct OdpClickGroup {
    std::string Begin = "next";
    std::vector<OdpLink> Links;
};
// An anim:seq of click groups of that presentation:node-type.
std::string OdpSequence(const std::vector<OdpClickGroup>& groups,
                        const std::string& nodeType = "main-sequence");
// The page's timing root (OdpPage::Timing) around its sequences.
std::string OdpTiming(const std::string& sequences);

// -- Builds -------------------------------------------------------------------

// A shape, or one paragraph range of its text, faded in on a click of the
// slide's main sequence.
struct BuildStep {
    std::string Target;  // OOXML: the shape's id; ODF: the shape's or the paragraph's xml:id
    int FirstParagraph = -1, LastParagraph = -1;  // OOXML only: -1 for the whole shape
};
// The timing of an OOXML slide (for PptxSlide::Transition, which it
// follows) and of an ODF page (OdpPage::Timing), as PowerPoint and
// LibreOffice write one click group per step.
std::string PptxBuildTiming(const std::vector<BuildStep>& steps);
std::string OdpBuildTiming(const std::vector<BuildStep>& steps);

// -- Pictures and media, made by ffmpeg ---------------------------------------

// ffmpeg's output for its arguments (between the input options and the
// output file) into a file of that extension: its bytes.
std::string FfmpegBytes(const std::vector<std::string>& args, const std::string& extension);
// A small picture of one colour ("red", "0x336699"), as PNG.
std::string PicturePng(const std::string& colour, int width = 64, int height = 48);
// A second of test video as H.264 in MP4, and of a tone as MP3.
std::string VideoMp4();
std::string SoundMp3();

}  // namespace test_decks
