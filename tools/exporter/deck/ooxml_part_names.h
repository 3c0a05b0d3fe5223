#pragma once

#include <string>
#include <string_view>

// The names of an OOXML package's parts as its relationships reach them,
// for the reader and for the derived copy alike.

// A relationship's target as a member name, resolved against the folder of
// the part that names it ("../media/image1.png" from "ppt/slides/slide1.xml"
// is "ppt/media/image1.png"); an absolute target from the package's root,
// a fragment ("#slide3") left off.
std::string ResolveTarget(std::string_view sourcePart, std::string_view target);

// "ppt/slides/slide1.xml" -> "ppt/slides/_rels/slide1.xml.rels"; the
// package's own relationships are those of the part "".
std::string RelationshipsPart(std::string_view part);
