// A timed deck the way kiosk decks are made, from the file to the screen:
// written by the test as a .pptx (an empty transition with a time of its
// own and a fraction of a second, a transition inside mc:AlternateContent,
// a slide that waits for a click, loop on) and as an .odp, exported by the
// real slidepub-export, the .pptx installed by the real SlidePub_ODBC with
// the real zip against the throwaway PostgreSQL catalogue and unpacked as a
// terminal receives it, the .odp prepared as the installer prepares it;
// both played in headless Chromium on virtual time. Every change of slide
// comes at the millisecond the file says, and the show starts again after
// its last slide.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "deck_maker.h"
#include "export/export_detection.h"
#include "export/prepare_export.h"
#include "support/browser.h"
#include "support/browser_devtools.h"
#include "support/product_tree.h"
#include "support/test_database.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using namespace test_decks;

// Watches <body data-slide> and <body data-transition> from the page's
// start: each change, with the page's clock.
constexpr char kRecorder[] = R"JS(
window.__changes = [];
new MutationObserver(function () {
  var slide = document.body.getAttribute("data-slide");
  var transition = document.body.getAttribute("data-transition") || "";
  var last = __changes[__changes.length - 1];
  if (slide && (!last || last.slide !== slide))
    __changes.push({slide: slide, transition: transition, ms: performance.now()});
}).observe(document, {attributes: true, subtree: true,
                      attributeFilter: ["data-slide", "data-transition"]});
)JS";

// A change of slide as the show should make it: which slide, with which
// transition, how long after the show's start.
struct Change {
    std::string slide;
    std::string transition;
    double ms;
};

std::vector<Change> PlayedChanges(const std::string& url, int ms) {
    ChromiumSession browser(640, 360);
    browser.WaitWhile(kPlayerAwaitsPicture);
    browser.AddStartupScript(kRecorder);
    browser.Open(url, true);
    browser.Advance(ms, 250);
    std::vector<Change> changes;
    for (const auto& change : browser.Evaluate("__changes"))
        changes.push_back({change["slide"].get<std::string>(),
                           change["transition"].get<std::string>(), change["ms"].get<double>()});
    return changes;
}

// The played changes against the plan: the same slides with the same
// transitions, each at its planned moment. The show's own start is where
// the first change after slide 1 puts it. Slide 1 shows once its picture is
// decoded, which takes what the machine takes (a sanitized build under load
// takes a good part of a second): after the start, before slide 2 is due.
void ExpectPlan(const std::vector<Change>& played, const std::vector<Change>& plan) {
    ASSERT_EQ(played.size(), plan.size());
    const double start = played[1].ms - plan[1].ms;
    EXPECT_GE(played[0].ms, start - 100);
    EXPECT_LT(played[0].ms, start + plan[1].ms);
    EXPECT_EQ(played[0].slide, "1");
    for (std::size_t i = 1; i < plan.size(); ++i) {
        SCOPED_TRACE("change " + std::to_string(i));
        EXPECT_EQ(played[i].slide, plan[i].slide);
        EXPECT_EQ(played[i].transition, plan[i].transition);
        EXPECT_NEAR(played[i].ms - start, plan[i].ms, 2);
    }
}

class DeckTiming : public ::testing::TestWithParam<DatabaseEngine> {
  protected:
    DeckTiming() : db(TestDatabase::Get(GetParam())) {}

    void SetUp() override {
        if (!fs::exists(kChromium)) GTEST_SKIP() << "no " << kChromium;
        tree.InstallRealArchiver();
        WriteConnectionSettings(tree.SettingsFile(), db.Settings());
        WriteBytes(tree.Presentations() / "_Eigene.gif", "GIF89a preview");
    }

    BinaryRun Export(const fs::path& deck, const std::string& name) const {
        return RunProgram(SLIDEPUB_EXPORT_TOOL,
                          {"--seconds", "3", "--width", "320", deck.string(), name}, tree.WorkDir(),
                          {"TMPDIR=" + scratch.Path().string()});
    }

    const TestDatabase& db;
    ProductTree tree;
    TempFolder scratch;
};

TEST_P(DeckTiming, TheShowFollowsTheFilesMillisecondsAndStartsAgain) {
    Pptx pptx;
    pptx.Slides = {
        {PptxTextShape(2, {"Eins"}), "<p:transition advTm=\"4976\"/>", "", "", ""},
        {PptxTextShape(2, {"Zwei"}),
         std::string("<mc:AlternateContent ") + kMcNamespace + "><mc:Choice " + kP14Namespace +
             " Requires=\"p14\"><p:transition spd=\"slow\" p14:dur=\"1200\" advTm=\"2500\">"
             "<p:fade/></p:transition></mc:Choice><mc:Fallback><p:transition spd=\"slow\" "
             "advTm=\"2500\"><p:fade/></p:transition></mc:Fallback></mc:AlternateContent>",
         "", "", ""},
        {PptxTextShape(2, {"Drei"}), "", "", "", ""},
        {PptxTextShape(2, {"Vier"}),
         "<p:transition advTm=\"1500\"><p:push dir=\"u\"/></p:transition>", "", "", ""}};
    pptx.ShowProperties = "<p:showPr loop=\"1\"/>";
    const fs::path deck = scratch.Path() / "Kiosk.pptx";
    WriteBytes(deck, PptxBytes(pptx));

    const std::string name = "Kiosk";
    db.Query("DELETE FROM Ovsystem.O2006TrmDatei WHERE TrdLiz = 'KIO' AND TrdNam = 'Kiosk'");
    BinaryRun run = Export(deck, name);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    run = tree.Run({"operator", name, "KIO", "1"}, db.OdbcEnvironment());
    ASSERT_EQ(run.exitStatus, 0) << run.out << tree.ReadLog();
    const fs::path terminal = scratch.Path() / "terminal";
    run = RunProgram(
        "/usr/bin/unzip",
        {"-q", (tree.Presentations() / (name + ".exc")).string(), "-d", terminal.string()},
        scratch.Path());
    ASSERT_EQ(run.exitStatus, 0) << run.err;

    // 4.976 s; a fade of 1.2 s, then 2.5 s; the click-only slide --seconds;
    // a push of PowerPoint's fast 0.5 s, then 1.5 s; and again from slide 1,
    // which comes in with a cut: a round of 13.676 s.
    ExpectPlan(PlayedChanges(FileUrl(terminal / (name + ".htm")), 30000), {{"1", "", 0},
                                                                           {"2", "fade", 4976},
                                                                           {"3", "", 8676},
                                                                           {"4", "push-up", 11676},
                                                                           {"1", "", 13676},
                                                                           {"2", "fade", 18652},
                                                                           {"3", "", 22352},
                                                                           {"4", "push-up", 25352},
                                                                           {"1", "", 27352}});
}

TEST_P(DeckTiming, TheSameInOdf) {
    Odp odp;
    odp.Pages = {
        {"presentation:transition-type=\"automatic\" presentation:duration=\"PT4.976S\"",
         OdpTextFrame({"Eins"}), "", ""},
        {"presentation:transition-type=\"automatic\" presentation:duration=\"PT2.5S\" "
         "smil:type=\"pushWipe\" smil:subtype=\"fromRight\" presentation:transition-speed=\"slow\"",
         OdpTextFrame({"Zwei"}), "",
         "<anim:par presentation:node-type=\"timing-root\"><anim:par smil:begin=\"id2.begin\">"
         "<anim:transitionFilter smil:dur=\"1.2s\" smil:type=\"pushWipe\" "
         "smil:subtype=\"fromRight\"/></anim:par></anim:par>"},
        {"", OdpTextFrame({"Drei"}), "", ""}};
    odp.Settings = "presentation:endless=\"true\"";
    const fs::path deck = scratch.Path() / "Kiosk.odp";
    WriteBytes(deck, OdpBytes(odp));

    const std::string name = "KioskOdf";
    const BinaryRun run = Export(deck, name);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    {
        // The installer's own preparation step, without the rest of a run.
        ScopedCurrentDirectory inWorkDir(tree.WorkDir());
        std::string script;
        ASSERT_EQ(DetectExportVersion(kTransferFolderPath, name, script),
                  ExportVersion::Layout2003);
        ASSERT_EQ(PrepareExport(kTransferFolderPath, script, name), 0);
    }
    ExpectPlan(PlayedChanges(FileUrl(tree.Transfer() / (name + ".htm")), 25000),
               {{"1", "", 0},
                {"2", "push-left", 4976},
                {"3", "", 8676},
                {"1", "", 11676},
                {"2", "push-left", 16652},
                {"3", "", 20352},
                {"1", "", 23352}});
}

INSTANTIATE_TEST_SUITE_P(Engines, DeckTiming, ::testing::Values(DatabaseEngine::PostgreSQL),
                         EngineTestName);

}  // namespace
