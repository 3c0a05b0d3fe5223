#include "exporter/render/link_free_copy.h"

#include <zip.h>

#include <filesystem>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "exporter/deck/deck_package.h"
#include "text/hex.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kXlinkNamespace = "http://www.w3.org/1999/xlink";
constexpr std::string_view kFormNamespaces[] = {"urn:oasis:names:tc:opendocument:xmlns:form:1.0",
                                                "http://openoffice.org/2000/form"};

// An element's or attribute's name split at its prefix.
std::pair<std::string_view, std::string_view> SplitName(std::string_view name) {
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos) return {{}, name};
    return {name.substr(0, colon), name.substr(colon + 1)};
}

// True when the text holds "&name;", which pugixml leaves as it is for an
// entity it does not know.
bool HoldsEntityReference(std::string_view text) {
    auto nameChar = [](char c, bool first) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
               static_cast<unsigned char>(c) >= 0x80 ||
               (!first && ((c >= '0' && c <= '9') || c == '.' || c == '-'));
    };
    for (std::size_t amp = text.find('&'); amp != std::string_view::npos;
         amp = text.find('&', amp + 1)) {
        std::size_t end = amp + 1;
        while (end < text.size() && nameChar(text[end], end == amp + 1)) ++end;
        if (end > amp + 1 && end < text.size() && text[end] == ';') return true;
    }
    return false;
}

// Takes the outside references out of the element and everything below it;
// the namespaces in scope are those of its ancestors. False when the tree
// nests deeper than a deck may.
class PartCleaner {
  public:
    bool Clean(pugi::xml_node element, int depth) {
        if (depth > package_bounds::kMaxXmlDepth) return false;
        const std::size_t scope = bindings_.size();
        for (pugi::xml_attribute attribute : element.attributes()) {
            const std::string_view name = attribute.name();
            if (name == "xmlns") continue;
            if (name.substr(0, 6) == "xmlns:")
                bindings_.emplace_back(std::string(name.substr(6)), attribute.value());
        }
        // A hyperlink is followed only when someone clicks it.
        const bool hyperlink = SplitName(element.name()).second == "a";
        for (pugi::xml_attribute attribute = element.first_attribute(); attribute;) {
            const pugi::xml_attribute next = attribute.next_attribute();
            const auto [prefix, local] = SplitName(attribute.name());
            const std::string_view space = prefix.empty() ? std::string_view() : Namespace(prefix);
            const bool fetched = (local == "href" && space == kXlinkNamespace && !hyperlink) ||
                                 (local == "image-data" &&
                                  (space == kFormNamespaces[0] || space == kFormNamespaces[1]));
            // An entity of the part's own that pugixml leaves unexpanded may
            // expand to anything in LibreOffice's parser.
            const std::string_view value = attribute.value();
            if (fetched && (PointsOutsidePackage(value) || HoldsEntityReference(value))) {
                element.remove_attribute(attribute);
                changed_ = true;
            }
            attribute = next;
        }
        for (pugi::xml_node child : element.children()) {
            if (child.type() == pugi::node_element && !Clean(child, depth + 1)) return false;
        }
        bindings_.resize(scope);
        return true;
    }
    bool Changed() const { return changed_; }

  private:
    std::string_view Namespace(std::string_view prefix) const {
        for (auto binding = bindings_.rbegin(); binding != bindings_.rend(); ++binding)
            if (binding->first == prefix) return binding->second;
        return {};
    }

    std::vector<std::pair<std::string, std::string>> bindings_;
    bool changed_ = false;
};

// A reading that gives up at the first fault may have acted on what came
// before it: bytes that are no XML may still have named a file to fetch,
// unless they hold no reference, no attribute of a form's picture and no
// entity.
bool MayNameAReference(std::string_view bytes) {
    for (std::string_view word : {"href", "image-data", "&"})
        if (bytes.find(word) != std::string_view::npos) return true;
    return false;
}

bool IsXmlMember(std::string_view name) {
    return name.size() >= 4 && name.substr(name.size() - 4) == ".xml";
}

}  // namespace

bool PointsOutsidePackage(std::string_view reference) {
    std::string path = PercentDecoded(reference);
    if (path.empty() || path.rfind("vnd.sun.star.", 0) == 0) return false;
    if (path.front() == '/' || path.front() == '\\') return true;
    const std::size_t colon = path.find(':');
    if (colon != std::string::npos && path.find_first_of("/\\?#") > colon) return true;
    // A relative path that climbs above the package's root, however it goes.
    int depth = 0;
    std::stringstream segments(path);
    std::string segment;
    while (std::getline(segments, segment, '/')) {
        std::stringstream parts(segment);
        std::string part;
        while (std::getline(parts, part, '\\')) {
            if (part == "..") {
                if (--depth < 0) return true;
            } else if (!part.empty() && part != ".") {
                ++depth;
            }
        }
    }
    return false;
}

LinkFreeCopy WriteLinkFreeCopy(const std::string& deckFile, const std::string& copyFile) {
    DeckPackage package = DeckPackage::OpenFile(deckFile);
    auto notAPackage = [&](PackageFault fault, const std::string& member) {
        package.Fail(fault, member);
        return LinkFreeCopy{LinkFreeOutcome::NotAPackage, package.Problem()};
    };
    if (!package.Sound()) return notAPackage(PackageFault::None, {});
    std::map<std::string, std::string> cleaned;
    for (const std::string& member : package.Members()) {
        if (!IsXmlMember(member)) continue;
        // A damaged member is LibreOffice's to judge, as it is in the deck:
        // the parts the show needs were read whole before.
        const std::optional<std::string> bytes = package.ReadIfSound(member);
        if (!bytes) continue;
        pugi::xml_document document;
        // Parsed to be written again as it was: blanks, comments, the
        // declaration and the document type kept.
        const pugi::xml_parse_result parsed = document.load_buffer(
            bytes->data(), bytes->size(), pugi::parse_full | pugi::parse_ws_pcdata);
        // A part that is no XML (older LibreOffice and OpenOffice leave an
        // empty Configurations2/accelerator/current.xml in most decks)
        // fails LibreOffice's reading too; it stays as it is where it cannot
        // name anything to fetch.
        if (!parsed && !MayNameAReference(*bytes)) continue;
        if (!parsed) return notAPackage(PackageFault::BadPart, member);
        PartCleaner cleaner;
        if (!cleaner.Clean(document.document_element(), 0))
            return notAPackage(PackageFault::BadPart, member);
        // Entities declared in the part itself could expand to a link that
        // pugixml never sees; an OpenDocument part declares none.
        bool entities = false;
        for (pugi::xml_node node = document.first_child(); node;) {
            const pugi::xml_node next = node.next_sibling();
            if (node.type() == pugi::node_doctype &&
                std::string_view(node.value()).find('[') != std::string_view::npos) {
                document.remove_child(node);
                entities = true;
            }
            node = next;
        }
        if (!cleaner.Changed() && !entities) continue;
        std::ostringstream written;
        // In the encoding its declaration names.
        document.save(written, "", pugi::format_raw, parsed.encoding);
        cleaned.emplace(member, written.str());
    }
    if (cleaned.empty()) return {LinkFreeOutcome::NotNeeded, {}};

    std::error_code error;
    fs::copy_file(deckFile, copyFile, fs::copy_options::overwrite_existing, error);
    if (error) return {LinkFreeOutcome::WriteFailed, {}};
    int zipError = 0;
    zip_t* zip = zip_open(copyFile.c_str(), 0, &zipError);
    if (zip == nullptr) return {LinkFreeOutcome::WriteFailed, {}};
    for (const auto& [member, bytes] : cleaned) {
        const zip_int64_t index = zip_name_locate(zip, member.c_str(), ZIP_FL_ENC_RAW);
        zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        if (index < 0 || source == nullptr ||
            zip_file_replace(zip, static_cast<zip_uint64_t>(index), source, 0) != 0) {
            if (source != nullptr) zip_source_free(source);
            zip_discard(zip);
            return {LinkFreeOutcome::WriteFailed, {}};
        }
    }
    // The new bytes are read as the archive is written, while `cleaned` lives.
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        return {LinkFreeOutcome::WriteFailed, {}};
    }
    return {LinkFreeOutcome::Written, {}};
}
