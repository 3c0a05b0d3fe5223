#pragma once

#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/render/layer_plan.h"

// A deck's file as its derived copy is made (derived_deck.h), one
// implementation per format: OOXML (ooxml_derived.cpp) and ODF, zipped or
// flat (odf_derived.cpp). The shared part - which slides get layers, the
// bounds, the map - is derived_deck.cpp's.
class DerivedFormat {
  public:
    virtual ~DerivedFormat() = default;

    // The slides in the deck's order, hidden ones too.
    virtual int SlideCount() const = 0;
    virtual bool Hidden(int slide) const = 0;
    // The bytes of the slide's XML: each of its layer pages is at most
    // this and a little more.
    virtual std::uint64_t SlideBytes(int slide) const = 0;
    // The slide's shapes as the planning sees them; the handles are the
    // format's own.
    virtual std::vector<PlanShape> Shapes(int slide) = 0;
    // Makes the slide the base the plan says, in its place, and appends its
    // layers' pages after every slide of the deck, in the plan's order:
    // each layer on black, on white, then (a Text layer) its code page.
    virtual void Derive(int slide, const SlidePlan& plan) = 0;
    // The copy, every part that was not changed byte for byte as it was.
    virtual bool Write(const std::string& copyFile) = 0;
};

// Empty when the file is not a sound package of the format, or its parts
// are not the XML the format needs.
std::unique_ptr<DerivedFormat> OpenOoxmlForDerivation(const std::string& file);
std::unique_ptr<DerivedFormat> OpenOdfForDerivation(const std::string& file, bool flat);

// Shared by the formats.
namespace derived_xml {
// Parsed to be written again as it was: declaration, blanks, comments kept.
// False when the bytes are no XML, or nest deeper than a deck's parts may.
bool Parse(std::string_view bytes, pugi::xml_document& document, pugi::xml_encoding& encoding);
std::string Serialize(const pugi::xml_document& document, pugi::xml_encoding encoding);
// The bytes the element would take, written.
std::uint64_t SerializedSize(const pugi::xml_node& node);
// "FF8000" for the code colour's index.
std::string CodeColourHex(int colour);
}  // namespace derived_xml
