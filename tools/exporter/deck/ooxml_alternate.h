#pragma once

#include <pugixml.hpp>

#include "exporter/deck/xml_part.h"

// PowerPoint writes what an older reader cannot take (a transition of
// PowerPoint 2010, timing with its effects) inside mc:AlternateContent: the
// choices need namespaces, the fallback needs none. The OOXML readers take
// the branch PowerPoint's own readers take.

// The branch of an mc:AlternateContent a reader takes: the first choice
// whose namespaces it knows, else the fallback (which may be absent).
pugi::xml_node ChosenBranch(const pugi::xml_node& alternate);

// Calls visit(child) for the element children of a node, with every
// mc:AlternateContent among them replaced by the children of its chosen
// branch.
template <typename Visit>
void ForEachChild(const pugi::xml_node& node, Visit visit, int depth = 0) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        if (IsNamed(child, "mc:AlternateContent")) {
            // Branches hold elements, not further alternatives; one level is
            // what the format allows, a few more what a reader tolerates.
            if (depth < 4) ForEachChild(ChosenBranch(child), visit, depth + 1);
        } else {
            visit(child);
        }
    }
}
