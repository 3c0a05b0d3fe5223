/*
 * Resolves element and attribute names of a pugixml document by namespace URI rather than by
 * prefix, and names new elements and attributes so they fall in the wanted namespace. The
 * constructor scans the whole part once. It records the root's xmlns bindings, every prefix used
 * anywhere, and whether any declaration sits below the root. While every declaration is on the
 * root (rootOnly_), lookups and new declarations go through the rootBindings_ table; otherwise
 * each lookup walks up the ancestors to the nearest declaration. NameFor reuses a prefix already
 * bound to the namespace, or declares a fresh one and updates usedPrefixes_ and rootBindings_ so
 * later names agree.
 */
#include "exporter/render/namespaced_xml.h"

#include <set>

#include "exporter/deck/xml_part.h"

namespace {

struct NamespaceNames {
    // Index 0 is the URI written into any declaration NameFor adds; index 1, when not null, is
    // only accepted when reading.
    const char* Uris[2];  // the second: strict OOXML's, where there is one
    // An empty prefix makes NameFor fall back to "ns" when it must declare one.
    const char* Prefix;   // for a declaration of our own
};

const NamespaceNames& NamesOf(Namespace space) {
    // Rows follow the order of the Namespace enumerators, because NamesOf indexes this array by
    // the enum's integer value; a new enumerator needs its row at the same position.
    static const NamespaceNames kNames[] = {
        {{"http://schemas.openxmlformats.org/presentationml/2006/main",
          "http://purl.oclc.org/ooxml/presentationml/main"},
         "p"},
        {{"http://schemas.openxmlformats.org/drawingml/2006/main",
          "http://purl.oclc.org/ooxml/drawingml/main"},
         "a"},
        {{"http://schemas.openxmlformats.org/officeDocument/2006/relationships",
          "http://purl.oclc.org/ooxml/officeDocument/relationships"},
         "r"},
        {{"http://schemas.openxmlformats.org/markup-compatibility/2006", nullptr}, "mc"},
        {{"http://schemas.openxmlformats.org/package/2006/relationships", nullptr}, ""},
        {{"http://schemas.openxmlformats.org/package/2006/content-types", nullptr}, ""},
        {{"urn:oasis:names:tc:opendocument:xmlns:office:1.0", nullptr}, "office"},
        {{"urn:oasis:names:tc:opendocument:xmlns:style:1.0", nullptr}, "style"},
        {{"urn:oasis:names:tc:opendocument:xmlns:text:1.0", nullptr}, "text"},
        {{"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0", nullptr}, "draw"},
        {{"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0", nullptr}, "presentation"},
        {{"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0", nullptr}, "fo"},
        {{"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0", nullptr}, "svg"},
        {{"urn:oasis:names:tc:opendocument:xmlns:animation:1.0", nullptr}, "anim"},
        {{"urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0", nullptr}, "dr3d"},
        {{"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0", nullptr},
         "loext"},
        {{"http://www.w3.org/XML/1998/namespace", nullptr}, "xml"},
    };
    return kNames[static_cast<int>(space)];
}

bool IsUriOf(std::string_view uri, Namespace space) {
    const NamespaceNames& names = NamesOf(space);
    // An empty URI, which Uri returns for an unbound prefix, never matches, so an undeclared
    // prefix puts a name in no namespace.
    return !uri.empty() && (uri == names.Uris[0] || (names.Uris[1] && uri == names.Uris[1]));
}

std::pair<std::string_view, std::string_view> SplitName(std::string_view name) {
    const std::size_t colon = name.find(':');
    // Only the first colon splits: "text:p" gives {"text", "p"}, and "p" gives {"", "p"}, the
    // empty prefix meaning the default namespace for an element.
    if (colon == std::string_view::npos) return {{}, name};
    return {name.substr(0, colon), name.substr(colon + 1)};
}

// The prefix an xmlns attribute declares ("" for the default namespace);
// false for any other attribute.
bool DeclaredPrefix(std::string_view name, std::string_view& prefix) {
    if (name == "xmlns") {
        prefix = {};
        return true;
    }
    // "xmlns:draw" gives "draw". substr on a name shorter than six characters returns the shorter
    // name, so the comparison fails without throwing.
    if (name.substr(0, 6) != "xmlns:") return false;
    prefix = name.substr(6);
    return true;
}

// The reserved xml prefix is bound to this URI by the XML namespaces rules, with no declaration
// needed.
constexpr char kXmlUri[] = "http://www.w3.org/XML/1998/namespace";

}  // namespace

NamespacedXml::NamespacedXml(const pugi::xml_document& document)
    : root_(document.document_element()) {
    for (pugi::xml_attribute attribute : root_.attributes()) {
        std::string_view prefix;
        if (DeclaredPrefix(attribute.name(), prefix))
            rootBindings_.emplace(std::string(prefix), attribute.value());
    }
    // A prefix the part uses, declared or not, is never one of ours: bound
    // now, it would give the part's own names another meaning.
    auto note = [&](const pugi::xml_node& element) {
        usedPrefixes_.emplace(SplitName(element.name()).first);
        for (pugi::xml_attribute attribute : element.attributes()) {
            std::string_view prefix;
            if (DeclaredPrefix(attribute.name(), prefix)) {
                // One declaration anywhere below the root switches the whole part to the ancestor
                // walk in Uri and NameFor.
                if (element != root_) rootOnly_ = false;
                usedPrefixes_.emplace(prefix);
            } else {
                usedPrefixes_.emplace(SplitName(attribute.name()).first);
            }
        }
    };
    note(root_);
    ForEachElementBelow(root_, [&](const pugi::xml_node& element) {
        note(element);
        return true;
    });
}

std::string_view NamespacedXml::Uri(const pugi::xml_node& node, std::string_view prefix) const {
    // The prefix "xml" resolves without any lookup, matching NameFor, which never declares it.
    if (prefix == "xml") return kXmlUri;
    if (rootOnly_) {
        const auto found = rootBindings_.find(prefix);
        return found == rootBindings_.end() ? std::string_view() : found->second;
    }
    // The nearest element wins, so an inner redeclaration of a prefix shadows an outer one; the
    // walk ends at the document node, which is not an element.
    for (pugi::xml_node scope = node; scope && scope.type() == pugi::node_element;
         scope = scope.parent()) {
        for (pugi::xml_attribute attribute : scope.attributes()) {
            std::string_view declared;
            if (DeclaredPrefix(attribute.name(), declared) && declared == prefix)
                return attribute.value();
        }
    }
    return {};
}

bool NamespacedXml::Is(const pugi::xml_node& node, Namespace space, std::string_view local) const {
    if (node.type() != pugi::node_element) return false;
    // An unprefixed element looks up the xmlns default binding, because the empty prefix is passed
    // to Uri.
    const auto [prefix, name] = SplitName(node.name());
    return name == local && IsUriOf(Uri(node, prefix), space);
}

bool NamespacedXml::IsIn(const pugi::xml_node& node, Namespace space) const {
    return node.type() == pugi::node_element &&
           IsUriOf(Uri(node, SplitName(node.name()).first), space);
}

std::string_view NamespacedXml::LocalName(const pugi::xml_node& node) const {
    return SplitName(node.name()).second;
}

pugi::xml_node NamespacedXml::Child(const pugi::xml_node& node, Namespace space,
                                    std::string_view local) const {
    for (pugi::xml_node child : node.children()) {
        if (Is(child, space, local)) return child;
    }
    return {};
}

pugi::xml_attribute NamespacedXml::Attribute(const pugi::xml_node& node, Namespace space,
                                             std::string_view local) const {
    for (pugi::xml_attribute attribute : node.attributes()) {
        const auto [prefix, name] = SplitName(attribute.name());
        // An attribute without a prefix is in no namespace.
        if (prefix.empty() || name != local) continue;
        if (IsUriOf(Uri(node, prefix), space)) return attribute;
    }
    return {};
}

std::string_view NamespacedXml::Value(const pugi::xml_node& node, Namespace space,
                                      std::string_view local) const {
    return Attribute(node, space, local).value();
}

void NamespacedXml::Set(pugi::xml_node node, Namespace space, std::string_view local,
                        std::string_view value) {
    pugi::xml_attribute attribute = Attribute(node, space, local);
    // With attribute set to true, NameFor never picks the default namespace, so the new attribute
    // always carries a prefix.
    if (!attribute)
        attribute = node.append_attribute(NameFor(node, node, space, local, true).c_str());
    attribute.set_value(std::string(value).c_str());
}

void NamespacedXml::Remove(pugi::xml_node node, Namespace space, std::string_view local) const {
    // The loop removes every match, for example the same attribute written under two prefixes
    // bound to one URI, or under both the transitional and the strict URI.
    while (pugi::xml_attribute attribute = Attribute(node, space, local))
        node.remove_attribute(attribute);
}

pugi::xml_node NamespacedXml::Append(pugi::xml_node parent, Namespace space,
                                     std::string_view local) {
    // The element exists before it is named, so that outside rootOnly_ mode NameFor can declare a
    // missing prefix on the new element itself.
    pugi::xml_node made = parent.append_child(pugi::node_element);
    made.set_name(NameFor(parent, made, space, local, false).c_str());
    return made;
}

pugi::xml_node NamespacedXml::InsertBefore(pugi::xml_node parent, const pugi::xml_node& before,
                                           Namespace space, std::string_view local) {
    // An empty `before`, such as a missing office:body passed from Open, falls back to appending
    // at the end.
    if (!before) return Append(parent, space, local);
    pugi::xml_node made = parent.insert_child_before(pugi::node_element, before);
    made.set_name(NameFor(parent, made, space, local, false).c_str());
    return made;
}

std::string NamespacedXml::NameFor(pugi::xml_node parent, pugi::xml_node declareOn, Namespace space,
                                   std::string_view local, bool attribute) {
    auto named = [&](std::string_view prefix) {
        return prefix.empty() ? std::string(local) : std::string(prefix) + ":" + std::string(local);
    };
    if (space == Namespace::Xml) return named("xml");
    // An attribute takes no default namespace.
    if (rootOnly_) {
        // The map iterates in sorted order, so the default binding "" is tried first and an
        // element prefers it whenever it is bound to the URI.
        for (const auto& [prefix, uri] : rootBindings_) {
            if (IsUriOf(uri, space) && !(attribute && prefix.empty())) return named(prefix);
        }
    } else {
        // A prefix already seen nearer to `parent` hides the same prefix further out, so an outer
        // binding that matches but is redeclared in between is never used.
        std::set<std::string, std::less<>> shadowed;
        for (pugi::xml_node scope = parent; scope && scope.type() == pugi::node_element;
             scope = scope.parent()) {
            for (pugi::xml_attribute declaration : scope.attributes()) {
                std::string_view prefix;
                if (!DeclaredPrefix(declaration.name(), prefix) || shadowed.count(prefix) != 0)
                    continue;
                shadowed.emplace(prefix);
                if (IsUriOf(declaration.value(), space) && !(attribute && prefix.empty()))
                    return named(prefix);
            }
        }
    }
    // None in scope: one of our own, under a prefix free where it is declared.
    const std::string wanted = *NamesOf(space).Prefix ? NamesOf(space).Prefix : "ns";
    // In rootOnly_ mode the declaration goes on the root, which keeps every declaration there and
    // the table lookup valid.
    pugi::xml_node declaration = rootOnly_ ? root_ : declareOn;
    std::string prefix = wanted;
    // A candidate is skipped when it is bound where it would be declared or used anywhere in the
    // part: "draw" is tried first, then "draw1", "draw2", and so on.
    for (int n = 1; !Uri(declaration, prefix).empty() || usedPrefixes_.count(prefix) != 0; ++n)
        prefix = wanted + std::to_string(n);
    usedPrefixes_.insert(prefix);
    declaration.append_attribute(("xmlns:" + prefix).c_str()).set_value(NamesOf(space).Uris[0]);
    // Adding the new binding to the table lets the next NameFor for this namespace find and reuse
    // this prefix instead of declaring another.
    if (rootOnly_) rootBindings_.emplace(prefix, NamesOf(space).Uris[0]);
    return named(prefix);
}
