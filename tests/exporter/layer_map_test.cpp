// The map of a derived deck's pages as the rendering child reads it: what
// it needs comes back, and a note that is not one is refused rather than
// drawn from.
#include "exporter/render/layer_map.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Eight PDF pages and three shown slides, with layers only on slides 1 and 3: a text layer on
// pages 4, 5 and 6 with two pictures, and a layer of unset kind on pages 7 and 8 with one picture.
// Every layer page lies after the slide pages and none passes PageCount.
LayerMap TwoSlides() {
    LayerMap map;
    map.ShownSlides = 3;
    map.PageCount = 8;
    SlideLayers first;
    first.Page = 1;
    LayerPages text;
    text.Kind = LayerKind::Text;
    text.BlackPage = 4;
    text.WhitePage = 5;
    text.CodePage = 6;
    text.Pictures.resize(2);
    first.Layers.push_back(text);
    SlideLayers third;
    third.Page = 3;
    LayerPages build;
    build.BlackPage = 7;
    build.WhitePage = 8;
    build.Pictures.resize(1);
    third.Layers.push_back(build);
    map.Slides = {first, third};
    return map;
}

TEST(LayerMapNote, WhatTheChildNeedsComesBack) {
    // Writes the note and reads it straight back; only the fields the child reads are checked.
    const std::optional<LayerMap> read = ReadLayerMapNote(LayerMapNote(TwoSlides()));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->PageCount, 8);
    EXPECT_EQ(read->ShownSlides, 3);
    ASSERT_EQ(read->Slides.size(), 2u);
    EXPECT_EQ(read->Slides[1].Page, 3);
    const LayerPages& text = read->Slides[0].Layers.at(0);
    EXPECT_EQ(text.Kind, LayerKind::Text);
    EXPECT_EQ(text.CodePage, 6);
    EXPECT_EQ(text.Pictures.size(), 2u);
}

TEST(LayerMapNote, ANoteThatIsNoneIsRefused) {
    const std::string good = LayerMapNote(TwoSlides());
    // Changes only the first occurrence of `from`; if `from` is absent, find gives npos and
    // std::string::replace throws std::out_of_range, so each pattern must appear in the good note.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string note = good;
        note.replace(note.find(from), from.size(), to);
        return note;
    };
    const struct {
        const char* label;
        std::string note;
    } cases[] = {
        {"empty", ""},
        {"a layer before any slide", "pages 8 3\nlayer 4 5 0 1\n"},
        {"a layer page among the slides'", replaced("layer 7 8", "layer 2 8")},
        {"a page beyond the PDF's", replaced("layer 7 8", "layer 7 9")},
        {"a slide page beyond the shown slides", replaced("slide 3", "slide 4")},
        {"more pieces than code colours", replaced("6 2", "6 13")},
        {"pieces without a code page", replaced("8 0 1", "8 0 2")},
        {"a count that is no number", replaced("6 2", "6 x")},
        {"fewer pages than shown slides", replaced("pages 8 3", "pages 2 3")},
    };
    // SCOPED_TRACE names the failing case, since every case expects the same empty result.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(ReadLayerMapNote(c.note));
    }
}

}  // namespace
