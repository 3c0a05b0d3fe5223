// Names in a deck's part by their namespace, whatever prefixes its writer
// chose, and what is added written so that the part's own names keep their
// meaning.
#include "exporter/render/namespaced_xml.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

std::string Written(const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

TEST(NamespacedXml, NamesAreTheirNamespacesWhateverThePrefix) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(
        "<x:sld xmlns:x='http://schemas.openxmlformats.org/presentationml/2006/main' "
        "xmlns:d='http://purl.oclc.org/ooxml/drawingml/main'><x:cSld d:name='n'>"
        "<p:spTree xmlns:p='urn:other'/><x:spTree/></x:cSld></x:sld>"));
    const NamespacedXml names(document);
    const pugi::xml_node slide = document.document_element();
    EXPECT_TRUE(names.Is(slide, Namespace::Presentation, "sld"));
    const pugi::xml_node common = names.Child(slide, Namespace::Presentation, "cSld");
    ASSERT_TRUE(common);
    // Strict OOXML's drawing namespace is the drawing namespace.
    EXPECT_EQ(names.Value(common, Namespace::Drawing, "name"), "n");
    // "p:" bound to another namespace is not the presentation's.
    const pugi::xml_node tree = names.Child(common, Namespace::Presentation, "spTree");
    EXPECT_STREQ(tree.name(), "x:spTree");
    EXPECT_FALSE(names.Is(common.first_child(), Namespace::Presentation, "spTree"));
}

TEST(NamespacedXml, WhatIsAddedKeepsThePartsNamesAsTheyWere) {
    const struct {
        const char* label;
        const char* part;
        const char* written;
    } cases[] = {
        {"the prefix in scope",
         "<o:doc xmlns:o='urn:oasis:names:tc:opendocument:xmlns:office:1.0' "
         "xmlns:s='urn:oasis:names:tc:opendocument:xmlns:style:1.0'/>",
         "<o:doc xmlns:o=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:s=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\"><s:style s:name=\"a\"/>"
         "</o:doc>"},
        // Declared where everything is, on the root; "style:" is used by
        // the part without a declaration, so another prefix is taken.
        {"a prefix of its own",
         "<o:doc xmlns:o='urn:oasis:names:tc:opendocument:xmlns:office:1.0'><style:x/></o:doc>",
         "<o:doc xmlns:o=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:style1=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\"><style:x/>"
         "<style1:style style1:name=\"a\"/></o:doc>"},
        // Declarations below the root: the new element declares its own.
        {"declared where it is made",
         "<o:doc xmlns:o='urn:oasis:names:tc:opendocument:xmlns:office:1.0'><o:x "
         "xmlns:t='urn:oasis:names:tc:opendocument:xmlns:text:1.0'/></o:doc>",
         "<o:doc xmlns:o=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"><o:x "
         "xmlns:t=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"/><style:style "
         "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" style:name=\"a\"/>"
         "</o:doc>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(c.part));
        NamespacedXml names(document);
        pugi::xml_node style = names.Append(document.document_element(), Namespace::Style, "style");
        names.Set(style, Namespace::Style, "name", "a");
        EXPECT_EQ(Written(document), c.written);
        EXPECT_EQ(names.Value(style, Namespace::Style, "name"), "a");
    }
}

}  // namespace
