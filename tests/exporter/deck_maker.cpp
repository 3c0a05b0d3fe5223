/*
 * Builds test decks as bytes in memory: OOXML packages (.pptx), ODF packages (.odp) and flat ODF
 * documents (.fodp), all assembled from XML string fragments, plus pictures, sounds, videos and
 * PDFs made by other programs. The OOXML pieces nest from the inside out: a target goes into a
 * behaviour, behaviours into an effect, effects into the links of a click group, groups into a
 * sequence, sequences into a timing, and that timing together with the text and picture shapes
 * into a slide, which PptxMembers packs with the master, layout, theme and relationships the slide
 * refers to. The ODF pieces follow the same nesting and end in OdpMembers or FodpBytes. ZipBytes
 * turns any list of members into archive bytes. The remaining helpers take a finished member list
 * or finished archive bytes and alter it, so a test can start from a well-formed deck and depart
 * from it in one known place.
 */
#include "deck_maker.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <tuple>

#include "support/pdf_maker.h"
#include "support/product_tree.h"
#include "support/test_files.h"

namespace test_decks {

namespace {

namespace fs = std::filesystem;

// The XML head of every OOXML part; the ODF parts below use their own head, which has no
// standalone declaration.
constexpr char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// Goes inside the root tag of the presentation, presProps, master, layout, notes and slide parts,
// so that the a:, r: and p: prefixes used by every fragment below resolve.
constexpr char kPptxNamespaces[] =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
// The prefix that PptxRelationship puts in front of a short relationship type such as "slide".
constexpr char kRelationshipTypes[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// The group properties each spTree in this file starts with before its shapes; they take the id 1,
// so the shapes placed in the trees here use ids from 2 upwards.
constexpr char kEmptyTree[] =
    "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
    "<p:grpSpPr/>";

// Wraps relationship entries, such as those PptxRelationship returns, in a whole relationships
// part.
std::string Relationships(const std::string& entries) {
    return std::string(kXmlHead) +
           "<Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           entries + "</Relationships>";
}

// Escapes only &, < and >, which covers text placed between tags; "a<b&c" becomes "a&lt;b&amp;c".
// Quotes are left as they are, so the result is not meant for attribute values.
std::string Escaped(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '&') {
            escaped += "&amp;";
        } else if (c == '<') {
            escaped += "&lt;";
        } else if (c == '>') {
            escaped += "&gt;";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// The theme part: a fixed colour scheme, the deck's major and minor Latin fonts, and the smallest
// format scheme that has three entries in each list.
std::string Theme(const Pptx& deck) {
    std::string colours;
    const std::pair<const char*, const char*> schemes[] = {
        {"dk1", "000000"},     {"lt1", "FFFFFF"},     {"dk2", "44546A"},
        {"lt2", "E7E6E6"},     {"accent1", "4472C4"}, {"accent2", "ED7D31"},
        {"accent3", "A5A5A5"}, {"accent4", "FFC000"}, {"accent5", "5B9BD5"},
        {"accent6", "70AD47"}, {"hlink", "0563C1"},   {"folHlink", "954F72"}};
    // Each scheme entry becomes one element named after the slot, for example <a:dk1><a:srgbClr
    // val="000000"/></a:dk1>.
    for (const auto& [name, value] : schemes)
        colours +=
            std::string("<a:") + name + "><a:srgbClr val=\"" + value + "\"/></a:" + name + ">";
    std::string fills, lines, effects;
    // Three entries for each style list; the same three solid fills also fill the background list
    // further down.
    for (int i = 0; i < 3; ++i) {
        fills += "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
        lines += "<a:ln w=\"6350\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>";
        effects += "<a:effectStyle><a:effectLst/></a:effectStyle>";
    }
    // Only the Latin typeface varies; the East Asian and complex-script typefaces stay empty.
    auto font = [](const char* element, const std::string& latin) {
        return std::string("<a:") + element + "><a:latin typeface=\"" + latin +
               "\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:" + element + ">";
    };
    return std::string(kXmlHead) +
           "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
           "name=\"Office\"><a:themeElements><a:clrScheme name=\"Office\">" +
           colours + "</a:clrScheme><a:fontScheme name=\"Office\">" +
           font("majorFont", deck.MajorFont) + font("minorFont", deck.MinorFont) +
           "</a:fontScheme><a:fmtScheme name=\"Office\"><a:fillStyleLst>" + fills +
           "</a:fillStyleLst><a:lnStyleLst>" + lines + "</a:lnStyleLst><a:effectStyleLst>" +
           effects + "</a:effectStyleLst><a:bgFillStyleLst>" + fills +
           "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
}

}  // namespace

// Archives the members in the order given and returns the archive's bytes. It returns an empty
// string, after a failed expectation, when the archive cannot be opened.
std::string ZipBytes(const std::vector<Member>& members) {
    zip_error_t error;
    zip_error_init(&error);
    // An empty, growable buffer source: the archive is written into memory and never to disk.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    EXPECT_NE(zip, nullptr);
    if (zip == nullptr) return {};
    // The archive's bytes outlive the archive: the buffer is read after it
    // is closed.
    zip_source_keep(buffer);
    for (const Member& member : members) {
        // The member's bytes are neither copied nor freed here (the last argument is 0). libzip
        // reads them only at zip_close, so `members` has to outlive that call, which holds because
        // it is a reference that lasts the whole call.
        zip_source_t* data = zip_source_buffer(zip, member.Bytes.data(), member.Bytes.size(), 0);
        // With ZIP_FL_OVERWRITE a second member of the same name replaces the first one's data
        // instead of failing, so a caller can override a part by appending a member of that name.
        const zip_int64_t index =
            zip_file_add(zip, member.Name.c_str(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        EXPECT_GE(index, 0) << member.Name;
        // Stored members are kept uncompressed. The ODF mimetype member relies on this; every
        // other member is deflated.
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index),
                                 member.Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        // Fixed times, so that a deck is the same bytes every time.
        zip_file_set_dostime(zip, static_cast<zip_uint64_t>(index), 0, 0x5A21, 0);
    }
    EXPECT_EQ(zip_close(zip), 0);
    std::string bytes;
    zip_stat_t stat;
    // The archive is read back from the kept buffer after zip_close has written the central
    // directory; when stat or open fails, the result stays empty.
    if (zip_source_stat(buffer, &stat) == 0 && zip_source_open(buffer) == 0) {
        bytes.resize(static_cast<std::size_t>(stat.size));
        const zip_int64_t got = zip_source_read(buffer, bytes.data(), bytes.size());
        bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
        zip_source_close(buffer);
    }
    // zip_source_keep added a reference, so the buffer has to be freed here once its bytes are
    // copied out.
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

// Drops every member with that exact name, duplicates included, and keeps the others in order; an
// unknown name returns the list unchanged.
std::vector<Member> Without(std::vector<Member> members, const std::string& name) {
    members.erase(std::remove_if(members.begin(), members.end(),
                                 [&](const Member& member) { return member.Name == name; }),
                  members.end());
    return members;
}

// Toggles bit 0x20 of the byte halfway into the first occurrence of the marker; for an ASCII
// letter this swaps its case. With the marker "abcd" found at 10, the byte at 12 ('c') becomes
// 'C'. Without the marker, the bytes come back unchanged.
std::string FlipByteIn(std::string bytes, const std::string& marker) {
    const std::size_t at = bytes.find(marker);
    if (at != std::string::npos) bytes[at + marker.size() / 2] ^= 0x20;
    return bytes;
}

// Writes `size` into the uncompressed-size field of every local header and central-directory entry
// whose stored name is exactly `name`, leaving the data itself as it is, so the archive declares a
// size its member does not have.
std::string WithDeclaredSize(std::string bytes, const std::string& name, std::uint32_t size) {
    // Reads a 16-bit little-endian field, as ZIP stores its name lengths.
    auto field = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    // Writes `size` as 4 little-endian bytes, starting with its lowest byte.
    auto put = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    };
    // Local headers: the size at 22, the name's length at 26, the name at 30;
    // directory entries: 24, 28 and 46.
    for (const auto& [signature, sizeAt, lengthAt, nameAt] :
         {std::tuple(std::string("PK\x03\x04", 4), 22, 26, 30),
          std::tuple(std::string("PK\x01\x02", 4), 24, 28, 46)}) {
        // Finds each header signature in turn, resuming 4 bytes past the last match, so every
        // header of either kind is visited.
        for (std::size_t at = bytes.find(signature); at != std::string::npos;
             at = bytes.find(signature, at + 4)) {
            // A header too close to the end to hold a name ends the search for that signature.
            if (at + nameAt > bytes.size()) break;
            const std::size_t length = field(at + lengthAt);
            // The length check keeps "a.xml" from matching a longer stored name such as
            // "a.xml.rels", whose first bytes compare equal.
            if (bytes.compare(at + nameAt, length, name) == 0 && length == name.size())
                put(at + sizeAt);
        }
    }
    return bytes;
}

// -- OOXML ------------------------------------------------------------------

std::string PptxRelationship(const std::string& id, const std::string& type,
                             const std::string& target, bool external) {
    // A type that contains ':' is taken as a full URI, as with the core-properties type; "slide"
    // becomes the prefix followed by "slide".
    const std::string fullType =
        type.find(':') != std::string::npos ? type : kRelationshipTypes + type;
    return "<Relationship Id=\"" + id + "\" Type=\"" + fullType + "\" Target=\"" + target + "\"" +
           (external ? " TargetMode=\"External\"" : "") + "/>";
}

// A rectangle at a fixed place holding one paragraph per string, each as a single run. The id
// serves both as the shape's id and in its name, "Text 3" for id 3. Behaviours built with
// PptxTarget refer to the shape by that id.
std::string PptxTextShape(int id, const std::vector<std::string>& paragraphs,
                          const std::string& placeholder, const std::string& language) {
    const std::string properties =
        placeholder.empty() ? "<p:nvPr/>" : "<p:nvPr><p:ph type=\"" + placeholder + "\"/></p:nvPr>";
    // Every run shares the same run properties, so a language given here applies to all
    // paragraphs.
    const std::string run = language.empty() ? "<a:rPr/>" : "<a:rPr lang=\"" + language + "\"/>";
    std::string body;
    for (const std::string& paragraph : paragraphs)
        body += "<a:p><a:r>" + run + "<a:t>" + Escaped(paragraph) + "</a:t></a:r></a:p>";
    const std::string n = std::to_string(id);
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + n + "\" name=\"Text " + n + "\"/><p:cNvSpPr/>" +
           properties +
           "</p:nvSpPr><p:spPr><a:xfrm><a:off x=\"838200\" y=\"365125\"/><a:ext cx=\"10515600\" "
           "cy=\"1325563\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>"
           "<p:txBody><a:bodyPr/><a:lstStyle/>" +
           body + "</p:txBody></p:sp>";
}

// A picture shape stretched over the box given in EMU. `blipAttributes` goes raw into <a:blip>,
// which is where a relationship id for the image goes. `media` and the optional extension go into
// the shape's nvPr.
std::string PptxPictureShape(int id, const std::string& blipAttributes, const std::string& media,
                             const std::string& extension, long long x, long long y, long long cx,
                             long long cy) {
    const std::string n = std::to_string(id);
    // An extension, when given, is wrapped in a p:extLst with this fixed uri; without one, nothing
    // is added.
    const std::string extensions =
        extension.empty() ? ""
                          : "<p:extLst><p:ext uri=\"{DAA4B4D4-6D71-4841-9C94-3DE7FCFB9230}\">" +
                                extension + "</p:ext></p:extLst>";
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + n + "\" name=\"Picture " + n +
           "\"/><p:cNvPicPr/><p:nvPr>" + media + extensions +
           "</p:nvPr></p:nvPicPr><p:blipFill><a:blip " + blipAttributes +
           "/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm><a:off x=\"" +
           std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/><a:ext cx=\"" +
           std::to_string(cx) + "\" cy=\"" + std::to_string(cy) +
           "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
}

// One animation behaviour: `element` may carry attributes, `time` goes into its p:cTn, and
// `values` follows the p:cBhvr. A negative beginMs leaves out the start condition; 0 or more
// starts the behaviour after that delay, as the fade-out in the routes test sets visibility 699 ms
// in.
std::string PptxBehaviour(const std::string& element, const std::string& time,
                          const std::string& target, const std::string& values,
                          const std::string& attributeName, int beginMs) {
    // The closing tag uses the element's name only: "p:anim calcmode=\"lin\"" is closed by
    // "</p:anim>".
    const std::string name = element.substr(0, element.find(' '));
    // The p:cTn is written without an id; PptxTiming numbers every such node later.
    const std::string timeNode = beginMs < 0
                                     ? "<p:cTn " + time + "/>"
                                     : "<p:cTn " + time + "><p:stCondLst><p:cond delay=\"" +
                                           std::to_string(beginMs) + "\"/></p:stCondLst></p:cTn>";
    return "<" + element + "><p:cBhvr>" + timeNode + "<p:tgtEl>" + target + "</p:tgtEl>" +
           (attributeName.empty()
                ? ""
                : "<p:attrNameLst><p:attrName>" + attributeName + "</p:attrName></p:attrNameLst>") +
           "</p:cBhvr>" + values + "</" + name + ">";
}

// A negative `first` targets the whole shape. Otherwise st and end select paragraphs by index, so
// (7, 2, 2) targets the third paragraph of shape 7.
std::string PptxTarget(int shapeId, int first, int last) {
    const std::string range = first < 0 ? ""
                                        : "<p:txEl><p:pRg st=\"" + std::to_string(first) +
                                              "\" end=\"" + std::to_string(last) + "\"/></p:txEl>";
    return "<p:spTgt spid=\"" + std::to_string(shapeId) + "\">" + range + "</p:spTgt>";
}

// An effect: `attributes` carries the preset and nodeType, `delayMs` its start within its link,
// and `behaviours` its children.
std::string PptxEffect(const std::string& attributes, int delayMs, const std::string& behaviours,
                       const std::string& beside) {
    // `beside` is put before the children when it starts with "<p:iterate" and after them
    // otherwise, as the effect's time node expects its elements in that order.
    const bool before = beside.rfind("<p:iterate", 0) == 0;
    return "<p:par><p:cTn " + attributes + " fill=\"hold\"><p:stCondLst><p:cond delay=\"" +
           std::to_string(delayMs) + "\"/></p:stCondLst>" + (before ? beside : "") +
           "<p:childTnLst>" + behaviours + "</p:childTnLst>" + (before ? "" : beside) +
           "</p:cTn></p:par>";
}

// A trigger of 0 makes the slide's main sequence, advanced by the next and previous events; any
// other trigger makes an interactive sequence started by a click on the shape with that id.
std::string PptxSequence(const std::vector<PptxClickGroup>& groups, int trigger) {
    std::string clicks;
    // Each group waits with an indefinite delay, which is a click. A group marked WithSlide also
    // starts on the begin of time node 2. PptxTiming gives that number to the main sequence's node
    // when this main sequence is the first sequence passed to it: the root node gets 1 and the
    // mainSeq node 2.
    for (const PptxClickGroup& group : groups) {
        std::string links;
        // Each link starts OffsetMs after its group; its effects then start after their own delays
        // within the link. In the routes test, zoomD's link starts at 1000 ms with an effect delay
        // of 1000 ms.
        for (const PptxLink& link : group.Links) {
            links += "<p:par><p:cTn fill=\"hold\"><p:stCondLst><p:cond delay=\"" +
                     std::to_string(link.OffsetMs) + "\"/></p:stCondLst><p:childTnLst>";
            for (const std::string& effect : link.Effects) links += effect;
            links += "</p:childTnLst></p:cTn></p:par>";
        }
        // PowerPoint's way to start the first group with the slide: the
        // group still waits, and the slide's start is its event.
        clicks += std::string(
                      "<p:par><p:cTn fill=\"hold\"><p:stCondLst><p:cond "
                      "delay=\"indefinite\"/>") +
                  (group.WithSlide ? "<p:cond evt=\"onBegin\" delay=\"0\"><p:tn val=\"2\"/>"
                                     "</p:cond>"
                                   : "") +
                  "</p:stCondLst><p:childTnLst>" + links + "</p:childTnLst></p:cTn></p:par>";
    }
    if (trigger == 0) {
        return "<p:seq concurrent=\"1\" nextAc=\"seek\"><p:cTn dur=\"indefinite\" "
               "nodeType=\"mainSeq\"><p:childTnLst>" +
               clicks +
               "</p:childTnLst></p:cTn><p:prevCondLst><p:cond evt=\"onPrev\" delay=\"0\">"
               "<p:tgtEl><p:sldTgt/></p:tgtEl></p:cond></p:prevCondLst><p:nextCondLst><p:cond "
               "evt=\"onNext\" delay=\"0\"><p:tgtEl><p:sldTgt/></p:tgtEl></p:cond>"
               "</p:nextCondLst></p:seq>";
    }
    const std::string onShape = "<p:cond evt=\"onClick\" delay=\"0\"><p:tgtEl><p:spTgt spid=\"" +
                                std::to_string(trigger) + "\"/></p:tgtEl></p:cond>";
    // The shape's click both starts the interactive sequence and advances it, so repeated clicks
    // on that shape step through its groups.
    return "<p:seq concurrent=\"1\" nextAc=\"seek\"><p:cTn restart=\"whenNotActive\" "
           "fill=\"hold\" evtFilter=\"cancelBubble\" nodeType=\"interactiveSeq\"><p:stCondLst>" +
           onShape + "</p:stCondLst><p:childTnLst>" + clicks +
           "</p:childTnLst></p:cTn><p:nextCondLst>" + onShape + "</p:nextCondLst></p:seq>";
}

// Wraps the sequences in the root time node and then gives every time node its id, so the helpers
// above never number nodes themselves.
std::string PptxTiming(const std::string& sequences) {
    std::string timing =
        "<p:timing><p:tnLst><p:par><p:cTn dur=\"indefinite\" restart=\"never\" "
        "nodeType=\"tmRoot\"><p:childTnLst>" +
        sequences + "</p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>";
    // Every time node has an id of its own, as PowerPoint numbers them.
    int id = 0;
    // Ids follow document order: the root gets 1, the first sequence's node 2, and so on. The
    // search runs from at + 1, past the inserted id, because the inserted text never contains
    // "<p:cTn ". A node written as a bare "<p:cTn>" would get no id; none of the fragments in this
    // file writes one.
    for (std::size_t at = timing.find("<p:cTn "); at != std::string::npos;
         at = timing.find("<p:cTn ", at + 1))
        timing.insert(at + 7, "id=\"" + std::to_string(++id) + "\" ");
    return timing;
}

// All parts of a .pptx except media, plus the deck's media at the end. The content types, the
// relationships and the parts are built together so that every override and every relationship
// points to a member that is present.
std::vector<Member> PptxMembers(const Pptx& deck) {
    std::vector<Member> members;
    const std::string typesPrefix = "application/vnd.openxmlformats-officedocument.";
    std::string types =
        std::string(kXmlHead) +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
    // Parts are typed by extension for relationships, plain XML and the listed media kinds. Media
    // of any other extension get no content type from here.
    for (const auto& [extension, type] : std::map<std::string, std::string>{
             {"rels", "application/vnd.openxmlformats-package.relationships+xml"},
             {"xml", "application/xml"},
             {"png", "image/png"},
             {"jpeg", "image/jpeg"},
             {"mp4", "video/mp4"},
             {"mp3", "audio/mpeg"},
             {"wav", "audio/wav"}})
        types += "<Default Extension=\"" + extension + "\" ContentType=\"" + type + "\"/>";
    auto override = [&](const std::string& part, const std::string& type) {
        types +=
            "<Override PartName=\"/" + part + "\" ContentType=\"" + typesPrefix + type + "\"/>";
    };
    override("ppt/presentation.xml", "presentationml.presentation.main+xml");
    override("ppt/slideMasters/slideMaster1.xml", "presentationml.slideMaster+xml");
    override("ppt/slideLayouts/slideLayout1.xml", "presentationml.slideLayout+xml");
    override("ppt/theme/theme1.xml", "theme+xml");
    override("ppt/presProps.xml", "presentationml.presProps+xml");
    // Slide i gets slide<i>.xml, counting from 1; a notes part, and its override, exist only for
    // slides whose Notes text is not empty.
    for (std::size_t i = 1; i <= deck.Slides.size(); ++i) {
        override("ppt/slides/slide" + std::to_string(i) + ".xml", "presentationml.slide+xml");
        if (!deck.Slides[i - 1].Notes.empty())
            override("ppt/notesSlides/notesSlide" + std::to_string(i) + ".xml",
                     "presentationml.notesSlide+xml");
    }
    // The core properties, with their override and root relationship, are written only when a
    // CoreLanguage is given; that language goes into dc:language.
    if (!deck.CoreLanguage.empty())
        types +=
            "<Override PartName=\"/docProps/core.xml\" "
            "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>";
    types += "</Types>";
    members.push_back({"[Content_Types].xml", types});

    std::string rootRelationships =
        PptxRelationship("rId1", "officeDocument", "ppt/presentation.xml");
    if (!deck.CoreLanguage.empty()) {
        rootRelationships += PptxRelationship(
            "rId2",
            "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
            "docProps/core.xml");
        members.push_back({"docProps/core.xml", std::string(kXmlHead) +
                                                    "<cp:coreProperties "
                                                    "xmlns:cp=\"http://schemas.openxmlformats.org/"
                                                    "package/2006/metadata/core-properties\" "
                                                    "xmlns:dc=\"http://purl.org/dc/elements/1.1/"
                                                    "\"><dc:title>Deck</dc:title><dc:language>" +
                                                    deck.CoreLanguage +
                                                    "</dc:language></cp:coreProperties>"});
    }
    members.push_back({"_rels/.rels", Relationships(rootRelationships)});

    // rId1 to rId3 stay for the master, the theme and presProps, and the slides follow from rId11.
    std::string slideIds,
        presentationRelationships =
            PptxRelationship("rId1", "slideMaster", "slideMasters/slideMaster1.xml") +
            PptxRelationship("rId2", "theme", "theme/theme1.xml") +
            PptxRelationship("rId3", "presProps", "presProps.xml");
    for (std::size_t i = 1; i <= deck.Slides.size(); ++i) {
        const std::string n = std::to_string(i);
        // Slide 1 gets id 256 and rId11, slide 2 gets 257 and rId12. The list's order is the
        // slides' order, and the slide id and the relationship id rise together.
        slideIds += "<p:sldId id=\"" + std::to_string(255 + i) + "\" r:id=\"rId" +
                    std::to_string(10 + i) + "\"/>";
        presentationRelationships +=
            PptxRelationship("rId" + std::to_string(10 + i), "slide", "slides/slide" + n + ".xml");
    }
    // The slide size is fixed. CustomShows is placed raw after notesSz, so it has to be whole
    // p:custShowLst markup or empty.
    members.push_back(
        {"ppt/presentation.xml",
         std::string(kXmlHead) + "<p:presentation " + kPptxNamespaces +
             "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/>"
             "</p:sldMasterIdLst><p:sldIdLst>" +
             slideIds +
             "</p:sldIdLst><p:sldSz cx=\"12192000\" cy=\"6858000\"/><p:notesSz cx=\"6858000\" "
             "cy=\"9144000\"/>" +
             deck.CustomShows + "</p:presentation>"});
    members.push_back(
        {"ppt/_rels/presentation.xml.rels", Relationships(presentationRelationships)});
    // ShowProperties goes raw into presentationPr, which is where show settings such as a show
    // type are given.
    members.push_back({"ppt/presProps.xml", std::string(kXmlHead) + "<p:presentationPr " +
                                                kPptxNamespaces + ">" + deck.ShowProperties +
                                                "</p:presentationPr>"});
    // A master with a scheme background and an empty shape tree. Its text styles take the title
    // and body fonts from the theme's major (+mj-lt) and minor (+mn-lt) fonts, which Theme fills
    // from the deck.
    members.push_back(
        {"ppt/slideMasters/slideMaster1.xml",
         std::string(kXmlHead) + "<p:sldMaster " + kPptxNamespaces +
             "><p:cSld><p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg>"
             "<p:spTree>" +
             kEmptyTree +
             "</p:spTree></p:cSld><p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" "
             "accent1=\"accent1\" accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" "
             "accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>"
             "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst>"
             "<p:txStyles><p:titleStyle><a:lvl1pPr><a:defRPr sz=\"4400\"><a:latin "
             "typeface=\"+mj-lt\"/></a:defRPr></a:lvl1pPr></p:titleStyle><p:bodyStyle><a:lvl1pPr>"
             "<a:defRPr sz=\"2800\"><a:latin typeface=\"+mn-lt\"/></a:defRPr></a:lvl1pPr>"
             "</p:bodyStyle></p:txStyles></p:sldMaster>"});
    members.push_back(
        {"ppt/slideMasters/_rels/slideMaster1.xml.rels",
         Relationships(PptxRelationship("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
                       PptxRelationship("rId2", "theme", "../theme/theme1.xml"))});
    // The layout's prompt texts are no slide's text.
    members.push_back({"ppt/slideLayouts/slideLayout1.xml",
                       std::string(kXmlHead) + "<p:sldLayout " + kPptxNamespaces +
                           " type=\"title\"><p:cSld name=\"Title\"><p:spTree>" + kEmptyTree +
                           PptxTextShape(2, {"Click to add title"}, "ctrTitle") +
                           "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>"
                           "</p:sldLayout>"});
    members.push_back({"ppt/slideLayouts/_rels/slideLayout1.xml.rels",
                       Relationships(PptxRelationship("rId1", "slideMaster",
                                                      "../slideMasters/slideMaster1.xml"))});
    // The theme both the presentation and the master point to.
    members.push_back({"ppt/theme/theme1.xml", Theme(deck)});
    for (std::size_t i = 1; i <= deck.Slides.size(); ++i) {
        const PptxSlide& slide = deck.Slides[i - 1];
        const std::string n = std::to_string(i);
        // Each slide refers to the single layout as rId1, followed by its own relationships. Ids
        // within one relationships part have to be unique, so slide.Relationships has to avoid
        // rId1 and, on a slide with notes, rIdNotes.
        std::string relationships =
            PptxRelationship("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
            slide.Relationships;
        // The notes part keeps the note as one body paragraph and points back to its slide.
        if (!slide.Notes.empty()) {
            relationships += PptxRelationship("rIdNotes", "notesSlide",
                                              "../notesSlides/notesSlide" + n + ".xml");
            members.push_back({"ppt/notesSlides/notesSlide" + n + ".xml",
                               std::string(kXmlHead) + "<p:notes " + kPptxNamespaces +
                                   "><p:cSld><p:spTree>" + kEmptyTree +
                                   PptxTextShape(2, {slide.Notes}, "body") +
                                   "</p:spTree></p:cSld></p:notes>"});
            members.push_back(
                {"ppt/notesSlides/_rels/notesSlide" + n + ".xml.rels",
                 Relationships(PptxRelationship("rId1", "slide", "../slides/slide" + n + ".xml"))});
        }
        // SlideAttributes is placed raw in the slide's tag after a space, and Transition after the
        // colour map override, which is where a slide's transition element follows it.
        members.push_back({"ppt/slides/slide" + n + ".xml",
                           std::string(kXmlHead) + "<p:sld " + kPptxNamespaces + " " +
                               slide.SlideAttributes + "><p:cSld><p:spTree>" + kEmptyTree +
                               slide.Shapes +
                               "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/>"
                               "</p:clrMapOvr>" +
                               slide.Transition + "</p:sld>"});
        members.push_back(
            {"ppt/slides/_rels/slide" + n + ".xml.rels", Relationships(relationships)});
    }
    // Media are added under their own names, which are their paths in the package, for example a
    // name under ppt/media that a slide relationship targets.
    members.insert(members.end(), deck.Media.begin(), deck.Media.end());
    return members;
}

// The .pptx's bytes, made the same way every time because ZipBytes fixes each member's time.
std::string PptxBytes(const Pptx& deck) {
    return ZipBytes(PptxMembers(deck));
}

// -- ODF --------------------------------------------------------------------

namespace {

// Closes with office:version, so the string is meant to be placed inside a root tag, as both
// content.xml and the flat document do.
constexpr char kOdfNamespaces[] =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
    "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\" "
    "xmlns:smil=\"urn:oasis:names:tc:opendocument:xmlns:smil-compatible:1.0\" "
    "xmlns:anim=\"urn:oasis:names:tc:opendocument:xmlns:animation:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.3\"";

// The generator is always written; dc:language is written only when MetaLanguage is given.
std::string OdpMeta(const Odp& deck) {
    return "<office:meta><meta:generator>SlidePub tests</meta:generator>" +
           (deck.MetaLanguage.empty() ? std::string()
                                      : "<dc:language>" + deck.MetaLanguage + "</dc:language>") +
           "</office:meta>";
}

std::string OdpFontFaces() {
    return "<office:font-face-decls><style:font-face style:name=\"Sans\" "
           "svg:font-family=\"'Liberation Sans'\"/><style:font-face style:name=\"Gill\" "
           "svg:font-family=\"'Gill Sans MT'\"/></office:font-face-decls>";
}

// DefaultLanguage is inserted raw into the default text properties, so it is attribute text such
// as fo:language="de" fo:country="DE", or empty.
std::string OdpCommonStyles(const Odp& deck) {
    return "<office:styles><style:default-style style:family=\"graphic\"><style:text-properties "
           "style:font-name=\"Sans\" " +
           deck.DefaultLanguage +
           "/></style:default-style><style:style style:name=\"Default-title\" "
           "style:family=\"presentation\"><style:text-properties style:font-name=\"Sans\" "
           "fo:font-size=\"44pt\"/></style:style></office:styles>";
}

constexpr char kOdpPageLayout[] =
    "<style:page-layout style:name=\"PM1\"><style:page-layout-properties fo:margin-top=\"0cm\" "
    "fo:margin-bottom=\"0cm\" fo:margin-left=\"0cm\" fo:margin-right=\"0cm\" "
    "fo:page-width=\"28cm\" fo:page-height=\"15.75cm\" "
    "style:print-orientation=\"landscape\"/></style:page-layout>";
constexpr char kOdpMasterStyles[] =
    "<office:master-styles><style:master-page style:name=\"Default\" "
    "style:page-layout-name=\"PM1\"/></office:master-styles>";

// T1 is a span style with its own font and language, for OdpTextFrame's spanStyle; gr1 is the
// frame style every text frame uses. Each page i gets a drawing-page style dp<i> carrying that
// page's PageProperties. A visibility set there is how a page is hidden, which is the attribute
// the corpus test counts by.
std::string OdpAutomaticStyles(const Odp& deck) {
    std::string styles =
        "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties "
        "style:font-name=\"Gill\" fo:language=\"fr\" fo:country=\"CA\"/></style:style>"
        "<style:style style:name=\"gr1\" style:family=\"graphic\"><style:graphic-properties "
        "draw:stroke=\"none\" draw:fill=\"none\"/></style:style>";
    for (std::size_t i = 1; i <= deck.Pages.size(); ++i)
        styles += "<style:style style:name=\"dp" + std::to_string(i) +
                  "\" style:family=\"drawing-page\"><style:drawing-page-properties " +
                  deck.Pages[i - 1].PageProperties + "/></style:style>";
    return styles + deck.AutomaticStyles;
}

// Pages are named page<i>, with ids id<i>, and use the style dp<i> that OdpAutomaticStyles made
// for the same index, so the i-th page's properties reach the i-th page.
std::string OdpBody(const Odp& deck) {
    std::string pages;
    for (std::size_t i = 1; i <= deck.Pages.size(); ++i) {
        const OdpPage& page = deck.Pages[i - 1];
        const std::string n = std::to_string(i);
        // The page's shapes are followed by its timing; an OdpTiming result goes here.
        pages += "<draw:page draw:name=\"page" + n + "\" draw:style-name=\"dp" + n +
                 "\" draw:master-page-name=\"Default\" draw:id=\"id" + n + "\">" + page.Shapes +
                 page.Timing;
        // A note becomes one frame of class "notes" inside presentation:notes; pages without a
        // note have none.
        if (!page.Notes.empty())
            pages += "<presentation:notes>" + OdpTextFrame({page.Notes}, "notes") +
                     "</presentation:notes>";
        pages += "</draw:page>";
    }
    // Settings is placed raw as attributes of presentation:settings, and CustomShows as its
    // content.
    return "<office:body><office:presentation>" + pages + "<presentation:settings " +
           deck.Settings + ">" + deck.CustomShows +
           "</presentation:settings></office:presentation></office:body>";
}

}  // namespace

// A fixed-size frame with one paragraph per string, escaped. spanStyle, when given, wraps each
// paragraph's text in a span of that style, T1 for instance. klass, when given, becomes the
// presentation:class, such as "title" or "notes".
std::string OdpTextFrame(const std::vector<std::string>& paragraphs, const std::string& klass,
                         const std::string& spanStyle) {
    std::string body;
    for (const std::string& paragraph : paragraphs) {
        body += spanStyle.empty() ? "<text:p>" + Escaped(paragraph) + "</text:p>"
                                  : "<text:p><text:span text:style-name=\"" + spanStyle + "\">" +
                                        Escaped(paragraph) + "</text:span></text:p>";
    }
    return "<draw:frame draw:style-name=\"gr1\"" +
           (klass.empty() ? std::string() : " presentation:class=\"" + klass + "\"") +
           " svg:width=\"24cm\" svg:height=\"4cm\" svg:x=\"2cm\" svg:y=\"2cm\"><draw:text-box>" +
           body + "</draw:text-box></draw:frame>";
}

// One effect: `begin` is its SMIL start within its link, for example "0s" or "0.5s", and
// `attributes` holds its node type and preset.
std::string OdpEffect(const std::string& attributes, const std::string& begin,
                      const std::string& behaviours) {
    return "<anim:par smil:begin=\"" + begin + "\" smil:fill=\"hold\" " + attributes + ">" +
           behaviours + "</anim:par>";
}

// Each group and each link nests in an anim:par with its own begin, mirroring the click groups and
// links of PptxSequence; a group begun by "next" waits for a click.
std::string OdpSequence(const std::vector<OdpClickGroup>& groups, const std::string& nodeType) {
    std::string clicks;
    for (const OdpClickGroup& group : groups) {
        clicks += "<anim:par smil:begin=\"" + group.Begin + "\" smil:fill=\"hold\">";
        for (const OdpLink& link : group.Links) {
            clicks += "<anim:par smil:begin=\"" + link.Begin + "\" smil:fill=\"hold\">";
            for (const std::string& effect : link.Effects) clicks += effect;
            clicks += "</anim:par>";
        }
        clicks += "</anim:par>";
    }
    return "<anim:seq smil:dur=\"indefinite\" presentation:node-type=\"" + nodeType + "\">" +
           clicks + "</anim:seq>";
}

// The root node the sequences are placed in; its result goes into a page's Timing.
std::string OdpTiming(const std::string& sequences) {
    return "<anim:par smil:dur=\"indefinite\" smil:restart=\"never\" "
           "presentation:node-type=\"timing-root\">" +
           sequences + "</anim:par>";
}

// The parts of an .odp in the order they are archived: the mimetype, content, styles, meta, the
// media, and the manifest last, which lists all parts but itself and the mimetype.
std::vector<Member> OdpMembers(const Odp& deck) {
    // ODF's XML head, without the standalone declaration the OOXML parts carry.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    std::string manifest =
        head +
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.3\"><manifest:file-entry manifest:full-path=\"/\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.presentation\"/>";
    for (const char* part : {"content.xml", "styles.xml", "meta.xml"})
        manifest += std::string("<manifest:file-entry manifest:full-path=\"") + part +
                    "\" manifest:media-type=\"text/xml\"/>";
    for (const Member& member : deck.Media) {
        // The extension is what follows the last dot: "media/clip.mp4" gives "mp4". A name with no
        // dot makes find_last_of return npos, and npos + 1 is 0, so the whole name is taken and
        // the type falls back to application/octet-stream.
        const std::string extension = member.Name.substr(member.Name.find_last_of('.') + 1);
        const std::string type = extension == "png"   ? "image/png"
                                 : extension == "mp4" ? "video/mp4"
                                 : extension == "mp3" ? "audio/mpeg"
                                                      : "application/octet-stream";
        manifest += "<manifest:file-entry manifest:full-path=\"" + member.Name +
                    "\" manifest:media-type=\"" + type + "\"/>";
    }
    manifest += "</manifest:manifest>";

    std::vector<Member> members;
    // The type first and stored, so that it can be read at a fixed offset.
    members.push_back({"mimetype", "application/vnd.oasis.opendocument.presentation", true});
    members.push_back({"content.xml", head + "<office:document-content " + kOdfNamespaces + ">" +
                                          OdpFontFaces() + "<office:automatic-styles>" +
                                          OdpAutomaticStyles(deck) + "</office:automatic-styles>" +
                                          OdpBody(deck) + "</office:document-content>"});
    // styles.xml holds the page layout PM1 and the master page Default that every page in
    // content.xml refers to.
    members.push_back({"styles.xml", head + "<office:document-styles " + kOdfNamespaces + ">" +
                                         OdpFontFaces() + OdpCommonStyles(deck) +
                                         "<office:automatic-styles>" + kOdpPageLayout +
                                         "</office:automatic-styles>" + kOdpMasterStyles +
                                         "</office:document-styles>"});
    members.push_back({"meta.xml", head + "<office:document-meta " + kOdfNamespaces + ">" +
                                       OdpMeta(deck) + "</office:document-meta>"});
    // Media come after the three XML parts under their own names, which match the manifest entries
    // written above.
    members.insert(members.end(), deck.Media.begin(), deck.Media.end());
    members.push_back({"META-INF/manifest.xml", manifest});
    return members;
}

// Turns an .odp's member list into one whose content, styles and meta no longer read as XML, and
// whose manifest describes those three parts as encrypted. The mimetype and media are left as they
// are.
std::vector<Member> PasswordProtected(std::vector<Member> members) {
    const std::vector<std::string> parts = {"content.xml", "styles.xml", "meta.xml"};
    // A fixed seed, so the scrambled bytes are the same in every run. Each byte takes the next
    // number, so the result depends on the order and the lengths of the parts. Each part keeps its
    // length.
    std::mt19937 scramble(20261213);
    for (Member& member : members) {
        if (std::find(parts.begin(), parts.end(), member.Name) == parts.end()) continue;
        for (char& c : member.Bytes) c = static_cast<char>(scramble() & 0xFF);
    }
    // The self-closing manifest entry of each part is replaced by an open entry that holds
    // encryption data. This matches only the exact form OdpMembers writes; a part whose entry is
    // not found is skipped.
    for (Member& member : members) {
        if (member.Name != "META-INF/manifest.xml") continue;
        for (const std::string& part : parts) {
            const std::string plain =
                "manifest:full-path=\"" + part + "\" manifest:media-type=\"text/xml\"/>";
            const std::size_t at = member.Bytes.find(plain);
            if (at == std::string::npos) continue;
            member.Bytes.replace(
                at, plain.size(),
                "manifest:full-path=\"" + part +
                    "\" manifest:media-type=\"text/xml\"><manifest:encryption-data "
                    "manifest:checksum-type=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0#"
                    "sha256-1k\" manifest:checksum=\"AAAA\"><manifest:algorithm "
                    "manifest:algorithm-name=\"http://www.w3.org/2001/04/xmlenc#aes256-cbc\" "
                    "manifest:initialisation-vector=\"AAAA\"/><manifest:start-key-generation "
                    "manifest:start-key-generation-name=\"http://www.w3.org/2000/09/"
                    "xmldsig#sha256\" manifest:key-size=\"32\"/><manifest:key-derivation "
                    "manifest:key-derivation-name=\"PBKDF2\" manifest:key-size=\"32\" "
                    "manifest:iteration-count=\"100000\" manifest:salt=\"AAAA\"/>"
                    "</manifest:encryption-data></manifest:file-entry>");
        }
    }
    return members;
}

// The .odp's bytes; its mimetype member is stored, as OdpMembers marks it.
std::string OdpBytes(const Odp& deck) {
    return ZipBytes(OdpMembers(deck));
}

// The same content as OdpMembers in one XML document: meta, fonts, common styles, then the page
// layout together with the content's automatic styles, the master styles and the body. Media
// members are not part of it.
std::string FodpBytes(const Odp& deck) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document " +
           std::string(kOdfNamespaces) +
           " office:mimetype=\"application/vnd.oasis.opendocument.presentation\">" + OdpMeta(deck) +
           OdpFontFaces() + OdpCommonStyles(deck) + "<office:automatic-styles>" + kOdpPageLayout +
           OdpAutomaticStyles(deck) + "</office:automatic-styles>" + kOdpMasterStyles +
           OdpBody(deck) + "</office:document>";
}

// -- Builds -------------------------------------------------------------------

std::string PptxBuildTiming(const std::vector<BuildStep>& steps) {
    // A main sequence with one click group per step, each fading its target in: visibility is set,
    // then a 500 ms fade runs. The result is a whole p:timing that numbers its own nodes and does
    // not go through PptxTiming.
    std::string groups;
    // The root is 1 and the main sequence 2, so node() hands out ids from 3. Each step takes five
    // ids: with two steps, the first uses 3 to 7 and the second 8 to 12.
    int id = 2;
    for (const BuildStep& step : steps) {
        std::string target = "<p:spTgt spid=\"" + step.Target + "\">";
        // A FirstParagraph of 0 or more narrows the target to the paragraph range up to
        // LastParagraph; a negative one targets the whole shape.
        if (step.FirstParagraph >= 0)
            target += "<p:txEl><p:pRg st=\"" + std::to_string(step.FirstParagraph) + "\" end=\"" +
                      std::to_string(step.LastParagraph) + "\"/></p:txEl>";
        target += "</p:spTgt>";
        auto node = [&] { return std::to_string(++id); };
        groups += "<p:par><p:cTn id=\"" + node() +
                  "\" fill=\"hold\"><p:stCondLst><p:cond delay=\"indefinite\"/></p:stCondLst>"
                  "<p:childTnLst><p:par><p:cTn id=\"" +
                  node() +
                  "\" fill=\"hold\"><p:stCondLst><p:cond delay=\"0\"/></p:stCondLst><p:childTnLst>"
                  "<p:par><p:cTn id=\"" +
                  node() +
                  "\" presetID=\"10\" presetClass=\"entr\" presetSubtype=\"0\" fill=\"hold\" "
                  "nodeType=\"clickEffect\"><p:stCondLst><p:cond delay=\"0\"/></p:stCondLst>"
                  "<p:childTnLst><p:set><p:cBhvr><p:cTn id=\"" +
                  node() +
                  "\" dur=\"1\" fill=\"hold\"><p:stCondLst><p:cond delay=\"0\"/></p:stCondLst>"
                  "</p:cTn><p:tgtEl>" +
                  target +
                  "</p:tgtEl><p:attrNameLst><p:attrName>style.visibility</p:attrName>"
                  "</p:attrNameLst></p:cBhvr><p:to><p:strVal val=\"visible\"/></p:to></p:set>"
                  "<p:animEffect transition=\"in\" filter=\"fade\"><p:cBhvr><p:cTn id=\"" +
                  node() + "\" dur=\"500\"/><p:tgtEl>" + target +
                  "</p:tgtEl></p:cBhvr></p:animEffect></p:childTnLst></p:cTn></p:par>"
                  "</p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:par>";
    }
    return "<p:timing><p:tnLst><p:par><p:cTn id=\"1\" dur=\"indefinite\" restart=\"never\" "
           "nodeType=\"tmRoot\"><p:childTnLst><p:seq concurrent=\"1\" nextAc=\"seek\"><p:cTn "
           "id=\"2\" dur=\"indefinite\" nodeType=\"mainSeq\"><p:childTnLst>" +
           groups +
           "</p:childTnLst></p:cTn><p:prevCondLst><p:cond evt=\"onPrev\" delay=\"0\"><p:tgtEl>"
           "<p:sldTgt/></p:tgtEl></p:cond></p:prevCondLst><p:nextCondLst><p:cond evt=\"onNext\" "
           "delay=\"0\"><p:tgtEl><p:sldTgt/></p:tgtEl></p:cond></p:nextCondLst></p:seq>"
           "</p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>";
}

// The ODF counterpart of PptxBuildTiming: each step begins on "next", a click, sets its target
// visible and crossfades it in over 0.5 s. Target is the shape's id as written in its draw:id or
// xml:id, not a shape number.
std::string OdpBuildTiming(const std::vector<BuildStep>& steps) {
    std::string groups;
    for (const BuildStep& step : steps) {
        groups +=
            "<anim:par smil:begin=\"next\" smil:fill=\"hold\"><anim:par smil:begin=\"0s\" "
            "smil:fill=\"hold\"><anim:par smil:begin=\"0s\" smil:fill=\"hold\" "
            "presentation:node-type=\"on-click\" presentation:preset-class=\"entrance\" "
            "presentation:preset-id=\"ooo-entrance-fade-in\"><anim:set smil:begin=\"0s\" "
            "smil:dur=\"0.001s\" smil:fill=\"hold\" smil:targetElement=\"" +
            step.Target +
            "\" smil:attributeName=\"visibility\" smil:to=\"visible\"/><anim:transitionFilter "
            "smil:dur=\"0.5s\" smil:targetElement=\"" +
            step.Target +
            "\" smil:type=\"fade\" smil:subtype=\"crossfade\"/></anim:par></anim:par></anim:par>";
    }
    // Root and main sequence as OdpTiming and OdpSequence would write them around these groups.
    return "<anim:par smil:dur=\"indefinite\" smil:restart=\"never\" "
           "presentation:node-type=\"timing-root\"><anim:seq smil:dur=\"indefinite\" "
           "presentation:node-type=\"main-sequence\">" +
           groups + "</anim:seq></anim:par>";
}

// -- Pictures and media -------------------------------------------------------

std::string FfmpegBytes(const std::vector<std::string>& args, const std::string& extension) {
    // Runs ffmpeg in a temporary folder and returns the bytes of its output, whose format ffmpeg
    // takes from the extension. A failing run marks the test failed.
    testing_support::TempFolder folder;
    const fs::path out = folder.Path() / ("made." + extension);
    // Quiet output, errors only, and no reading from standard input, so that a run cannot wait on
    // the terminal.
    std::vector<std::string> all = {"-hide_banner", "-loglevel", "error", "-nostdin"};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back(out.string());
    const testing_support::BinaryRun run =
        testing_support::RunProgram("/usr/bin/ffmpeg", all, folder.Path());
    // The exit status and ffmpeg's error text are checked, but the bytes are still read and
    // returned.
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return testing_support::ReadBytes(out);
}

// A single frame of one colour at width by height, so colour "red", width 32 and height 18 give a
// 32x18 PNG.
std::string PicturePng(const std::string& colour, int width, int height) {
    return FfmpegBytes(
        {"-f", "lavfi", "-i",
         "color=c=" + colour + ":s=" + std::to_string(width) + "x" + std::to_string(height),
         "-frames:v", "1"},
        "png");
}

// One second of a test pattern at 160x120 and 10 frames per second in H.264 with yuv420p.
// +faststart moves the index to the front of the file.
std::string VideoMp4() {
    return FfmpegBytes({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-t", "1", "-pix_fmt",
                        "yuv420p", "-c:v", "libx264", "-movflags", "+faststart"},
                       "mp4");
}

// One second of a 440 Hz sine tone, encoded as MP3.
std::string SoundMp3() {
    return FfmpegBytes({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "libmp3lame"},
                       "mp3");
}

// A PDF of `pages` pages, each 320 by 180 points and each coloured differently. Object references
// count from 1 in the order the objects are pushed: the catalog is 1, the page tree is 2, page i
// is 3 + 2i and its content stream is 4 + 2i.
std::string ColourPagesPdf(int pages) {
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    // For 2 pages the kids are "3 0 R 5 0 R ", and their content streams become objects 4 and 6.
    for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) +
                      " >>");
    for (int i = 0; i < pages; ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 320 180] /Contents " +
                          std::to_string(4 + 2 * i) + " 0 R >>");
        char content[96];
        // Red is (i % 10) / 10 and green is (i % 7) / 7 over the whole page, and a blue bar 10 + i
        // % 280 points wide is drawn above it. Page 3 gives "0.30 0.43 0.5 rg" and a bar 13 wide.
        // Any two of the first 70 pages differ in colour, and the bar width tells apart pages
        // whose indices differ by less than 280. The longest line has about 62 characters, so it
        // fits the 96-byte buffer.
        std::snprintf(content, sizeof content,
                      "%.2f %.2f 0.5 rg 0 0 320 180 re f 0 0 1 rg 20 20 %d 40 re f",
                      (i % 10) / 10.0, (i % 7) / 7.0, 10 + i % 280);
        objects.push_back(testing_support::PdfStream(content));
    }
    return testing_support::PdfOfObjects(objects);
}

}  // namespace test_decks
