#include "exporter/deck/xml_part.h"

#include <cstring>
#include <utility>
#include <vector>

#include "exporter/deck/deck_package.h"

namespace {

struct KnownNamespace {
    const char* Uri;
    const char* Prefix;  // "" for the package's own unprefixed elements
};

// The namespaces the readers look at, and the prefix each gets.
constexpr KnownNamespace kKnownNamespaces[] = {
    // OOXML, transitional and strict
    {"http://schemas.openxmlformats.org/presentationml/2006/main", "p"},
    {"http://purl.oclc.org/ooxml/presentationml/main", "p"},
    {"http://schemas.openxmlformats.org/drawingml/2006/main", "a"},
    {"http://purl.oclc.org/ooxml/drawingml/main", "a"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", "r"},
    {"http://purl.oclc.org/ooxml/officeDocument/relationships", "r"},
    {"http://schemas.openxmlformats.org/markup-compatibility/2006", "mc"},
    {"http://schemas.microsoft.com/office/powerpoint/2010/main", "p14"},
    {"http://schemas.microsoft.com/office/powerpoint/2012/main", "p15"},
    {"http://schemas.microsoft.com/office/drawing/2010/main", "a14"},
    {"http://schemas.openxmlformats.org/package/2006/relationships", ""},
    {"http://schemas.openxmlformats.org/package/2006/content-types", ""},
    {"http://schemas.openxmlformats.org/package/2006/metadata/core-properties", "cp"},
    {"http://purl.org/dc/elements/1.1/", "dc"},
    {"http://purl.org/dc/terms/", "dcterms"},
    // ODF
    {"urn:oasis:names:tc:opendocument:xmlns:office:1.0", "office"},
    {"urn:oasis:names:tc:opendocument:xmlns:style:1.0", "style"},
    {"urn:oasis:names:tc:opendocument:xmlns:text:1.0", "text"},
    {"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0", "draw"},
    {"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0", "presentation"},
    {"urn:oasis:names:tc:opendocument:xmlns:smil-compatible:1.0", "smil"},
    {"urn:oasis:names:tc:opendocument:xmlns:animation:1.0", "anim"},
    {"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0", "fo"},
    {"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0", "svg"},
    {"urn:oasis:names:tc:opendocument:xmlns:table:1.0", "table"},
    {"urn:oasis:names:tc:opendocument:xmlns:meta:1.0", "meta"},
    {"urn:oasis:names:tc:opendocument:xmlns:config:1.0", "config"},
    {"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0", "manifest"},
    {"http://www.w3.org/1999/xlink", "xlink"},
    {"http://www.w3.org/XML/1998/namespace", "xml"},
};

// The in-scope bindings of prefixes ("" the default namespace), innermost
// last.
struct Binding {
    std::string Prefix;
    std::string Uri;
};

const char* CanonicalPrefix(const std::vector<Binding>& scope, std::string_view prefix) {
    // "xml" is bound by definition and never declared.
    if (prefix == "xml") return "xml";
    for (auto binding = scope.rbegin(); binding != scope.rend(); ++binding) {
        if (binding->Prefix != prefix) continue;
        for (const KnownNamespace& known : kKnownNamespaces) {
            if (binding->Uri == known.Uri) return known.Prefix;
        }
        return binding->Uri.empty() ? "" : "?";
    }
    // An undeclared prefix is no namespace the readers know; no prefix at
    // all is no namespace.
    return prefix.empty() ? "" : "?";
}

std::string Canonical(const char* prefix, std::string_view local) {
    std::string name = prefix;
    if (!name.empty()) name += ':';
    name += local;
    return name;
}

// "p14 v" with the prefixes' canonical names.
std::string CanonicalRequires(const std::vector<Binding>& scope, std::string_view required) {
    std::string result;
    std::size_t start = 0;
    while (start < required.size()) {
        std::size_t end = required.find_first_of(" \t\r\n", start);
        if (end == std::string_view::npos) end = required.size();
        if (end > start) {
            if (!result.empty()) result += ' ';
            const char* prefix = CanonicalPrefix(scope, required.substr(start, end - start));
            result += *prefix == '\0' ? "?" : prefix;
        }
        start = end + 1;
    }
    return result;
}

bool Canonicalise(pugi::xml_node root) {
    std::vector<Binding> scope;
    struct Step {
        pugi::xml_node Node;
        std::size_t ScopeSize;
        int Depth;
    };
    std::vector<Step> pending{{root, 0, 1}};
    while (!pending.empty()) {
        const Step step = pending.back();
        pending.pop_back();
        if (step.Depth > package_bounds::kMaxXmlDepth) return false;
        scope.resize(step.ScopeSize);
        pugi::xml_node node = step.Node;
        for (pugi::xml_attribute attribute : node.attributes()) {
            const std::string_view name = attribute.name();
            if (name == "xmlns") scope.push_back({"", attribute.value()});
            if (name.substr(0, 6) == "xmlns:")
                scope.push_back({std::string(name.substr(6)), attribute.value()});
        }
        auto split = [](std::string_view name) {
            const std::size_t colon = name.find(':');
            return colon == std::string_view::npos
                       ? std::pair<std::string_view, std::string_view>("", name)
                       : std::pair(name.substr(0, colon), name.substr(colon + 1));
        };
        const auto [prefix, local] = split(node.name());
        node.set_name(Canonical(CanonicalPrefix(scope, prefix), local).c_str());
        for (pugi::xml_attribute attribute : node.attributes()) {
            const std::string_view name = attribute.name();
            if (name == "xmlns" || name.substr(0, 6) == "xmlns:") continue;
            const auto [attributePrefix, attributeLocal] = split(name);
            // An attribute without a prefix is in no namespace, whatever the
            // default namespace is.
            if (attributePrefix.empty()) continue;
            attribute.set_name(
                Canonical(CanonicalPrefix(scope, attributePrefix), attributeLocal).c_str());
        }
        if (std::strcmp(node.name(), "mc:Choice") == 0) {
            if (pugi::xml_attribute required = node.attribute("Requires"))
                required.set_value(CanonicalRequires(scope, required.value()).c_str());
        }
        for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling()) {
            if (child.type() == pugi::node_element)
                pending.push_back({child, scope.size(), step.Depth + 1});
        }
    }
    return true;
}

}  // namespace

XmlPart ParseXmlPart(std::string_view bytes) {
    XmlPart part;
    auto document = std::make_unique<pugi::xml_document>();
    // Whitespace between runs is text: "<a:t> </a:t>" is the blank between
    // two words.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
    if (!document->load_buffer(bytes.data(), bytes.size(), options)) return part;
    if (!document->document_element() || !Canonicalise(document->document_element())) return part;
    part.Document = std::move(document);
    return part;
}

bool IsNamed(const pugi::xml_node& node, std::string_view name) {
    return name == node.name();
}

std::string_view Attribute(const pugi::xml_node& node, const char* name) {
    return node.attribute(name).value();
}
