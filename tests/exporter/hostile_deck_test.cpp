// slidepub-export against decks made to harm the machine that exports them:
// pictures linked over the network or to a local file, a macro on the open
// event, a zip bomb, pages and a PDF of absurd shape, an absurd width, fonts
// that are not installed, a temporary folder that is full. Each run is
// watched from outside: what the local web server was asked, the pixels of
// the exported pictures, the memory of the exporter's whole process tree.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "deck_maker.h"
#include "exporter/render/libreoffice.h"
#include "exporter/render/pdf_pictures.h"
#include "support/case_label.h"
#include "support/http_file_server.h"
#include "support/pdf_maker.h"
#include "support/product_tree.h"
#include "support/started_program.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using namespace test_decks;

// The colour of the pictures the deck must not get hold of; nothing else in
// the decks comes near it.
constexpr int kSecretRgb[3] = {0x13, 0xF7, 0xA2};

// The largest resident size the process and everything it started reached
// together, sampled while it runs.
class TreeMemoryWatch {
  public:
    explicit TreeMemoryWatch(int pid) : root_(pid), sampler_([this] { Sample(); }) {}
    ~TreeMemoryWatch() { Stop(); }

    std::uint64_t PeakKiB() {
        Stop();
        return peakKiB_;
    }

  private:
    void Stop() {
        done_ = true;
        if (sampler_.joinable()) sampler_.join();
    }

    void Sample() {
        while (!done_) {
            std::map<int, int> parents;
            std::map<int, std::uint64_t> resident;
            for (const auto& entry : fs::directory_iterator("/proc")) {
                const std::string name = entry.path().filename().string();
                if (name.find_first_not_of("0123456789") != std::string::npos) continue;
                const int pid = std::stoi(name);
                std::ifstream status(entry.path() / "status");
                std::string line;
                while (std::getline(status, line)) {
                    if (line.rfind("PPid:", 0) == 0) parents[pid] = std::atoi(line.c_str() + 5);
                    if (line.rfind("VmRSS:", 0) == 0)
                        resident[pid] = std::strtoull(line.c_str() + 6, nullptr, 10);
                }
            }
            std::uint64_t total = 0;
            for (const auto& [pid, kib] : resident) {
                // Walks up to the run's own process, or to init.
                int ancestor = pid;
                for (int steps = 0; ancestor > 1 && ancestor != root_ && steps < 64; ++steps)
                    ancestor = parents.count(ancestor) != 0 ? parents[ancestor] : 0;
                if (ancestor == root_) total += kib;
            }
            peakKiB_ = std::max(peakKiB_, total);
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }

    int root_;
    std::atomic<bool> done_{false};
    std::uint64_t peakKiB_ = 0;
    std::thread sampler_;
};

// Pixels of a PNG within a few steps of the secret colour (a picture that
// went through JPEG in the PDF is not exact).
int SecretPixels(const std::string& pngBytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, pngBytes.data(), pngBytes.size())) return -1;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return -1;
    int found = 0;
    for (std::size_t i = 0; i + 2 < pixels.size(); i += 3) {
        bool near = true;
        for (int c = 0; c < 3; ++c) near = near && std::abs(pixels[i + c] - kSecretRgb[c]) <= 12;
        found += near ? 1 : 0;
    }
    return found;
}

std::pair<int, int> PngSize(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {0, 0};
    const std::pair<int, int> size{static_cast<int>(image.width), static_cast<int>(image.height)};
    png_image_free(&image);
    return size;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A PDF of four pages 10 points wide and 1,400 tall, each a filled bar.
std::string TallPdf() {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>"};
    for (int page = 0; page < 4; ++page)
        objects.push_back(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 1400] /Contents 7 0 R >>");
    objects.push_back(PdfStream("0 0 0.5 rg 2 0 6 1400 re f"));
    return PdfOfObjects(objects);
}

// A slide with a title and a picture the size of most of the slide that the
// deck links to instead of holding it.
Pptx PptxLinkingTo(const std::string& url) {
    Pptx deck;
    PptxSlide slide;
    slide.Shapes = PptxTextShape(2, {"Verlinkt"}, "title") +
                   PptxPictureShape(3, "r:link=\"rId3\"", "", "", 0, 1714500, 12192000, 5143500);
    slide.Relationships = PptxRelationship(
        "rId3", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", url,
        true);
    deck.Slides = {slide};
    return deck;
}

Odp OdpLinkingTo(const std::string& url) {
    Odp deck;
    deck.Pages = {{"",
                   OdpTextFrame({"Verlinkt"}, "title") +
                       "<draw:frame svg:width=\"24cm\" svg:height=\"9cm\" svg:x=\"2cm\" "
                       "svg:y=\"6cm\"><draw:image xlink:href=\"" +
                       url +
                       "\" xlink:type=\"simple\" xlink:show=\"embed\" "
                       "xlink:actuate=\"onLoad\"/></draw:frame>",
                   "", ""}};
    return deck;
}

// A flat ODF deck whose Basic macro, run on the open event, writes `marker`.
std::string FodpWithMacro(const fs::path& marker) {
    Odp deck;
    deck.Pages = {{"", OdpTextFrame({"Makro"}, "title"), "", ""}};
    const std::string scripts =
        "<office:scripts xmlns:dom=\"http://www.w3.org/2001/xml-events\" "
        "xmlns:script=\"urn:oasis:names:tc:opendocument:xmlns:script:1.0\" "
        "xmlns:ooo=\"http://openoffice.org/2004/office\">"
        "<office:script script:language=\"ooo:Basic\"><ooo:libraries>"
        "<ooo:library-embedded ooo:name=\"Standard\"><ooo:module ooo:name=\"Module1\">"
        "<ooo:source-code>Sub Written\n  Dim n As Integer\n  n = FreeFile\n  Open \"" +
        marker.string() +
        "\" For Output As #n\n  Print #n, \"ran\"\n  Close #n\nEnd Sub\n</ooo:source-code>"
        "</ooo:module></ooo:library-embedded></ooo:libraries></office:script>"
        "<office:event-listeners><script:event-listener script:language=\"ooo:script\" "
        "script:event-name=\"dom:load\" xlink:href=\"vnd.sun.star.script:Standard.Module1.Written?"
        "language=Basic&amp;location=document\" xlink:type=\"simple\"/></office:event-listeners>"
        "</office:scripts>";
    return Replaced(FodpBytes(deck), "</office:meta>", "</office:meta>" + scripts);
}

class HostileDeck : public ::testing::Test {
  protected:
    HostileDeck() : server(served.Path()) {
        // Served, the linked picture would show in the slide's picture.
        WriteBytes(served.Path() / "bild.png", PicturePng("0x13F7A2", 320, 240));
        WriteBytes(secretFolder.Path() / "secret.png", PicturePng("0x13F7A2", 320, 240));
    }

    std::string HttpLink() const { return server.Url("bild.png"); }
    std::string FileLink() const {
        return "file://" + (secretFolder.Path() / "secret.png").string();
    }
    fs::path Marker() const { return secretFolder.Path() / "macro-ran"; }

    // Every deck of the table, written into the decks folder.
    void WriteDecks() const {
        const fs::path folder = decks.Path();
        WriteBytes(folder / "http.pptx", PptxBytes(PptxLinkingTo(HttpLink())));
        WriteBytes(folder / "http.odp", OdpBytes(OdpLinkingTo(HttpLink())));
        WriteBytes(folder / "http.fodp", FodpBytes(OdpLinkingTo(HttpLink())));
        // A hidden slide first: the warning counts the slides shown, as the
        // export's pictures and the video lines do.
        Pptx secret = PptxLinkingTo(FileLink());
        PptxSlide hidden;
        hidden.Shapes = PptxTextShape(2, {"Versteckt"}, "title");
        hidden.SlideAttributes = "show=\"0\"";
        secret.Slides.insert(secret.Slides.begin(), hidden);
        WriteBytes(folder / "secret.pptx", PptxBytes(secret));
        WriteBytes(folder / "secret.odp", OdpBytes(OdpLinkingTo(FileLink())));
        WriteBytes(folder / "macro.fodp", FodpWithMacro(Marker()));
        // 16 MiB of slide that packs a thousandfold, declared as it is.
        Pptx bomb;
        bomb.Slides = {{PptxTextShape(2, {"Bombe"}, "title") + "<!--" +
                            std::string(std::size_t{16} << 20, ' ') + "-->",
                        "", "", "", ""}};
        WriteBytes(folder / "bomb.pptx", PptxBytes(bomb));
        Odp tall;
        tall.Pages = {{"", OdpTextFrame({"Hoch"}, "title"), "", ""}};
        WriteBytes(folder / "tall.fodp",
                   Replaced(FodpBytes(tall), "fo:page-width=\"28cm\" fo:page-height=\"15.75cm\"",
                            "fo:page-width=\"1cm\" fo:page-height=\"140cm\""));
        WriteBytes(folder / "tall.pdf", TallPdf());
        // The title in the theme's heading font, Office's default; the body
        // in a font no machine has.
        Pptx fonts;
        fonts.MinorFont = "Xyzzy Grotesk";
        fonts.Slides = {{PptxTextShape(2,
                                       {"\xC3\x9C"
                                        "berschrift"},
                                       "title") +
                             PptxTextShape(3, {"Gesetzt in einer fehlenden Schrift"}, "body"),
                         "", "", "", ""}};
        WriteBytes(folder / "fonts.pptx", PptxBytes(fonts));
    }

    ProductTree tree;
    TempFolder tmp;
    TempFolder decks;
    TempFolder served;
    TempFolder secretFolder;
    HttpFileServer server;
};

struct Hostile {
    const char* label;
    std::vector<std::string> args;  // "@name" is a deck of WriteDecks
    int status;
    // A part of what the run says (its output and errors together); "@http"
    // and "@file" stand for the links.
    const char* said;
    const char* unsaid = nullptr;  // nowhere in what it says
    long long fileSizeLimit = 0;   // its files' size limit (a full disk)
};

void PrintTo(const Hostile& row, std::ostream* out) {
    *out << row.label;
}

class HostileDecks : public HostileDeck, public ::testing::WithParamInterface<Hostile> {};

// Whatever the deck, the run fetches nothing, publishes nothing of the
// local file, runs no macro, stays within its memory bounds, keeps each
// picture within its bounds and leaves nothing in the temporary folder.
TEST_P(HostileDecks, ExportWithinTheBoundsOrRefused) {
    const Hostile& row = GetParam();
    WriteDecks();
    // PNG, which the secret colour's search reads.
    std::vector<std::string> args = {"--picture-format", "png"};
    int widthPx = 1920;
    for (std::size_t i = 0; i < row.args.size(); ++i) {
        const std::string& argument = row.args[i];
        args.push_back(argument[0] == '@' ? (decks.Path() / argument.substr(1)).string()
                                          : argument);
        if (argument == "--width") widthPx = std::atoi(row.args[i + 1].c_str());
    }
    StartOptions options;
    options.extraEnvironment = {"TMPDIR=" + tmp.Path().string()};
    options.fileSizeLimit = row.fileSizeLimit;
    StartedProgram exporter(SLIDEPUB_EXPORT_TOOL, args, tree.WorkDir(), options);
    TreeMemoryWatch memory(exporter.Pid());
    const BinaryRun run = exporter.Wait();
    const std::uint64_t peakKiB = memory.PeakKiB();

    const std::string said = run.out + run.err;
    EXPECT_EQ(run.exitStatus, row.status) << said;
    const std::string expected =
        Replaced(Replaced(row.said, "@http", HttpLink()), "@file", FileLink());
    EXPECT_NE(said.find(expected), std::string::npos) << said;
    if (row.unsaid != nullptr) {
        EXPECT_EQ(said.find(row.unsaid), std::string::npos) << said;
    }
    if (row.status != 0) {
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_EQ(server.Targets(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(Marker()));
    // At most one LibreOffice runs (each deck here is read by the exporter
    // itself), or the rendering, beside the exporter's own few megabytes.
    EXPECT_LT(peakKiB, (kOfficeAddressSpaceBytes >> 10) + (std::uint64_t{256} << 10));
    for (const std::string& name : FolderNames(tree.Transfer())) {
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0) continue;
        const std::string bytes = ReadBytes(tree.Transfer() / name);
        const auto [width, height] = PngSize(bytes);
        EXPECT_LE(width, widthPx) << name;
        EXPECT_LE(height, picture_bounds::kMaxHeightRatio * widthPx) << name;
        EXPECT_LE(std::int64_t{width} * height, picture_bounds::kMaxPixels) << name;
        EXPECT_EQ(SecretPixels(bytes), 0) << name;
    }
    EXPECT_TRUE(FolderNames(tmp.Path()).empty());
}

const Hostile kHostileDecks[] = {
    {"PowerPointPictureLinkedOverHttp",
     {"@http.pptx"},
     0,
     "warning: slide 1: linked picture @http left out\n"},
    {"OdfPictureLinkedOverHttp",
     {"@http.odp"},
     0,
     "warning: slide 1: linked picture @http left out\n"},
    {"FlatOdfPictureLinkedOverHttp",
     {"@http.fodp"},
     0,
     "warning: slide 1: linked picture @http left out\n"},
    {"PowerPointPictureLinkedToALocalFile",
     {"@secret.pptx"},
     0,
     "warning: slide 1: linked picture @file left out\n"},
    {"OdfPictureLinkedToALocalFile",
     {"@secret.odp"},
     0,
     "warning: slide 1: linked picture @file left out\n"},
    {"MacroOnTheOpenEvent", {"@macro.fodp"}, 0, "macro: 1 slide"},
    {"ZipBomb", {"@bomb.pptx"}, 3, "bomb.pptx unpacks beyond the exporter's bounds"},
    {"PageOfOneByHundredFortyCentimetres",
     {"@tall.fodp"},
     0,
     ", slide 1 scaled down (a picture is at most 4 times as tall as the width asked, and 33 "
     "megapixels)"},
    {"PdfOfFourTallPages", {"--width", "800", "@tall.pdf"}, 0, "4 slides, slides 1-4 scaled down"},
    {"WidthBeyondItsBound",
     {"--width", "16384", "@tall.pdf"},
     2,
     "--width must be a whole number from 16 to 7680"},
    // Calibri Light, drawn in its metric-compatible substitute, needs no
    // word; a font that is not there does.
    {"FontsNotInstalled",
     {"@fonts.pptx"},
     0,
     ", fonts substituted: \"Xyzzy Grotesk\" -> \"",
     "Calibri"},
    {"TemporaryFolderFull", {"@fonts.pptx"}, 8, "(disk full?)", nullptr, 64 << 10},
};

INSTANTIATE_TEST_SUITE_P(Cases, HostileDecks, ::testing::ValuesIn(kHostileDecks), CaseLabel{});

// The control of the macro case: the same deck, opened by LibreOffice with
// macros allowed, runs its macro. (A conversion on the command line runs
// none even then: the control opens the deck as an operator would.)
TEST_F(HostileDeck, TheMacroRunsWhereMacrosAreAllowed) {
    WriteDecks();
    const fs::path profile = decks.Path() / "profile";
    WriteBytes(
        profile / "user" / "registrymodifications.xcu",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items "
        "xmlns:oor=\"http://openoffice.org/2001/registry\">"
        "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
        "<prop oor:name=\"MacroSecurityLevel\" oor:op=\"fuse\"><value>0</value></prop></item>"
        "</oor:items>\n");
    StartOptions options;
    options.extraEnvironment = {"HOME=" + decks.Path().string()};
    // On a new profile LibreOffice ends once to be started again.
    for (int start = 0; start < 3 && !fs::exists(Marker()); ++start) {
        StartedProgram office("/usr/lib/libreoffice/program/soffice.bin",
                              {"-env:UserInstallation=file://" + profile.string(), "--headless",
                               "--norestore", (decks.Path() / "macro.fodp").string()},
                              decks.Path(), options);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(Marker()) && !office.HasEnded() &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        office.Signal(SIGKILL);
        office.Wait();
    }
    EXPECT_TRUE(fs::exists(Marker()));
}

}  // namespace
