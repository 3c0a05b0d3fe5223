// The derived copy of a deck with builds, read back as XML: the base of
// each shown slide without what its builds move, the layers' pages after
// every slide, and everything else as it was, for OOXML, zipped ODF and
// flat ODF; the map of the pages; the bounds on an untrusted deck.
#include "exporter/render/derived_deck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "exporter/deck/deck_package.h"
#include "exporter/render/layer_plan.h"
#include "layered_decks.h"
#include "support/test_files.h"

namespace {

using namespace test_decks;
using namespace testing_support;

DeckBuild Build(const std::string& shape, int first = -1, int last = -1) {
    DeckBuild build;
    build.Target.Shape = shape;
    build.Target.FirstParagraph = first;
    build.Target.LastParagraph = last;
    return build;
}

std::string Member(const std::string& file, const std::string& name) {
    DeckPackage package = DeckPackage::OpenFile(file);
    return package.ReadIfPresent(name).value_or(std::string());
}

struct Xml {
    explicit Xml(const std::string& bytes) { EXPECT_TRUE(document.load_string(bytes.c_str())); }
    pugi::xml_node Find(const std::string& xpath) const {
        return document.select_node(xpath.c_str()).node();
    }
    std::size_t Count(const std::string& xpath) const {
        return document.select_nodes(xpath.c_str()).size();
    }
    pugi::xml_document document;
};

// -- OOXML ----------------------------------------------------------------------

Deck WithBuilds(const std::string& file, const std::vector<std::vector<DeckBuild>>& builds) {
    DeckReading reading = ReadDeckFile(file);
    EXPECT_TRUE(reading.Content);
    Deck deck = reading.Content.value_or(Deck());
    // The given builds alone, whatever the file's own timing says.
    for (std::size_t i = 0; i < deck.Slides.size(); ++i)
        deck.Slides[i].Builds = i < builds.size() ? builds[i] : std::vector<DeckBuild>();
    return deck;
}

// The parts the presentation lists as its slides, in order.
std::vector<std::string> SlideParts(const std::string& file) {
    const Xml presentation(Member(file, "ppt/presentation.xml"));
    const Xml relationships(Member(file, "ppt/_rels/presentation.xml.rels"));
    std::vector<std::string> parts;
    std::set<std::string> ids;
    for (const pugi::xpath_node& entry : presentation.document.select_nodes("//p:sldId")) {
        EXPECT_TRUE(ids.insert(entry.node().attribute("id").value()).second);
        const pugi::xml_node relationship = relationships.Find(
            std::string("//Relationship[@Id='") + entry.node().attribute("r:id").value() + "']");
        parts.push_back("ppt/" + std::string(relationship.attribute("Target").value()));
    }
    return parts;
}

TEST(DerivedDeck, OoxmlSlidesBecomeBasesAndLayersFollowTheLastSlide) {
    TempFolder folder;
    const std::string deckFile = (folder.Path() / "builds.pptx").string();
    const std::string copyFile = (folder.Path() / "derived.pptx").string();
    WriteBytes(
        deckFile,
        PptxBytes(LayeredPptx("<a:normAutofit fontScale=\"90000\" lnSpcReduction=\"10000\"/>")));
    const Deck deck = WithBuilds(
        deckFile, {{Build("3", 1, 1), Build("3", 3, 3), Build("4"), Build("30")}, {Build("3")}});

    const DerivedDeck derived = WriteDerivedDeck(deckFile, DeckFormat::Ooxml, deck, copyFile);
    ASSERT_EQ(derived.Outcome, DerivedOutcome::Written);
    EXPECT_TRUE(derived.SimplifiedSlides.empty());
    // Two shown slides; a text layer of three pages, the box's two, and
    // the static box lifted over it, two.
    EXPECT_EQ(derived.Map.ShownSlides, 2);
    EXPECT_EQ(derived.Map.PageCount, 9);
    ASSERT_EQ(derived.Map.Slides.size(), 1u);
    const SlideLayers& slide = derived.Map.Slides[0];
    EXPECT_EQ(slide.SlideNumber, 1);
    EXPECT_EQ(slide.Page, 1);
    EXPECT_EQ(slide.BuildPictures, (std::vector<int>{0, 1, 2, -1}));
    ASSERT_EQ(slide.Layers.size(), 3u);
    EXPECT_EQ(slide.Layers[0].Kind, LayerKind::Text);
    EXPECT_EQ((std::vector<int>{slide.Layers[0].BlackPage, slide.Layers[0].WhitePage,
                                slide.Layers[0].CodePage}),
              (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(slide.Layers[1].Shapes, std::vector<std::string>{"4"});
    EXPECT_EQ(slide.Layers[2].Kind, LayerKind::Static);
    EXPECT_EQ(slide.Layers[2].WhitePage, 9);
    ASSERT_TRUE(slide.Layers[0].Frame);
    EXPECT_NEAR(slide.Layers[0].Frame->Left, 838200.0 / 12192000, 1e-9);
    EXPECT_NEAR(slide.Layers[0].Frame->Height, 3000000.0 / 6858000, 1e-9);
    EXPECT_FALSE(slide.Layers[0].Pictures[1].VisibleAtStart);
    EXPECT_EQ(slide.Layers[0].Pictures[1].FirstParagraph, 3);

    const std::vector<std::string> parts = SlideParts(copyFile);
    ASSERT_EQ(parts.size(), 10u);
    const Xml types(Member(copyFile, "[Content_Types].xml"));
    for (const std::string& part : parts) {
        SCOPED_TRACE(part);
        EXPECT_FALSE(Member(copyFile, part).empty());
        EXPECT_TRUE(types.Find("//Override[@PartName='/" + part + "']"));
    }
    // What the copy leaves alone keeps its bytes.
    const std::string original = deckFile;
    for (const char* same :
         {"ppt/slides/slide2.xml", "ppt/slides/slide3.xml", "ppt/slideLayouts/slideLayout1.xml",
          "ppt/notesSlides/notesSlide1.xml"})
        EXPECT_EQ(Member(copyFile, same), Member(original, same)) << same;

    const Xml base(Member(copyFile, "ppt/slides/slide1.xml"));
    EXPECT_FALSE(base.Find("//p:cNvPr[@id='4']"));
    EXPECT_FALSE(base.Find("//p:cNvPr[@id='5']"));
    EXPECT_TRUE(base.Find("//p:cNvPr[@id='30']"));
    EXPECT_FALSE(base.Find("//p:timing"));
    EXPECT_FALSE(base.Find("//p:transition"));
    auto paragraph = [](const Xml& xml, const std::string& text) {
        return xml.Find("//a:p[a:r/a:t='" + text + "']");
    };
    // A built paragraph is there, taking its room, but drawn in nothing:
    // its number a blank, its text without alpha.
    const pugi::xml_node two = paragraph(base, "Two");
    EXPECT_STREQ(two.select_node("a:pPr/a:buChar").node().attribute("char").value(), " ");
    EXPECT_FALSE(two.select_node("a:pPr/a:buAutoNum"));
    EXPECT_STREQ(
        two.select_node("a:r/a:rPr/a:solidFill/a:srgbClr/a:alpha").node().attribute("val").value(),
        "0");
    EXPECT_EQ(two.select_nodes("a:r/a:rPr/a:solidFill").size(), 1u);
    EXPECT_TRUE(paragraph(base, "Four").select_node("a:r/a:rPr/a:solidFill/a:srgbClr/a:alpha"));
    EXPECT_FALSE(paragraph(base, "Four").select_node("a:pPr/a:buChar"));
    // The numbers after it stay what they were.
    EXPECT_STREQ(paragraph(base, "Three")
                     .select_node("a:pPr/a:buAutoNum")
                     .node()
                     .attribute("startAt")
                     .value(),
                 "3");
    EXPECT_FALSE(paragraph(base, "One").select_node("a:r/a:rPr/a:solidFill/a:srgbClr/a:alpha"));
    // The deck's shrink written into the text, as in every copy.
    EXPECT_TRUE(base.Find("//p:cNvPr[@id='3']/../../p:txBody/a:bodyPr/a:noAutofit"));
    EXPECT_STREQ(paragraph(base, "One").select_node("a:r/a:rPr").node().attribute("sz").value(),
                 "2160");
    EXPECT_STREQ(paragraph(base, "One")
                     .select_node("a:pPr/a:lnSpc/a:spcPct")
                     .node()
                     .attribute("val")
                     .value(),
                 "90000");

    // The layers' pages: black, white and code for the text, then the box
    // on black and white, then the static box.
    const std::vector<std::pair<std::string, std::string>> pages = {
        {"3", "000000"}, {"3", "FFFFFF"}, {"3", "000000"}, {"4", "000000"},
        {"4", "FFFFFF"}, {"5", "000000"}, {"5", "FFFFFF"}};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(parts[3 + i]);
        const Xml page(Member(copyFile, parts[3 + i]));
        EXPECT_STREQ(page.Find("/p:sld").attribute("showMasterSp").value(), "0");
        EXPECT_FALSE(page.Find("/p:sld").attribute("show"));
        EXPECT_STREQ(page.Find("//p:bg/p:bgPr/a:solidFill/a:srgbClr").attribute("val").value(),
                     pages[i].second.c_str());
        ASSERT_EQ(page.Count("//p:spTree/p:sp"), 1u);
        EXPECT_TRUE(page.Find("//p:spTree/p:sp/p:nvSpPr/p:cNvPr[@id='" + pages[i].first + "']"));
        EXPECT_FALSE(page.Find("//p:timing"));
        const std::string relationships =
            Member(copyFile, "ppt/slides/_rels/" + parts[3 + i].substr(11) + ".rels");
        EXPECT_NE(relationships.find("slideLayout"), std::string::npos);
        EXPECT_EQ(relationships.find("notesSlide"), std::string::npos);
    }
    const Xml code(Member(copyFile, parts[5]));
    EXPECT_TRUE(code.Find("//p:spPr/a:noFill"));
    EXPECT_FALSE(code.Find("//p:spPr/a:solidFill"));
    EXPECT_STREQ(paragraph(code, "Two")
                     .select_node("a:r/a:rPr/a:solidFill/a:srgbClr")
                     .node()
                     .attribute("val")
                     .value(),
                 "FF0000");
    EXPECT_FALSE(paragraph(code, "Two").select_node("a:r/a:rPr/a:solidFill/a:srgbClr/a:alpha"));
    EXPECT_STREQ(paragraph(code, "Two")
                     .select_node("a:pPr/a:buClr/a:srgbClr")
                     .node()
                     .attribute("val")
                     .value(),
                 "FF0000");
    EXPECT_STREQ(paragraph(code, "Four")
                     .select_node("a:r/a:rPr/a:solidFill/a:srgbClr")
                     .node()
                     .attribute("val")
                     .value(),
                 "00FF00");
    EXPECT_TRUE(paragraph(code, "Three").select_node("a:r/a:rPr/a:solidFill/a:srgbClr/a:alpha"));
    const Xml black(Member(copyFile, parts[3]));
    EXPECT_TRUE(paragraph(black, "One").select_node("a:r/a:rPr/a:solidFill/a:srgbClr/a:alpha"));
    EXPECT_FALSE(paragraph(black, "Two").select_node("a:r/a:rPr/a:solidFill/a:srgbClr/a:alpha"));
}

TEST(DerivedDeck, ADeckWithoutBuildsOrNotTheModelsIsNotCopied) {
    TempFolder folder;
    const std::string deckFile = (folder.Path() / "builds.pptx").string();
    const std::string copyFile = (folder.Path() / "derived.pptx").string();
    WriteBytes(deckFile, PptxBytes(LayeredPptx()));
    const struct {
        const char* label;
        std::vector<std::vector<DeckBuild>> builds;
        DeckFormat format;
        bool oneSlideLess;
        DerivedOutcome outcome;
    } cases[] = {
        {"no builds", {}, DeckFormat::Ooxml, false, DerivedOutcome::NoBuilds},
        {"builds on a hidden slide alone",
         {{}, {Build("3")}},
         DeckFormat::Ooxml,
         false,
         DerivedOutcome::NoBuilds},
        {"builds of shapes not drawn apart",
         {{Build("30"), Build("99")}},
         DeckFormat::Ooxml,
         false,
         DerivedOutcome::NoBuilds},
        {"another model", {{Build("4")}}, DeckFormat::Ooxml, true, DerivedOutcome::NotTheDeck},
        {"another format", {{Build("4")}}, DeckFormat::Odf, false, DerivedOutcome::NotTheDeck},
        {"one LibreOffice alone reads",
         {{Build("4")}},
         DeckFormat::Other,
         false,
         DerivedOutcome::NotTheDeck},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Deck deck = WithBuilds(deckFile, c.builds);
        if (c.oneSlideLess) deck.Slides.pop_back();
        EXPECT_EQ(WriteDerivedDeck(deckFile, c.format, deck, copyFile).Outcome, c.outcome);
        EXPECT_FALSE(std::filesystem::exists(copyFile));
    }
}

TEST(DerivedDeck, SlidesBeyondTheBoundsKeepTheirFinalState) {
    TempFolder folder;
    const std::string deckFile = (folder.Path() / "many.pptx").string();
    const std::string copyFile = (folder.Path() / "derived.pptx").string();
    // Per slide 20 boxes built, 40 pages; three slides may have 112.
    Pptx pptx;
    std::vector<DeckBuild> builds;
    std::string boxes;
    for (int i = 0; i < 20; ++i) {
        boxes += PptxRectangle(10 + i, 300000LL * i, 0, 200000, 200000, "808080");
        builds.push_back(Build(std::to_string(10 + i)));
    }
    std::string tooMany = boxes;
    std::vector<DeckBuild> tooManyBuilds = builds;
    for (int i = 20; i <= kMaxLayerPicturesPerSlide; ++i) {
        tooMany += PptxRectangle(10 + i, 0, 300000LL * (i - 20), 200000, 200000, "808080");
        tooManyBuilds.push_back(Build(std::to_string(10 + i)));
    }
    pptx.Slides.resize(3);
    pptx.Slides[0].Shapes = boxes;
    pptx.Slides[1].Shapes = tooMany;
    pptx.Slides[2].Shapes = boxes;
    WriteBytes(deckFile, PptxBytes(pptx));
    const DerivedDeck derived =
        WriteDerivedDeck(deckFile, DeckFormat::Ooxml,
                         WithBuilds(deckFile, {builds, tooManyBuilds, builds}), copyFile);
    ASSERT_EQ(derived.Outcome, DerivedOutcome::Written);
    EXPECT_EQ(derived.SimplifiedSlides, (std::vector<int>{2}));
    ASSERT_EQ(derived.Map.Slides.size(), 2u);
    EXPECT_EQ(derived.Map.PageCount, 3 + 80);
    EXPECT_EQ(SlideParts(copyFile).size(), 83u);
    // The slide left out is the deck's own.
    EXPECT_EQ(Member(copyFile, "ppt/slides/slide2.xml"), Member(deckFile, "ppt/slides/slide2.xml"));

    // A fourth such slide would take the layer pages beyond 4 x 4 + 100.
    pptx.Slides.push_back(pptx.Slides[0]);
    WriteBytes(deckFile, PptxBytes(pptx));
    const DerivedDeck bounded =
        WriteDerivedDeck(deckFile, DeckFormat::Ooxml,
                         WithBuilds(deckFile, {builds, tooManyBuilds, builds, builds}), copyFile);
    EXPECT_EQ(bounded.SimplifiedSlides, (std::vector<int>{2, 4}));
    EXPECT_EQ(bounded.Map.PageCount, 4 + 80);
}

// -- ODF ------------------------------------------------------------------------

TEST(DerivedDeck, OdfPagesBecomeBasesAndLayersFollowTheLastPage) {
    for (const bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "flat" : "zipped");
        TempFolder folder;
        const std::string deckFile =
            (folder.Path() / (flat ? "builds.fodp" : "builds.odp")).string();
        const std::string copyFile =
            (folder.Path() / (flat ? "derived.fodp" : "derived.odp")).string();
        WriteBytes(deckFile, flat ? FodpBytes(LayeredOdp()) : OdpBytes(LayeredOdp()));
        const Deck deck = WithBuilds(
            deckFile, {{Build("#2", 1, 1), Build("#2", 3, 3), Build("box"), Build("num")}});
        const DerivedDeck derived = WriteDerivedDeck(
            deckFile, flat ? DeckFormat::FlatOdf : DeckFormat::Odf, deck, copyFile);
        ASSERT_EQ(derived.Outcome, DerivedOutcome::Written);
        EXPECT_EQ(derived.Map.PageCount, 9);
        ASSERT_EQ(derived.Map.Slides.size(), 1u);
        const SlideLayers& slide = derived.Map.Slides[0];
        EXPECT_EQ(slide.BuildPictures, (std::vector<int>{0, 1, 2, -1}));
        ASSERT_EQ(slide.Layers.size(), 3u);
        EXPECT_EQ(slide.Layers[0].Shapes, std::vector<std::string>{"#2"});
        EXPECT_EQ(slide.Layers[2].Kind, LayerKind::Static);
        ASSERT_TRUE(slide.Layers[1].Frame);
        EXPECT_NEAR(slide.Layers[1].Frame->Left, 16.0 / 28, 1e-9);
        EXPECT_NEAR(slide.Layers[1].Frame->Height, 6.0 / 15.75, 1e-9);

        const Xml content(flat ? ReadBytes(copyFile) : Member(copyFile, "content.xml"));
        const pugi::xpath_node_set pages = content.document.select_nodes("//draw:page");
        ASSERT_EQ(pages.size(), 10u);
        EXPECT_STREQ(pages[1].node().attribute("draw:name").value(), "page2");
        EXPECT_STREQ(pages[2].node().attribute("draw:name").value(), "page3");
        // After the last page, before the show's settings.
        EXPECT_STREQ(pages[9].node().next_sibling().name(), "presentation:settings");
        auto styleOf = [&](const pugi::xml_node& node, const char* family) {
            return content.Find(std::string("//style:style[@style:family='") + family +
                                "'][@style:name='" + node.attribute("text:style-name").value() +
                                node.attribute("draw:style-name").value() + "']");
        };

        const pugi::xml_node base = pages[0].node();
        EXPECT_FALSE(base.select_node(".//*[@draw:id='box']"));
        EXPECT_FALSE(base.select_node(".//draw:rect"));
        EXPECT_TRUE(base.select_node(".//*[@draw:id='num']"));
        EXPECT_FALSE(base.select_node("anim:par"));
        const pugi::xml_node two = base.select_node(".//text:p[.='Two']").node();
        EXPECT_STREQ(styleOf(two, "paragraph")
                         .select_node("style:text-properties")
                         .node()
                         .attribute("loext:opacity")
                         .value(),
                     "0%");
        const pugi::xml_node blank =
            content.Find(std::string("//text:list-style[@style:name='") +
                         two.parent().attribute("text:style-override").value() + "']");
        EXPECT_STREQ(blank.select_node("text:list-level-style-bullet[@text:level='1']")
                         .node()
                         .attribute("text:bullet-char")
                         .value(),
                     " ");
        EXPECT_TRUE(blank.select_node("*/style:list-level-properties"));
        EXPECT_STREQ(base.select_node(".//text:list-item[text:p='Three']")
                         .node()
                         .attribute("text:start-value")
                         .value(),
                     "3");
        const pugi::xml_node four = base.select_node(".//text:p[.='Four']").node();
        EXPECT_STREQ(styleOf(four.child("text:span"), "text")
                         .select_node("style:text-properties")
                         .node()
                         .attribute("loext:opacity")
                         .value(),
                     "0%");
        EXPECT_FALSE(styleOf(base.select_node(".//text:p[.='One']").node(), "paragraph")
                         .select_node("style:text-properties[@loext:opacity]"));
        // Shrink-to-fit off in every copy of the shape.
        EXPECT_STREQ(styleOf(two.parent().parent().parent().parent(), "graphic")
                         .select_node("style:graphic-properties")
                         .node()
                         .attribute("draw:fit-to-size")
                         .value(),
                     "false");
        EXPECT_TRUE(content.Find("/*").attribute("xmlns:loext"));

        const std::vector<std::string> colours = {"#000000", "#ffffff", "#000000", "#000000",
                                                  "#ffffff", "#000000", "#ffffff"};
        for (std::size_t i = 3; i < pages.size(); ++i) {
            SCOPED_TRACE(i);
            const pugi::xml_node page = pages[i].node();
            const pugi::xml_node properties =
                styleOf(page, "drawing-page").child("style:drawing-page-properties");
            EXPECT_STREQ(properties.attribute("presentation:background-objects-visible").value(),
                         "false");
            EXPECT_STRCASEEQ(properties.attribute("draw:fill-color").value(),
                             colours[i - 3].c_str());
            EXPECT_FALSE(page.select_node("anim:par"));
            EXPECT_FALSE(page.select_node("presentation:notes"));
            EXPECT_FALSE(
                page.select_node("descendant-or-self::*[@xml:id or @draw:id or @text:id]"));
            EXPECT_EQ(page.select_nodes("*").size(), 1u);
        }
        EXPECT_TRUE(pages[6].node().select_node("draw:rect[@draw:style-name='grRed']"));
        EXPECT_TRUE(pages[8].node().select_node("draw:rect[@draw:style-name='grBlue']"));
        const pugi::xml_node code = pages[5].node();
        EXPECT_STREQ(styleOf(code.select_node(".//text:p[.='Two']").node(), "paragraph")
                         .select_node("style:text-properties")
                         .node()
                         .attribute("fo:color")
                         .value(),
                     "#FF0000");
        EXPECT_STREQ(styleOf(code.select_node(".//text:span[.='Four']").node(), "text")
                         .select_node("style:text-properties")
                         .node()
                         .attribute("fo:color")
                         .value(),
                     "#00FF00");
        EXPECT_STREQ(styleOf(code.select_node(".//text:p[.='One']").node(), "paragraph")
                         .select_node("style:text-properties")
                         .node()
                         .attribute("loext:opacity")
                         .value(),
                     "0%");
        EXPECT_STREQ(styleOf(code.child("draw:frame"), "graphic")
                         .select_node("style:graphic-properties")
                         .node()
                         .attribute("draw:fill")
                         .value(),
                     "none");
        if (!flat) {
            EXPECT_EQ(Member(copyFile, "styles.xml"), Member(deckFile, "styles.xml"));
        }
    }
}

}  // namespace
