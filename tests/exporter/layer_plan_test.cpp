// Which layers a slide's builds are drawn in: shapes in stacking order,
// paragraphs by range, static shapes lifted over animated ones, footers
// left in the base, and the bound on an untrusted slide.
#include "exporter/render/layer_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each call takes the next value of one counter shared by every test in the program, so a shape's
// Node is unique but depends on call order; tests compare against shapes[i].Node, never a literal.
// Frame and Bounds start equal, and the shape has no paragraphs unless given.
PlanShape Shape(const std::string& id, std::optional<SlideBox> frame, int paragraphs = 0) {
    static std::size_t next = 0;
    PlanShape shape;
    shape.Id = id;
    shape.Node = next++;
    shape.Frame = shape.Bounds = frame;
    shape.Paragraphs = paragraphs;
    return shape;
}

// The members are built as the argument before this runs, so they take Node values before the
// group's own. The group has no frame of its own.
PlanShape Group(const std::string& id, std::vector<PlanShape> members) {
    PlanShape group = Shape(id, std::nullopt);
    group.Group = true;
    group.Members = std::move(members);
    return group;
}

// With first and last left at -1 the build has no paragraph range; the tests use that for a build
// of the whole shape.
DeckBuild Build(const std::string& shape, BuildClass klass = BuildClass::Entrance, int first = -1,
                int last = -1) {
    DeckBuild build;
    build.Class = klass;
    build.Target.Shape = shape;
    build.Target.FirstParagraph = first;
    build.Target.LastParagraph = last;
    return build;
}

// Left, top, width, height as fractions of the slide.
constexpr SlideBox kLeft{0.05, 0.3, 0.3, 0.4};
// It overlaps kLeft (x 0.2–0.35 of kLeft's 0.05–0.35, y 0.4–0.7). kRight, at x 0.7–0.95, meets
// neither of them.
constexpr SlideBox kOverLeft{0.2, 0.4, 0.3, 0.3};
constexpr SlideBox kRight{0.7, 0.3, 0.25, 0.4};

// Reduces a plan to its layers' kinds in order, so a test can compare the layout in one assertion.
std::vector<LayerKind> Kinds(const SlidePlan& plan) {
    std::vector<LayerKind> kinds;
    for (const PlannedLayer& layer : plan.Layers) kinds.push_back(layer.Pages.Kind);
    return kinds;
}

std::vector<std::string> ShapesOf(const PlannedLayer& layer) {
    return layer.Pages.Shapes;
}

// Shape 3 has four paragraphs, and three ranged builds give three pictures in one text layer. Its
// colours map each paragraph to its picture: 2–3 share picture 2. Shape 4, built whole, becomes
// picture 3 in its own build layer. That gives four pictures and five pages.
TEST(LayerPlan, ParagraphsShareATextLayerAndAShapeBuildsAsAWhole) {
    const std::vector<PlanShape> shapes = {Shape("2", kLeft, 1), Shape("3", kLeft, 4),
                                           Shape("4", kRight)};
    const SlidePlan plan = PlanSlideLayers(
        shapes, {Build("3", BuildClass::Entrance, 0, 0), Build("3", BuildClass::Entrance, 1, 1),
                 Build("3", BuildClass::Entrance, 2, 3), Build("4")});
    ASSERT_EQ(Kinds(plan), (std::vector<LayerKind>{LayerKind::Text, LayerKind::Build}));
    const PlannedLayer& text = plan.Layers[0];
    ASSERT_EQ(text.Pages.Pictures.size(), 3u);
    EXPECT_EQ(text.Pages.Pictures[2].FirstParagraph, 2);
    EXPECT_EQ(text.Pages.Pictures[2].LastParagraph, 3);
    EXPECT_EQ(text.ParagraphColours, (std::vector<int>{0, 1, 2, 2}));
    EXPECT_EQ(plan.BuildPictures, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(plan.Pictures, 4);
    EXPECT_EQ(plan.PageCount(), 5);
    EXPECT_EQ(plan.Layers[1].Pages.Z, 1);
    ASSERT_TRUE(plan.Layers[1].Pages.Frame);
    EXPECT_NEAR(plan.Layers[1].Pages.Frame->Left, kRight.Left, 1e-9);
    // The title is under the text and over nothing animated: it stays.
    EXPECT_EQ(plan.LiftedNodes(), std::vector<std::size_t>{shapes[2].Node});
    // Every paragraph of shape 3 is covered by some range, so the one hidden entry marks all four.
    ASSERT_EQ(plan.HiddenParagraphs().size(), 1u);
    EXPECT_EQ(plan.HiddenParagraphs()[0].second, (std::vector<bool>{true, true, true, true}));
}

// Traced by overlap: "over" (kOverLeft) and "over2" (kLeft) lie above "a" and meet it, so they are
// lifted. "far" at kRight meets nothing animated below it, so it stays. "top", with no frame, is
// lifted above "b".
TEST(LayerPlan, StaticShapesOverAnimatedOnesAreLiftedInRuns) {
    // Stacking order: under, animated, over it, far away, over the lifted
    // one, a second animated, over both.
    const std::vector<PlanShape> shapes = {Shape("under", kOverLeft), Shape("a", kLeft),
                                           Shape("over", kOverLeft),  Shape("far", kRight),
                                           Shape("over2", kLeft),     Shape("b", kRight),
                                           Shape("top", std::nullopt)};
    const SlidePlan plan = PlanSlideLayers(shapes, {Build("a"), Build("b")});
    ASSERT_EQ(Kinds(plan), (std::vector<LayerKind>{LayerKind::Build, LayerKind::Static,
                                                   LayerKind::Build, LayerKind::Static}));
    EXPECT_EQ(ShapesOf(plan.Layers[1]), (std::vector<std::string>{"over", "over2"}));
    // A shape whose frame is not known may lie over anything.
    EXPECT_EQ(ShapesOf(plan.Layers[3]), std::vector<std::string>{"top"});
    EXPECT_FALSE(plan.Layers[3].Pages.Frame);
    // The run's frame is its shapes' together.
    ASSERT_TRUE(plan.Layers[1].Pages.Frame);
    // The union of kLeft (0.05–0.35) and kOverLeft (0.2–0.5) runs from 0.05 to 0.5: left 0.05,
    // width 0.45.
    EXPECT_NEAR(plan.Layers[1].Pages.Frame->Left, kLeft.Left, 1e-9);
    EXPECT_NEAR(plan.Layers[1].Pages.Frame->Width, 0.45, 1e-9);
    EXPECT_TRUE(plan.Layers[1].Pages.Pictures[0].VisibleAtStart);
    // Picture numbers run across layers: "a" is 0, the lifted run 1 and "b" 2.
    EXPECT_EQ(plan.BuildPictures, (std::vector<int>{0, 2}));
}

// Shape "30" is marked as a footer, so its build gets no picture (-1) and no layer of its own.
TEST(LayerPlan, FootersStayInTheBase) {
    std::vector<PlanShape> shapes = {Shape("2", kLeft), Shape("30", kLeft)};
    shapes[1].Footer = true;
    const SlidePlan plan = PlanSlideLayers(shapes, {Build("2"), Build("30")});
    ASSERT_EQ(Kinds(plan), std::vector<LayerKind>{LayerKind::Build});
    EXPECT_EQ(plan.BuildPictures, (std::vector<int>{0, -1}));
}

// g1 is not built as a whole, so its members are planned one by one: m1 is built, and m2 lies over
// it and is lifted. g2 is built whole and takes one layer.
TEST(LayerPlan, GroupsAreLookedIntoUnlessAnimatedWhole) {
    const std::vector<PlanShape> shapes = {
        Group("g1", {Shape("m1", kLeft), Shape("m2", kOverLeft)}),
        Group("g2", {Shape("m3", kRight, 2), Shape("m4", kRight)})};
    const SlidePlan plan = PlanSlideLayers(
        shapes, {Build("m1"), Build("g2"), Build("m3", BuildClass::Emphasis, 0, 0)});
    ASSERT_EQ(Kinds(plan),
              (std::vector<LayerKind>{LayerKind::Build, LayerKind::Static, LayerKind::Build}));
    EXPECT_EQ(ShapesOf(plan.Layers[1]), std::vector<std::string>{"m2"});
    EXPECT_EQ(ShapesOf(plan.Layers[2]), std::vector<std::string>{"g2"});
    // A paragraph of a shape in a group built as a whole plays on the group.
    EXPECT_EQ(plan.BuildPictures, (std::vector<int>{0, 2, 2}));
    // g2's first build is an entrance, so its picture starts hidden.
    EXPECT_FALSE(plan.Layers[2].Pages.Pictures[0].VisibleAtStart);
}

// Both the paragraph's emphasis and the whole-shape exit map to the shape's single picture. The
// shape is built whole, so no paragraph is hidden in the base.
TEST(LayerPlan, ParagraphsOfAShapeBuiltWholePlayOnTheShape) {
    const SlidePlan plan =
        PlanSlideLayers({Shape("3", kLeft, 3)},
                        {Build("3", BuildClass::Emphasis, 1, 1), Build("3", BuildClass::Exit)});
    ASSERT_EQ(Kinds(plan), std::vector<LayerKind>{LayerKind::Build});
    EXPECT_EQ(plan.BuildPictures, (std::vector<int>{0, 0}));
    // Its first build is an emphasis: on screen from the start.
    EXPECT_TRUE(plan.Layers[0].Pages.Pictures[0].VisibleAtStart);
    EXPECT_TRUE(plan.HiddenParagraphs().empty());
}

// Each case runs one four-paragraph shape, "3", through the listed ranges. Traces: {0,1} then
// {1,2} leaves paragraph 1 with the first picture, so the second takes only paragraph 2. {2,9} is
// cut to end at paragraph 3. {4,5} starts past the last paragraph and gets -1.
TEST(LayerPlan, ParagraphRangesAreHeldToTheShapesParagraphs) {
    const struct {
        const char* label;
        std::vector<std::pair<int, int>> ranges;
        std::vector<int> colours;   // per paragraph of four
        std::vector<int> pictures;  // per build
    } cases[] = {
        {"a later range keeps what an earlier one left", {{0, 1}, {1, 2}}, {0, 0, 1, -1}, {0, 1}},
        {"a range within another plays on it", {{0, 3}, {2, 2}}, {0, 0, 0, 0}, {0, 0}},
        {"the end beyond the text is its last paragraph", {{2, 9}}, {-1, -1, 0, 0}, {0}},
        {"a range beyond the text has no picture", {{0, 0}, {4, 5}}, {0, -1, -1, -1}, {0, -1}},
        {"the same range twice is one picture", {{1, 1}, {1, 1}}, {-1, 0, -1, -1}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<DeckBuild> builds;
        for (const auto& [first, last] : c.ranges)
            builds.push_back(Build("3", BuildClass::Entrance, first, last));
        const SlidePlan plan = PlanSlideLayers({Shape("3", kLeft, 4)}, builds);
        ASSERT_EQ(Kinds(plan), std::vector<LayerKind>{LayerKind::Text});
        EXPECT_EQ(plan.Layers[0].ParagraphColours, c.colours);
        EXPECT_EQ(plan.BuildPictures, c.pictures);
    }
}

// kCodeColourCount + 2 one-paragraph builds overflow the first text layer by two. The second
// layer's colours start again at 0, so its last paragraph has colour 1, while picture numbers keep
// counting, reaching kCodeColourCount + 1.
TEST(LayerPlan, MoreRangesThanCodeColoursTakeAnotherTextLayer) {
    std::vector<DeckBuild> builds;
    for (int p = 0; p < kCodeColourCount + 2; ++p)
        builds.push_back(Build("3", BuildClass::Entrance, p, p));
    const SlidePlan plan = PlanSlideLayers({Shape("3", kLeft, kCodeColourCount + 2)}, builds);
    ASSERT_EQ(Kinds(plan), (std::vector<LayerKind>{LayerKind::Text, LayerKind::Text}));
    EXPECT_EQ(plan.Layers[1].Pages.Pictures.size(), 2u);
    EXPECT_EQ(plan.Layers[1].ParagraphColours[kCodeColourCount + 1], 1);
    EXPECT_EQ(plan.Layers[1].ParagraphColours[0], -1);
    EXPECT_EQ(plan.BuildPictures.back(), kCodeColourCount + 1);
    EXPECT_EQ(plan.PageCount(), 6);
    // The base hides the shape's animated paragraphs once.
    ASSERT_EQ(plan.HiddenParagraphs().size(), 1u);
    EXPECT_EQ(plan.AnimatedNodes().size(), 1u);
}

// The build on "5" is of class Other and gets no picture. "missing" matches no shape. "" gets none
// either, though shapes[1] has an empty Id. "#4" is found through shapes[2]'s OtherNames after its
// Id was cleared.
TEST(LayerPlan, WhatHasNoPictureGetsNoLayer) {
    const PlanShape video = Shape("5", kRight);
    const PlanShape other = Shape("#4", kLeft);
    std::vector<PlanShape> shapes = {video, Shape("", kLeft), other};
    shapes[2].Id = "";
    shapes[2].OtherNames = {"#4"};
    const SlidePlan plan = PlanSlideLayers(
        shapes, {Build("5", BuildClass::Other), Build("missing"), Build(""), Build("#4")});
    // A video's play changes nothing the pictures show; a shape named by
    // its place is found.
    ASSERT_EQ(Kinds(plan), std::vector<LayerKind>{LayerKind::Build});
    EXPECT_EQ(plan.BuildPictures, (std::vector<int>{-1, -1, -1, 0}));
}

// kMaxLayerPicturesPerSlide + 1 whole-shape builds, one per shape, exceed the bound. The plan then
// drops every layer and maps every build to -1. Removing one shape and its build brings the slide
// back within the bound.
TEST(LayerPlan, AnUntrustedSlideBeyondTheBoundKeepsNoLayer) {
    std::vector<PlanShape> shapes;
    std::vector<DeckBuild> builds;
    for (int i = 0; i <= kMaxLayerPicturesPerSlide; ++i) {
        shapes.push_back(Shape(std::to_string(i + 2), kLeft));
        builds.push_back(Build(std::to_string(i + 2)));
    }
    const SlidePlan plan = PlanSlideLayers(shapes, builds);
    EXPECT_TRUE(plan.TooManyLayers);
    EXPECT_TRUE(plan.Layers.empty());
    EXPECT_EQ(plan.BuildPictures, std::vector<int>(builds.size(), -1));
    shapes.pop_back();
    builds.pop_back();
    EXPECT_FALSE(PlanSlideLayers(shapes, builds).TooManyLayers);
}

}  // namespace
