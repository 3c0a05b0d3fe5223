#pragma once

#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>

// One XML part of a deck, parsed for the readers. pugixml in its default
// mode reads no DTD, fetches nothing and expands no entity but the five
// predefined ones and character references, so neither an external entity
// nor an entity bomb can reach anything: keep it so.
//
// The readers match names, not namespaces; so every element and attribute
// name is rewritten to the prefix this exporter uses for its namespace
// ("p:", "a:", "r:", "mc:", "p14:", "office:", "draw:", ...), whatever
// prefix the file binds it to. Strict OOXML's namespaces become the
// transitional ones' prefixes. A name in any other namespace gets the
// prefix "?:", so that it can never pass for a known one. The relationship
// and content-type elements of an OOXML package have no prefix. The
// prefixes an mc:Choice Requires are rewritten the same way.

struct XmlPart {
    std::unique_ptr<pugi::xml_document> Document;
    pugi::xml_node Root() const {
        return Document ? Document->document_element() : pugi::xml_node();
    }
    explicit operator bool() const { return Document != nullptr; }
};

// Empty when the bytes are no well-formed XML, or nest deeper than the
// package bounds allow.
XmlPart ParseXmlPart(std::string_view bytes);

// Calls visit(element) for every element below `root` (not root itself), in
// document order, without recursion. visit returns false to skip the
// element's own descendants.
template <typename Visit>
void ForEachElementBelow(const pugi::xml_node& root, Visit visit) {
    pugi::xml_node node = root.first_child();
    while (node) {
        bool descend = false;
        if (node.type() == pugi::node_element) descend = visit(node);
        if (descend && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && node != root && !node.next_sibling()) node = node.parent();
        if (!node || node == root) break;
        node = node.next_sibling();
    }
}

// Conveniences over pugixml for names written in the canonical prefixes.
bool IsNamed(const pugi::xml_node& node, std::string_view name);
// The attribute's value; "" when absent.
std::string_view Attribute(const pugi::xml_node& node, const char* name);
