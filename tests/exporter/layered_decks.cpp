/*
 * Builds, as XML strings, the two test decks the layer tests draw: one slide in PresentationML and
 * the same page in ODF. The PPTX helpers each return one p:sp with its frame in EMU, and
 * LayeredPptx joins them in stacking order, so later shapes lie above earlier ones. LayeredOdp
 * writes the page inline and refers by name to the styles in kOdpStyles (grList, grRed, grTall,
 * grBlue, P1, P2, L1), so the names must change together. Both decks have three slides: one with
 * builds, one hidden with a build, and one plain.
 */
#include "layered_decks.h"

namespace test_decks {

namespace {

// A soft shadow down and to the right: drawn beyond the shape's frame.
constexpr char kShadow[] =
    "<a:effectLst><a:outerShdw blurRad=\"50800\" dist=\"76200\" dir=\"2700000\" algn=\"tl\" "
    "rotWithShape=\"0\"><a:srgbClr val=\"000000\"><a:alpha val=\"40000\"/></a:srgbClr>"
    "</a:outerShdw></a:effectLst>";

// A numbered list of three and a plain paragraph on a light box that
// shrinks its text to fit.
std::string NumberedList(int id, const std::string& fit) {
    // The margin of 457200 EMU (half an inch) and the equal negative indent hang each number to
    // the left of its text. arabicPeriod numbers the items "1.", "2.", "3.".
    auto numbered = [](const std::string& text) {
        return "<a:p><a:pPr marL=\"457200\" indent=\"-457200\"><a:buFont typeface=\"Arial\"/>"
               "<a:buAutoNum type=\"arabicPeriod\"/></a:pPr><a:r><a:rPr lang=\"en-US\" "
               "sz=\"2400\"><a:solidFill><a:srgbClr val=\"203040\"/></a:solidFill></a:rPr><a:t>" +
               text + "</a:t></a:r></a:p>";
    };
    // The fit markup goes inside a:bodyPr, so the caller picks the autofit element. The fourth
    // paragraph has no a:pPr and so no number. Its paragraphs are 0–3, and the timing builds 1
    // ("Two") and 3 ("Four").
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) +
           "\" name=\"List\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off "
           "x=\"838200\" y=\"1600200\"/><a:ext cx=\"5000000\" cy=\"3000000\"/></a:xfrm><a:prstGeom "
           "prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"DDEEFF\"/>"
           "</a:solidFill></p:spPr><p:txBody><a:bodyPr>" +
           fit + "</a:bodyPr><a:lstStyle/>" + numbered("One") + numbered("Two") +
           numbered("Three") +
           "<a:p><a:r><a:rPr lang=\"en-US\" sz=\"2400\"/><a:t>Four</a:t></a:r></a:p></p:txBody>"
           "</p:sp>";
}

// Three lines in a frame of a fifth of one: they run far below it.
std::string Overflowing(int id) {
    // The frame is 80000 EMU tall, while one 20 pt line alone is 254000 EMU (12700 EMU per point).
    // With a:noAutofit and zero top and bottom insets, the three lines run well below it.
    const std::string n = std::to_string(id);
    std::string lines;
    for (const char* line : {"Runs", "over", "its frame"})
        lines += std::string(
                     "<a:p><a:r><a:rPr lang=\"en-US\" sz=\"2000\"><a:solidFill><a:srgbClr "
                     "val=\"006030\"/></a:solidFill></a:rPr><a:t>") +
                 line + "</a:t></a:r></a:p>";
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + n +
           "\" name=\"Tall\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off "
           "x=\"838200\" y=\"5300000\"/><a:ext cx=\"3000000\" cy=\"80000\"/></a:xfrm>"
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></p:spPr><p:txBody>"
           "<a:bodyPr wrap=\"square\" tIns=\"0\" "
           "bIns=\"0\"><a:noAutofit/></a:bodyPr><a:lstStyle/>" +
           lines + "</p:txBody></p:sp>";
}

// A slide-number placeholder whose field shows "1". LayeredPptx gives it id 30 and a build of its
// own.
std::string SlideNumber(int id) {
    const std::string n = std::to_string(id);
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + n +
           "\" name=\"Number\"/><p:cNvSpPr/><p:nvPr><p:ph "
           "type=\"sldNum\" idx=\"12\"/></p:nvPr></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/>"
           "<a:lstStyle/><a:p><a:fld id=\"{B6F15528-21DE-4FAA-801E-634DDDAF4B2B}\" "
           "type=\"slidenum\"><a:rPr lang=\"en-US\"/><a:t>1</a:t></a:fld></a:p></p:txBody></p:sp>";
}

// These match the PPTX shapes: grList shrinks to fit like a:normAutofit. grRed's 0.2 cm shadow
// down and to the right stands for kShadow. grTall, neither growing nor padded, matches the
// overflowing box.
constexpr char kOdpStyles[] =
    "<style:style style:name=\"P1\" style:family=\"paragraph\"><style:text-properties "
    "fo:font-size=\"24pt\" fo:color=\"#203040\"/></style:style>"
    "<style:style style:name=\"grList\" style:family=\"graphic\"><style:graphic-properties "
    "draw:fill=\"solid\" draw:fill-color=\"#ddeeff\" draw:stroke=\"none\" "
    "draw:fit-to-size=\"shrink-to-fit\"/></style:style>"
    "<style:style style:name=\"grRed\" style:family=\"graphic\"><style:graphic-properties "
    "draw:fill=\"solid\" draw:fill-color=\"#c00000\" draw:stroke=\"none\" draw:shadow=\"visible\" "
    "draw:shadow-offset-x=\"0.2cm\" draw:shadow-offset-y=\"0.2cm\" draw:shadow-color=\"#000000\" "
    "draw:shadow-opacity=\"40%\"/></style:style>"
    "<style:style style:name=\"grTall\" style:family=\"graphic\"><style:graphic-properties "
    "draw:fill=\"none\" draw:stroke=\"none\" draw:auto-grow-height=\"false\" "
    "fo:padding-top=\"0cm\" fo:padding-bottom=\"0cm\"/></style:style>"
    "<style:style style:name=\"P2\" style:family=\"paragraph\"><style:text-properties "
    "fo:font-size=\"20pt\" fo:color=\"#006030\"/></style:style>"
    "<style:style style:name=\"grBlue\" style:family=\"graphic\"><style:graphic-properties "
    "draw:fill=\"solid\" draw:fill-color=\"#2050a0\" draw:stroke=\"none\"/></style:style>"
    "<text:list-style style:name=\"L1\"><text:list-level-style-number text:level=\"1\" "
    "style:num-suffix=\".\" style:num-format=\"1\"><style:list-level-properties "
    "text:min-label-width=\"1cm\"/></text:list-level-style-number></text:list-style>";

}  // namespace

// The a:ln with a:noFill removes the outline. The effects come after it, which is where
// a:effectLst belongs in a:spPr.
std::string PptxRectangle(int id, long long x, long long y, long long cx, long long cy,
                          const std::string& colour, const std::string& effects) {
    const std::string n = std::to_string(id);
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + n + "\" name=\"Box " + n +
           "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"" + std::to_string(x) +
           "\" y=\"" + std::to_string(y) + "\"/><a:ext cx=\"" + std::to_string(cx) + "\" cy=\"" +
           std::to_string(cy) +
           "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr "
           "val=\"" +
           colour + "\"/></a:solidFill><a:ln><a:noFill/></a:ln>" + effects + "</p:spPr></p:sp>";
}

// Box 4 spans x 7000000–10000000 and y 1600200–4100200 EMU. Box 5 starts at x 8500000, y 3500000,
// so it overlaps box 4's lower right and, coming later, lies above it.
Pptx LayeredPptx(const std::string& textFit) {
    Pptx deck;
    PptxSlide first;
    first.Shapes = PptxTextShape(2, {"Builds"}, "ctrTitle") + NumberedList(3, textFit) +
                   PptxRectangle(4, 7000000, 1600200, 3000000, 2500000, "C00000", kShadow) +
                   PptxRectangle(5, 8500000, 3500000, 2500000, 1500000, "2050A0") + Overflowing(6) +
                   SlideNumber(30);
    first.Transition =
        "<p:transition spd=\"fast\"/>" + PptxBuildTiming({{"3", 1, 1}, {"3", 3, 3}, {"4"}, {"30"}});
    first.Notes = "Say it slowly";
    PptxSlide hidden;
    hidden.Shapes = PptxRectangle(3, 0, 0, 1000000, 1000000, "00C000");
    // show="0" hides the slide, yet it keeps a build, so a hidden slide with builds is covered.
    hidden.SlideAttributes = "show=\"0\"";
    hidden.Transition = PptxBuildTiming({{"3"}});
    PptxSlide plain;
    plain.Shapes = PptxTextShape(2, {"The end"}, "ctrTitle");
    plain.Transition = "<p:transition spd=\"slow\"/>";
    deck.Slides = {first, hidden, plain};
    return deck;
}

// The page is written in centimetres, in the same order as the PPTX slide. The blue rect (19–25 cm
// by 8–12 cm) overlaps the red one (16–23 cm by 4–10 cm), and the tall frame is only 0.2 cm high.
Odp LayeredOdp() {
    Odp deck;
    deck.AutomaticStyles = kOdpStyles;
    OdpPage first;
    first.Shapes =
        OdpTextFrame({"Builds"}, "title") +
        "<draw:frame draw:style-name=\"grList\" svg:x=\"2cm\" svg:y=\"4cm\" svg:width=\"12cm\" "
        "svg:height=\"7cm\"><draw:text-box><text:list text:style-name=\"L1\">"
        "<text:list-item><text:p text:style-name=\"P1\">One</text:p></text:list-item>"
        "<text:list-item><text:p xml:id=\"two\" text:id=\"two\" "
        "text:style-name=\"P1\">Two</text:p></text:list-item>"
        "<text:list-item><text:p text:style-name=\"P1\">Three</text:p></text:list-item>"
        "</text:list><text:p xml:id=\"four\" text:id=\"four\" text:style-name=\"P1\"><text:span "
        "text:style-name=\"T1\">Four</text:span></text:p></draw:text-box></draw:frame>"
        "<draw:rect draw:style-name=\"grRed\" draw:id=\"box\" xml:id=\"box\" svg:x=\"16cm\" "
        "svg:y=\"4cm\" svg:width=\"7cm\" svg:height=\"6cm\"/>"
        "<draw:rect draw:style-name=\"grBlue\" svg:x=\"19cm\" svg:y=\"8cm\" svg:width=\"6cm\" "
        "svg:height=\"4cm\"/>"
        "<draw:frame draw:style-name=\"grTall\" draw:id=\"tall\" xml:id=\"tall\" svg:x=\"2cm\" "
        "svg:y=\"12cm\" svg:width=\"8cm\" svg:height=\"0.2cm\"><draw:text-box><text:p "
        "text:style-name=\"P2\">Runs</text:p><text:p text:style-name=\"P2\">over</text:p><text:p "
        "text:style-name=\"P2\">its frame</text:p></draw:text-box></draw:frame>"
        "<draw:frame presentation:class=\"page-number\" draw:id=\"num\" xml:id=\"num\" "
        "svg:x=\"24cm\" svg:y=\"14cm\" svg:width=\"3cm\" svg:height=\"1cm\"><draw:text-box>"
        "<text:p><text:page-number>1</text:page-number></text:p></draw:text-box></draw:frame>";
    // Builds name targets by their xml:id: "two" is the second list item and "four" the plain
    // paragraph, matching PPTX paragraphs 1 and 3. The list frame itself has no id.
    first.Timing = OdpBuildTiming({{"two"}, {"four"}, {"box"}, {"num"}});
    first.Notes = "Say it slowly";
    OdpPage hidden;
    // presentation:visibility="hidden" hides the page, as show="0" hides the PPTX slide.
    hidden.PageProperties = "presentation:visibility=\"hidden\"";
    hidden.Shapes = OdpTextFrame({"Hidden"});
    OdpPage plain;
    plain.Shapes = OdpTextFrame({"The end"}, "title");
    deck.Pages = {first, hidden, plain};
    return deck;
}

}  // namespace test_decks
