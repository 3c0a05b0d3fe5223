#pragma once

#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <string_view>

// An XML part of a deck that is changed and written back for LibreOffice:
// its elements and attributes are known by their namespace, whatever prefix
// the file binds it to, and the part keeps the prefixes its writer chose
// (the deck readers' canonical renaming, xml_part.h, would lose the
// namespaces they do not know). What is added gets the prefix in scope for
// its namespace, or declares one.

enum class Namespace {
    // OOXML (transitional and strict)
    Presentation,   // p:
    Drawing,        // a:
    Relationships,  // r: (in attributes)
    Compatibility,  // mc:
    PackageRelationships,
    ContentTypes,
    // ODF
    Office,
    Style,
    Text,
    Draw,
    OdfPresentation,
    Fo,
    Svg,
    Anim,
    Dr3d,
    LibreOffice,  // loext:
    Xml,
};

class NamespacedXml {
  public:
    // Looks at the whole part once: where every declaration is on the root
    // element, as the office programs write them, a name is told by that
    // table alone.
    explicit NamespacedXml(const pugi::xml_document& document);

    // True for an element of that namespace and local name.
    bool Is(const pugi::xml_node& node, Namespace space, std::string_view local) const;
    bool IsIn(const pugi::xml_node& node, Namespace space) const;
    std::string_view LocalName(const pugi::xml_node& node) const;
    // The first child element of that name; an empty node when none.
    pugi::xml_node Child(const pugi::xml_node& node, Namespace space, std::string_view local) const;

    // The attribute of that namespace and local name; an empty one when none.
    pugi::xml_attribute Attribute(const pugi::xml_node& node, Namespace space,
                                  std::string_view local) const;
    std::string_view Value(const pugi::xml_node& node, Namespace space,
                           std::string_view local) const;
    // Sets it, adding it where it is not there.
    void Set(pugi::xml_node node, Namespace space, std::string_view local, std::string_view value);
    void Remove(pugi::xml_node node, Namespace space, std::string_view local) const;

    // A new element of that name, as the last child or before `before`.
    pugi::xml_node Append(pugi::xml_node parent, Namespace space, std::string_view local);
    pugi::xml_node InsertBefore(pugi::xml_node parent, const pugi::xml_node& before,
                                Namespace space, std::string_view local);

  private:
    // The namespace URI bound to the prefix where the node is.
    std::string_view Uri(const pugi::xml_node& node, std::string_view prefix) const;
    // The element's or attribute's name for a new one under `parent`: the
    // prefix in scope there, else one declared on `declareOn`.
    std::string NameFor(pugi::xml_node parent, pugi::xml_node declareOn, Namespace space,
                        std::string_view local, bool attribute);

    pugi::xml_node root_;
    bool rootOnly_ = true;
    std::map<std::string, std::string, std::less<>> rootBindings_;  // prefix ("" default) -> URI
    std::set<std::string, std::less<>> usedPrefixes_;
};
