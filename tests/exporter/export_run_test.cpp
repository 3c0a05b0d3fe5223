// slidepub-export run as the operator runs it, in a temporary product tree's
// working directory: the real LibreOffice converts, poppler renders. Every
// refused run is compared with a snapshot of the transfer folder and of the
// temporary folder taken before it: nothing of it may stay.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <webp/decode.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "deck_maker.h"
#include "platform/folder_lock.h"
#include "support/case_label.h"
#include "support/pdf_maker.h"
#include "support/product_tree.h"
#include "support/started_program.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const fs::path kDeckFolder = fs::path(SLIDEPUB_SOURCE_DIR) / "tests" / "fixtures" / "deck";

// Every file below the folder, by relative path, with its bytes; a folder
// as "<path>/".
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_directory()) {
            files[name + "/"] = "";
        } else {
            files[name] = ReadBytes(entry.path());
        }
    }
    return files;
}

// Width and height from a PNG's header; {0, 0} for anything else.
std::pair<int, int> PngSize(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    auto at = [&](std::size_t i) {
        return (static_cast<unsigned char>(bytes[i]) << 24) |
               (static_cast<unsigned char>(bytes[i + 1]) << 16) |
               (static_cast<unsigned char>(bytes[i + 2]) << 8) |
               static_cast<unsigned char>(bytes[i + 3]);
    };
    return {static_cast<int>(at(16)), static_cast<int>(at(20))};
}

// Width and height from a WebP's header; {0, 0} for anything else.
std::pair<int, int> WebpSize(const std::string& bytes) {
    int width = 0, height = 0;
    if (!WebPGetInfo(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &width,
                     &height))
        return {0, 0};
    return {width, height};
}

// The pixels of a PNG or WebP file, three bytes each; empty for another.
std::vector<std::uint8_t> PicturePixels(const std::string& bytes) {
    int width = 0, height = 0;
    if (std::uint8_t* decoded = WebPDecodeRGB(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                              bytes.size(), &width, &height)) {
        std::vector<std::uint8_t> rgb(decoded, decoded + std::size_t{3} * width * height);
        WebPFree(decoded);
        return rgb;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    return rgb;
}

double PsnrDb(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    double squares = 0;
    for (std::size_t i = 0; i < a.size(); ++i) squares += (a[i] - b[i]) * (a[i] - b[i]);
    return squares == 0 ? 1000 : 10 * std::log10(255.0 * 255.0 / (squares / double(a.size())));
}

// A PDF of two pages: a photograph's likeness (soft colour under grain, a
// pixel of the picture for each pixel of a 640-px rendering) and a flat one.
std::string PhotographAndFlatPdf() {
    std::string pixels;
    std::mt19937 random(5);
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 640; ++x)
            for (int base : {60 + x / 4, 40 + y / 4 + x / 12, 180 - y / 4})
                pixels += static_cast<char>(
                    std::clamp(base + static_cast<int>(random() % 9) - 4, 0, 255));
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 320 180] /Contents 4 0 R "
        "/Resources << /XObject << /Photo 7 0 R >> >> >>",
        PdfStream("q 320 0 0 180 0 0 cm /Photo Do Q"),
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 320 180] /Contents 6 0 R >>",
        PdfStream("0.9 0.9 0.8 rg 0 0 320 180 re f 0.1 0.2 0.6 rg 20 140 280 20 re f"),
        "<< /Type /XObject /Subtype /Image /Width 640 /Height 360 /ColorSpace /DeviceRGB "
        "/BitsPerComponent 8 /Length " +
            std::to_string(pixels.size()) + " >>\nstream\n" + pixels + "\nendstream"};
    return PdfOfObjects(objects);
}

class ExportRun : public ::testing::Test {
  protected:
    // The exporter's private folders go into a temporary folder of the test's
    // own, which must be empty again after every run.
    BinaryRun Export(const std::vector<std::string>& args,
                     std::vector<std::string> environment = {}) const {
        environment.push_back("TMPDIR=" + tmp.Path().string());
        return RunProgram(SLIDEPUB_EXPORT_TOOL, args, tree.WorkDir(), environment);
    }

    // The deck converted to another format by LibreOffice, as an operator's
    // file would come.
    fs::path Converted(const std::string& format) const {
        const fs::path out = decks.Path() / format;
        BinaryRun run =
            RunProgram("/usr/bin/soffice",
                       {"-env:UserInstallation=file://" + (decks.Path() / "profile").string(),
                        "--headless", "--convert-to", format, "--outdir", out.string(),
                        (kDeckFolder / "Rundgang.fodp").string()},
                       decks.Path());
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        return out / ("Rundgang." + format);
    }

    // The names the export left in the transfer folder, checked to be of
    // the 2003 layout, and its pictures' sizes.
    std::vector<std::pair<int, int>> ExportedPictures(const std::string& name) const {
        std::vector<std::pair<int, int>> pictures;
        const std::vector<std::string> names = FolderNames(tree.Transfer());
        EXPECT_NE(std::find(names.begin(), names.end(), name + ".htm"), names.end());
        EXPECT_NE(std::find(names.begin(), names.end(), name + "_script.js"), names.end());
        for (const std::string& file : names) {
            EXPECT_TRUE(file == name + ".htm" || file.rfind(name + "_", 0) == 0) << file;
            if (file.ends_with(".png"))
                pictures.push_back(PngSize(ReadBytes(tree.Transfer() / file)));
            if (file.ends_with(".webp"))
                pictures.push_back(WebpSize(ReadBytes(tree.Transfer() / file)));
        }
        return pictures;
    }

    ProductTree tree;
    TempFolder tmp;
    TempFolder decks;
};

using Sizes = std::vector<std::pair<int, int>>;

TEST_F(ExportRun, FlatDeckBecomesAnExportInTheTransferFolder) {
    BinaryRun run = Export({(kDeckFolder / "Rundgang.fodp").string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "slidepub-export: Rundgang: 4 slides, endless, written to "
              "../../Transfer/Vidazara Dirodav/\n");
    EXPECT_EQ(ExportedPictures("Rundgang"), Sizes(4, {1920, 1080}));
    EXPECT_TRUE(FolderNames(tmp.Path()).empty());
}

TEST_F(ExportRun, PowerPointDeckUnderAnotherNameAndWidth) {
    const fs::path pptx = Converted("pptx");
    BinaryRun run = Export({"--width", "800", "--seconds", "4", pptx.string(), "Messe 2026"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out,
              "slidepub-export: Messe 2026: 4 slides, endless, written to "
              "../../Transfer/Vidazara Dirodav/\n");
    EXPECT_EQ(ExportedPictures("Messe 2026"), Sizes(4, {800, 450}));
    EXPECT_TRUE(FolderNames(tmp.Path()).empty());
}

// One slide is "1 slide" in the success line.
TEST_F(ExportRun, ASingleSlideIsCountedAsOne) {
    TempFolder into, decks;
    WriteBytes(decks.Path() / "Eins.pdf", test_decks::ColourPagesPdf(1));
    BinaryRun run = Export({"--into", into.Path().string(), (decks.Path() / "Eins.pdf").string()},
                           {"PATH=/nonexistent"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out,
              "slidepub-export: Eins: 1 slide, written to " + into.Path().string() + "/\n");
}

TEST_F(ExportRun, PdfNeedsNoLibreOfficeAndGoesWhereIntoSays) {
    TempFolder into;
    BinaryRun run = Export({"--picture-format", "png", "--into", into.Path().string(),
                            (kDeckFolder / "Rundgang.pdf").string()},
                           {"PATH=/nonexistent"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out,
              "slidepub-export: Rundgang: 4 slides, written to " + into.Path().string() + "/\n");
    EXPECT_TRUE(FolderNames(tree.Transfer()).empty());
    const std::vector<std::string> names = FolderNames(into.Path());
    EXPECT_NE(std::find(names.begin(), names.end(), "Rundgang_slide0004.png"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "Rundgang_slide0005.png"), names.end());
}

// Each picture format, read back: the photograph lossy WebP within 40 dB of
// the PNG export's picture and the flat page lossless WebP with every pixel
// of it, unless PNG is asked for; the player's data names each file.
TEST_F(ExportRun, EachPictureFormatIsWrittenAndReadsBack) {
    TempFolder decks;
    const fs::path pdf = decks.Path() / "Zwei.pdf";
    WriteBytes(pdf, PhotographAndFlatPdf());
    const struct {
        const char* format;  // nullptr: the default
        const char* photograph;
        const char* flat;
    } cases[] = {{"png", ".png", ".png"},
                 {"webp", ".webp", ".webp"},
                 {"auto", ".webp", ".webp"},
                 {nullptr, ".webp", ".webp"}};
    std::vector<std::uint8_t> rendered[2];  // the PNG export's pixels
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format ? c.format : "default");
        TempFolder into;
        std::vector<std::string> args = {"--width", "640", "--into", into.Path().string()};
        if (c.format) args.insert(args.begin(), {"--picture-format", c.format});
        args.push_back(pdf.string());
        const BinaryRun run = Export(args, {"PATH=/nonexistent"});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        const std::string files[2] = {std::string("Zwei_slide0001") + c.photograph,
                                      std::string("Zwei_slide0002") + c.flat};
        std::vector<std::string> expected = {"Zwei.htm", "Zwei_script.js",
                                             files[0],   "Zwei_slide0001.htm",
                                             files[1],   "Zwei_slide0002.htm"};
        std::vector<std::string> names = FolderNames(into.Path());
        std::sort(expected.begin(), expected.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, expected);
        const std::string script = ReadBytes(into.Path() / "Zwei_script.js");
        for (int page = 0; page < 2; ++page) {
            EXPECT_NE(script.find("{picture: \"" + files[page] + "\""), std::string::npos);
            const std::vector<std::uint8_t> pixels =
                PicturePixels(ReadBytes(into.Path() / files[page]));
            ASSERT_EQ(pixels.size(), std::size_t{640} * 360 * 3);
            if (rendered[page].empty()) {
                rendered[page] = pixels;
            } else if (page == 0) {
                EXPECT_GE(PsnrDb(pixels, rendered[page]), 40.0);
                EXPECT_NE(pixels, rendered[page]);  // lossy indeed
            } else {
                EXPECT_TRUE(pixels == rendered[page]);
            }
        }
    }
}

TEST_F(ExportRun, AnUnknownPictureFormatIsWrongUsage) {
    const BinaryRun run = Export({"--picture-format", "jpeg", "Rundgang.pdf"});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "slidepub-export: --picture-format must be auto, webp or png, not 'jpeg'\n");
}

// LibreOffice gets the operator's file itself, whatever its name, and works
// in a temporary folder whatever that one's name: nothing is split, expanded
// or read as an option on the way, and nothing is left beside the deck.
TEST_F(ExportRun, AnyFileNameAndTemporaryFolderServe) {
    const fs::path odp = Converted("odp");
    const fs::path oddTmp = tmp.Path() / "a\\b*c\"d e";
    fs::create_directory(oddTmp);
    const struct {
        const char* label;
        std::string file;
        bool bare;  // given by its bare name (after "--") from its folder, else absolute
    } cases[] = {
        {"dash, blank, hash, umlaut, dots", "-Messe #1 M\xC3\xBCnster.v2.odp", true},
        // Not UTF-8: a name from an old Windows archive.
        {"Windows-1252", "Pr\xE4sentation.odp", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder, into;
        fs::copy_file(odp, folder.Path() / c.file);
        const auto before = Snapshot(folder.Path());
        const std::string given = c.bare ? c.file : (folder.Path() / c.file).string();

        BinaryRun run = RunProgram(SLIDEPUB_EXPORT_TOOL,
                                   {"--picture-format", "png", "--width", "320", "--into",
                                    into.Path().string(), "--", given, "Messe"},
                                   folder.Path(), {"TMPDIR=" + oddTmp.string()});

        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, "slidepub-export: Messe: 4 slides, endless, written to " +
                               into.Path().string() + "/\n");
        std::vector<std::pair<int, int>> pictures;
        for (const std::string& file : FolderNames(into.Path()))
            if (file.size() > 4 && file.compare(file.size() - 4, 4, ".png") == 0)
                pictures.push_back(PngSize(ReadBytes(into.Path() / file)));
        EXPECT_EQ(pictures, Sizes(4, {320, 180}));
        EXPECT_EQ(Snapshot(folder.Path()), before);
        EXPECT_TRUE(FolderNames(oddTmp).empty());
    }
}

// A name the installer takes is written, with a warning on standard error
// where it may break on its way: in a URL written by hand, or in a catalogue
// whose character set cannot hold it.
TEST_F(ExportRun, NamesThatMayBreakOnTheirWayAreWrittenWithAWarning) {
    const struct {
        std::string name;
        std::string warning;
    } cases[] = {
        {"Messe Fr\xC3\xBChjahr", ""},
        {"Q&A #2",
         "slidepub-export: warning: the name 'Q&A #2' holds '#' or '%', which a URL must write as "
         "%23 and %25: start.html does, a kiosk's URL that writes the name as it stands opens "
         "nothing\n"},
        {"Messe \xC5\x81\xC3\xB3\x64\xC5\xBA",
         "slidepub-export: warning: the name 'Messe \xC5\x81\xC3\xB3\x64\xC5\xBA' holds a letter "
         "that Windows-1252 has not: the installer refuses it (exit 97) where the catalogue's data "
         "source reads Windows-1252 or Latin-1, and takes it where it reads UTF-8\n"},
        // Shown as its escape: a byte that is no UTF-8 is no letter on the terminal.
        {"M\xE4rz",
         "slidepub-export: warning: the name 'M\\xE4rz' is not UTF-8: a catalogue data source "
         "with a UTF-8 client encoding refuses it when the installer registers it, after "
         "packing\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BinaryRun run = Export({(kDeckFolder / "Rundgang.pdf").string(), c.name});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.err, c.warning);
        EXPECT_EQ(ExportedPictures(c.name).size(), 4u);
        for (const std::string& file : FolderNames(tree.Transfer()))
            fs::remove(tree.Transfer() / file);
    }
}

// A name from outside is shown by the one rule on every line: controls (C0
// such as a line break and the terminal's ESC and BEL, DEL, C1 such as the
// control sequence's start U+009B) and bytes that are no UTF-8 as escapes,
// so that each message stays one line and nothing reaches the terminal as a
// control.
TEST_F(ExportRun, NamesFromOutsideAreShownAsEscapesOnTheirOneLine) {
    const std::string title = "Deck\n\x1B]0;Titel\x07";
    fs::copy_file(kDeckFolder / "Rundgang.pdf", decks.Path() / (title + ".pdf"));
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        // No NAME: the deck's own file name is the export's.
        {{(decks.Path() / (title + ".pdf")).string()},
         2,
         "slidepub-export: the installer does not accept the name 'Deck\\x0A\\x1B]0;Titel\\x07' "
         "(1 to 200 bytes, no '-' at its start, none of \\ / : * ? \" < > | and no control "
         "characters, not . or ..)\n"},
        {{"--wi\xC2\x9B"
          "dth",
          "320"},
         2,
         "slidepub-export: unknown option '--wi\\xC2\\x9Bdth'\n"},
        {{(decks.Path() / "Fehlt\x7F\xC2\x9B.pdf").string(), "Messe"},
         3,
         "slidepub-export: cannot read " + decks.Path().string() + "/Fehlt\\x7F\\xC2\\x9B.pdf\n"},
    };
    for (const auto& c : cases) {
        const BinaryRun run = Export(c.args);
        EXPECT_EQ(run.exitStatus, c.status) << run.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
    // A name the installer takes, with a C1 control in it: written, and
    // named on its lines by its escapes.
    const std::string name =
        "Messe \xC2\x9B"
        "31m";
    const BinaryRun run = Export({(kDeckFolder / "Rundgang.pdf").string(), name});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out,
              "slidepub-export: Messe \\xC2\\x9B31m: 4 slides, written to ../../Transfer/"
              "Vidazara Dirodav/\n");
    EXPECT_EQ(ExportedPictures(name).size(), 4u);
    const BinaryRun again = Export({(kDeckFolder / "Rundgang.pdf").string(), name});
    EXPECT_EQ(again.exitStatus, 6);
    EXPECT_EQ(again.err,
              "slidepub-export: an export named 'Messe \\xC2\\x9B31m' is already waiting "
              "in ../../Transfer/Vidazara Dirodav/ (Messe \\xC2\\x9B31m.htm); nothing "
              "written\n");
}

// Under valgrind the kernel's process descriptors are refused, so this run
// also takes the way of one conversion after the other.
TEST_F(ExportRun, PowerPointDeckUnderMemcheck) {
#ifdef SLIDEPUB_SANITIZED
    GTEST_SKIP() << "a sanitizer build does not run under valgrind";
#endif
    if (!fs::exists("/usr/bin/valgrind")) GTEST_SKIP() << "valgrind is not installed";
    const fs::path pptx = Converted("pptx");
    TempFolder reports;
    const fs::path report = reports.Path() / "memcheck.txt";
    BinaryRun run =
        RunProgram("/usr/bin/valgrind",
                   {"--tool=memcheck", "--leak-check=full", "--errors-for-leak-kinds=definite",
                    "--error-exitcode=99", "--log-file=" + report.string(), SLIDEPUB_EXPORT_TOOL,
                    "--width", "320", pptx.string()},
                   tree.WorkDir(), {"TMPDIR=" + tmp.Path().string()});
    const std::string memcheck = ReadBytes(report);
    EXPECT_EQ(run.exitStatus, 0) << run.err << memcheck;
    EXPECT_NE(memcheck.find("ERROR SUMMARY: 0 errors"), std::string::npos) << memcheck;
    EXPECT_EQ(memcheck.find("definitely lost: "), memcheck.find("definitely lost: 0 bytes"))
        << memcheck;
    EXPECT_EQ(run.out,
              "slidepub-export: Rundgang: 4 slides, endless, written to "
              "../../Transfer/Vidazara Dirodav/\n");
    EXPECT_EQ(ExportedPictures("Rundgang"), Sizes(4, {320, 180}));
    EXPECT_TRUE(FolderNames(tmp.Path()).empty());
}

// Decks refused for what they are, and one that is sound, written into the
// folder; and a LibreOffice in other-pdf/ that draws any deck as the
// four-page fixture PDF.
void WriteDamagedDecks(const fs::path& folder) {
    using namespace test_decks;
    PptxSlide picture{PptxTextShape(2, {"Bild"}) + PptxPictureShape(3, "r:embed=\"rId2\""), "", "",
                      PptxRelationship("rId2", "image", "../media/image1.png"), ""};
    Pptx pptx;
    pptx.Slides = {{PptxTextShape(2, {"Eins"}), "", "", "", ""}, picture};
    pptx.Media = {{"ppt/media/image1.png", "PNG-BYTES-OF-A-PICTURE", true}};
    const std::string sound = PptxBytes(pptx);
    WriteBytes(folder / "zwei.pptx", sound);
    WriteBytes(folder / "leer.pptx", "");
    WriteBytes(folder / "kippbit.pptx", FlipByteIn(sound, "BYTES-OF-A"));
    WriteBytes(folder / "gekuerzt.pptx", sound.substr(0, sound.size() * 3 / 4));
    WriteBytes(folder / "luecke.pptx",
               ZipBytes(Without(PptxMembers(pptx), "ppt/media/image1.png")));
    WriteBytes(folder / "bombe.pptx", WithDeclaredSize(sound, "ppt/media/image1.png", 0xF0000000u));
    for (PptxSlide& slide : pptx.Slides) slide.SlideAttributes = "show=\"0\"";
    WriteBytes(folder / "versteckt.pptx", PptxBytes(pptx));
    Odp odp;
    odp.Pages = {{"presentation:visibility=\"hidden\"", OdpTextFrame({"Eins"}), "", ""}};
    WriteBytes(folder / "versteckt.odp", OdpBytes(odp));
    pptx.Slides.clear();
    WriteBytes(folder / "ohne.pptx", PptxBytes(pptx));
    odp.Pages = {{"", OdpTextFrame({"Eins"}), "", ""}};
    WriteBytes(folder / "geschuetzt.odp", ZipBytes(PasswordProtected(OdpMembers(odp))));
    const std::string flat = FodpBytes(odp);
    WriteBytes(folder / "kaputt.fodp", flat.substr(0, flat.size() / 2));
    WriteScript(folder / "other-pdf" / "soffice",
                "while [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=$2; shift; done\n"
                "name=$(/usr/bin/basename \"$1\")\n/bin/mkdir -p \"$out\" && /bin/cp \"" +
                    (kDeckFolder / "Rundgang.pdf").string() + "\" \"$out/${name%.*}.pdf\"\n");
}

// A refused run: its status, its one line on standard error, and nothing
// changed in the transfer folder or left in the temporary folder.
struct Refusal {
    const char* label;
    std::vector<std::string> args;  // "@deck" is the fixture folder
    std::vector<std::string> environment;
    int status;
    const char* message;  // a part of the line
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.label;
}

class ExportRefused : public ExportRun, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ExportRefused, SaysWhyAndChangesNothing) {
    const Refusal& refusal = GetParam();
    WriteBytes(tree.Transfer() / "Fremd.txt", "not ours");
    WriteBytes(tree.Transfer() / "Messe.htm", "<html>waiting</html>");
    WriteBytes(tree.Transfer() / "Messe_script.js", "g_showInBrowser = false;\n");
    WriteBytes(tree.Transfer() / "Rund_2017.htm", "<html>waiting</html>");
    WriteBytes(tree.Transfer() / "Rund_2017_script.js", "g_showInBrowser = false;\n");
    WriteBytes(decks.Path() / "kaputt.pptx",
               std::string("PK\x03\x04", 4) + std::string(300, '\x17'));
    WriteBytes(decks.Path() / "kaputt.pdf", "%PDF-1.4\n" + std::string(300, 'x'));
    WriteBytes(decks.Path() / "-Rundgang.fodp", ReadBytes(kDeckFolder / "Rundgang.fodp"));
    WriteDamagedDecks(decks.Path());
    // Opened, a pipe would wait for a writer for ever.
    mkfifo((decks.Path() / "rohr.pptx").c_str(), 0600);
    fs::create_directory(decks.Path() / "ordner.pptx");
    WriteScript(
        decks.Path() / "bin" / "soffice",
        "/bin/sleep 300 &\necho $! > \"" + (decks.Path() / "sleeper.pid").string() + "\"\nwait\n");
    std::vector<std::string> args;
    for (std::string argument : refusal.args) {
        if (argument.rfind("@deck/", 0) == 0)
            argument = (kDeckFolder / argument.substr(6)).string();
        if (argument.rfind("@mine/", 0) == 0)
            argument = (decks.Path() / argument.substr(6)).string();
        args.push_back(argument);
    }
    std::vector<std::string> environment;
    for (std::string entry : refusal.environment) {
        if (entry.rfind("PATH=@mine/", 0) == 0)
            entry = "PATH=" + (decks.Path() / entry.substr(11)).string();
        environment.push_back(entry);
    }
    const auto before = Snapshot(tree.Base());

    BinaryRun run = Export(args, environment);

    EXPECT_EQ(run.exitStatus, refusal.status) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("slidepub-export: ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_NE(run.err.find(refusal.message), std::string::npos) << run.err;
    EXPECT_EQ(Snapshot(tree.Base()), before);
    EXPECT_TRUE(FolderNames(tmp.Path()).empty());
    // What a stopped LibreOffice left running is ended with the run.
    const std::string sleeper = ReadBytes(decks.Path() / "sleeper.pid");
    if (!sleeper.empty()) {
        EXPECT_EQ(kill(std::stoi(sleeper), 0), -1);
        EXPECT_EQ(errno, ESRCH);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportRefused,
    ::testing::Values(
        Refusal{"DamagedPowerPoint", {"@mine/kaputt.pptx"}, {}, 3, "is damaged: its zip directory"},
        Refusal{"EmptyFile", {"@mine/leer.pptx"}, {}, 3, "leer.pptx is empty"},
        Refusal{"PictureFailsItsCrc",
                {"@mine/kippbit.pptx"},
                {},
                3,
                "is damaged: its member ppt/media/image1.png fails its CRC check"},
        Refusal{"TruncatedPackage", {"@mine/gekuerzt.pptx"}, {}, 3, "its zip directory is missing"},
        Refusal{"MemberMissing",
                {"@mine/luecke.pptx"},
                {},
                3,
                "its member ppt/media/image1.png, which the deck names, is missing"},
        Refusal{"EveryPowerPointSlideHidden", {"@mine/versteckt.pptx"}, {}, 3, "every slide of"},
        Refusal{"EveryOdfSlideHidden", {"@mine/versteckt.odp"}, {}, 3, "every slide of"},
        // LibreOffice draws a blank page for a deck without a slide.
        Refusal{"NoSlideAtAll", {"@mine/ohne.pptx"}, {}, 3, "ohne.pptx has no slides"},
        Refusal{"FlatXmlCutShort", {"@mine/kaputt.fodp"}, {}, 3, "it is not well-formed XML"},
        Refusal{"UnpacksBeyondTheBounds", {"@mine/bombe.pptx"}, {}, 3, "unpacks beyond"},
        Refusal{"LibreOfficeDrawsOtherPages",
                {"@mine/zwei.pptx"},
                {"PATH=@mine/other-pdf"},
                3,
                "as 4 pages, but it has 2 visible slides"},
        Refusal{"DamagedPdf", {"@mine/kaputt.pdf"}, {}, 3, "not a readable PDF"},
        Refusal{"PasswordProtectedPdf", {"@deck/Geschuetzt.pdf"}, {}, 3, "is password-protected"},
        Refusal{"PasswordProtectedOdp",
                {"@mine/geschuetzt.odp"},
                {},
                3,
                "geschuetzt.odp is password-protected\n"},
        Refusal{"MissingFile", {"@mine/fehlt.pptx"}, {}, 3, "cannot read"},
        Refusal{"PipeAsPresentation", {"@mine/rohr.pptx"}, {}, 3, "cannot read"},
        Refusal{"FolderAsPresentation", {"@mine/ordner.pptx"}, {}, 3, "cannot read"},
        Refusal{"NoLibreOffice",
                {"@deck/Rundgang.fodp"},
                {"PATH=/nonexistent"},
                4,
                "LibreOffice (soffice) is not on PATH"},
        Refusal{"LibreOfficePastItsLimit",
                {"--time-limit", "1", "@deck/Rundgang.fodp"},
                {"PATH=@mine/bin"},
                5,
                "within 1 seconds"},
        Refusal{"NameWithDash",
                {"--", "@deck/Rundgang.fodp", "-Rundgang"},
                {},
                2,
                "does not accept the name '-Rundgang'"},
        Refusal{"DefaultNameWithDash",
                {"@mine/-Rundgang.fodp"},
                {},
                2,
                "does not accept the name '-Rundgang'"},
        Refusal{"NameWithSlash", {"@deck/Rundgang.fodp", "a/b"}, {}, 2, "does not accept"},
        Refusal{
            "ExportWaiting", {"@deck/Rundgang.pdf", "Messe"}, {}, 6, "'Messe' is already waiting"},
        // Installing the one would pack the other: "Messe_*.*" takes
        // "Messe_2017.htm", and "Rund_*.*" the files of "Rund_2017".
        Refusal{"NameTakenByAWaitingExport",
                {"@deck/Rundgang.pdf", "Messe_2017"},
                {},
                6,
                "the export 'Messe' waiting in ../../Transfer/Vidazara Dirodav/ would take this "
                "one along (its files Messe_*.* include Messe_2017.htm); install or remove "
                "'Messe' first"},
        Refusal{"NameTakingAWaitingExport",
                {"@deck/Rundgang.pdf", "Rund"},
                {},
                6,
                "the name 'Rund' would take the export 'Rund_2017' waiting in "
                "../../Transfer/Vidazara Dirodav/ along (its files Rund_*.* include "
                "Rund_2017.htm)"},
        Refusal{"NoSeconds",
                {"--seconds", "0", "@deck/Rundgang.pdf"},
                {},
                2,
                "--seconds must be a whole number from 1 to 86400"},
        Refusal{"UnknownOption", {"--loop", "@deck/Rundgang.pdf"}, {}, 2, "unknown option"},
        Refusal{"NoPresentation", {}, {}, 2, "no PRESENTATION"},
        Refusal{"ThreeArguments", {"@deck/Rundgang.pdf", "a", "b"}, {}, 2, "more than"}),
    testing_support::CaseLabel{});

// True once the kernel shows the process waiting for a lock (a "->" line of
// /proc/locks names the waiter's process id).
bool WaitsForALock(int pid) {
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, arrow, kind, mode, access, owner;
        if (fields >> number >> arrow >> kind >> mode >> access >> owner && arrow == "->" &&
            owner == std::to_string(pid))
            return true;
    }
    return false;
}

// Another run (an installation, another export) holds the transfer folder:
// the export says so, waits, and only then puts its files in place.
TEST_F(ExportRun, WaitsWhileAnotherRunHoldsTheTransferFolder) {
    auto held = std::make_unique<FolderLock>();
    ASSERT_EQ(held->TryTake(tree.Transfer().string()), FolderLock::Attempt::Taken);
    StartOptions options;
    options.extraEnvironment = {"TMPDIR=" + tmp.Path().string()};
    StartedProgram exporter(SLIDEPUB_EXPORT_TOOL, {(kDeckFolder / "Rundgang.pdf").string()},
                            tree.WorkDir(), options);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!WaitsForALock(exporter.Pid()) && !exporter.HasEnded() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(WaitsForALock(exporter.Pid()));
    EXPECT_TRUE(FolderNames(tree.Transfer()).empty());

    held.reset();
    BinaryRun run = exporter.Wait();
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "slidepub-export: waiting for another run in the transfer folder\n");
    EXPECT_EQ(ExportedPictures("Rundgang"), Sizes(4, {1920, 1080}));
}

// The exporter and slidepub-check agree on the files of a name whatever
// bytes their names hold: what keeps a name taken is what --remove lists and
// removes, a name with backslashes among them ("aws_\..\..\..\x" is one
// file on Linux), and the name is free again after it.
TEST_F(ExportRun, ANameIsFreeAgainOnceTheCheckRemovedWhatKeptItTaken) {
    const std::string file = "aws_\\..\\..\\..\\Orvantica_php";
    WriteBytes(tree.Transfer() / file, "left by someone");
    const std::string deck = (kDeckFolder / "Rundgang.pdf").string();
    BinaryRun run = Export({deck, "aws"});
    EXPECT_EQ(run.exitStatus, 6) << run.err;
    EXPECT_EQ(run.err,
              "slidepub-export: an export named 'aws' is already waiting in "
              "../../Transfer/Vidazara Dirodav/ (" +
                  file + "); nothing written\n");

    run = RunProgram(SLIDEPUB_CHECK_TOOL, {"--export", "aws", "--remove"}, tree.WorkDir());
    EXPECT_EQ(run.exitStatus, 0) << run.out;
    EXPECT_NE(run.out.find("ok      removed export aws: 1: " + file + "\n"), std::string::npos)
        << run.out;
    EXPECT_TRUE(FolderNames(tree.Transfer()).empty());

    run = Export({deck, "aws"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(ExportedPictures("aws"), Sizes(4, {1920, 1080}));
}

// A value of each slide in the player script's data ("ms: ", "title: "):
// the first after the key on each slide's line.
std::vector<std::string> ScriptValues(const std::string& script, const std::string& key) {
    std::vector<std::string> values;
    const std::string slideLine = "\n  {picture: ";
    for (std::size_t line = script.find(slideLine); line != std::string::npos;
         line = script.find(slideLine, line + 1)) {
        const std::size_t at = script.find(key, line);
        if (at == std::string::npos) break;
        const std::size_t start = at + key.size();
        values.push_back(script.substr(start, script.find_first_of(",}", start) - start));
    }
    return values;
}

// The deck's times, not LibreOffice's: an empty transition's time with its
// fraction, a time inside an alternative, a click-only and a hidden slide.
TEST_F(ExportRun, TimedDecksKeepTheirOwnTimes) {
    using namespace test_decks;
    Pptx pptx;
    pptx.Slides = {
        {PptxTextShape(2, {"Eins"}), "<p:transition advTm=\"4976\"/>", "", "", ""},
        {PptxTextShape(2, {"Versteckt"}), "<p:transition advTm=\"1000\"/>", "show=\"0\"", "", ""},
        {PptxTextShape(2, {"Zwei"}),
         std::string("<mc:AlternateContent ") + kMcNamespace + "><mc:Choice " + kP14Namespace +
             " Requires=\"p14\"><p:transition spd=\"slow\" p14:dur=\"2000\" advTm=\"2500\">"
             "<p:push dir=\"u\"/></p:transition></mc:Choice><mc:Fallback><p:transition "
             "spd=\"slow\" advTm=\"2500\"><p:fade/></p:transition></mc:Fallback>"
             "</mc:AlternateContent>",
         "", "", ""},
        {PptxTextShape(2, {"Drei"}), "", "", "", ""}};
    pptx.ShowProperties = "<p:showPr loop=\"1\"/>";
    WriteBytes(decks.Path() / "Zeiten.pptx", PptxBytes(pptx));
    Odp odp;
    odp.Pages = {{"presentation:transition-type=\"automatic\" presentation:duration=\"PT4.976S\"",
                  OdpTextFrame({"Eins"}), "", ""},
                 {"", OdpTextFrame({"Zwei"}), "", ""}};
    WriteBytes(decks.Path() / "Zeiten.odp", OdpBytes(odp));

    BinaryRun run = Export({"--width", "320", (decks.Path() / "Zeiten.pptx").string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out,
              "slidepub-export: Zeiten: 3 slides, endless, written to "
              "../../Transfer/Vidazara Dirodav/\n");
    const std::string script = ReadBytes(tree.Transfer() / "Zeiten_script.js");
    EXPECT_EQ(ScriptValues(script, "ms: "), (std::vector<std::string>{"4976", "2500", "10000"}));
    EXPECT_EQ(ScriptValues(script, "title: "),
              (std::vector<std::string>{"\"Eins\"", "\"Zwei\"", "\"Drei\""}));

    run = Export(
        {"--width", "320", "--seconds", "7", (decks.Path() / "Zeiten.odp").string(), "Zeiten-odf"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(ScriptValues(ReadBytes(tree.Transfer() / "Zeiten-odf_script.js"), "ms: "),
              (std::vector<std::string>{"4976", "7000"}));
    EXPECT_TRUE(FolderNames(tmp.Path()).empty());
}

// A kiosk deck that loops two of its three slides; the second comes in by
// PowerPoint's morph, which plays as a fade of the author's two seconds.
TEST_F(ExportRun, AKioskRangePlaysItsSlidesAndAMorphItsDuration) {
    using namespace test_decks;
    Pptx pptx;
    pptx.Slides = {
        {PptxTextShape(2, {"Eins"}), "<p:transition advTm=\"3000\"/>", "", "", ""},
        {PptxTextShape(2, {"Zwei"}),
         std::string("<mc:AlternateContent ") + kMcNamespace + "><mc:Choice " + kP14Namespace +
             " xmlns:p159=\"http://schemas.microsoft.com/office/powerpoint/2015/09/main\" "
             "Requires=\"p159\"><p:transition spd=\"slow\" p14:dur=\"2000\" advTm=\"4000\">"
             "<p159:morph option=\"byObject\"/></p:transition></mc:Choice><mc:Fallback>"
             "<p:transition spd=\"slow\" advTm=\"4000\"><p:fade/></p:transition></mc:Fallback>"
             "</mc:AlternateContent>",
         "", "", ""},
        {PptxTextShape(2, {"Drei"}), "<p:transition advTm=\"5000\"/>", "", "", ""}};
    pptx.ShowProperties = "<p:showPr loop=\"1\"><p:kiosk/><p:sldRg st=\"1\" end=\"2\"/></p:showPr>";
    WriteBytes(decks.Path() / "Kiosk.pptx", PptxBytes(pptx));

    BinaryRun run = Export({"--width", "320", (decks.Path() / "Kiosk.pptx").string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out,
              "slidepub-export: Kiosk: 2 slides, endless, written to "
              "../../Transfer/Vidazara Dirodav/\n");
    const std::string script = ReadBytes(tree.Transfer() / "Kiosk_script.js");
    EXPECT_EQ(ScriptValues(script, "title: "), (std::vector<std::string>{"\"Eins\"", "\"Zwei\""}));
    EXPECT_NE(script.find("{type: \"morph\", direction: \"\", ms: 2000}"), std::string::npos);
    EXPECT_EQ(ExportedPictures("Kiosk").size(), 2u);
}

// What every office program opens exports: an empty accelerator part (older
// LibreOffice and OpenOffice write one), a damaged thumbnail, a table whose
// stored picture is missing, a hidden page's missing picture. The operator
// hears of the parts passed over in one note and of the slide in one
// warning; the export keeps both for slidepub-check.
TEST_F(ExportRun, WhatNoShownSlideUsesNeverRefusesADeck) {
    using namespace test_decks;
    Odp odp;
    odp.Pages = {
        {"",
         OdpTextFrame({"Tabelle"}) + "<draw:frame svg:x=\"2cm\" svg:y=\"8cm\" svg:width=\"10cm\" "
                                     "svg:height=\"3cm\"><table:table/><draw:image "
                                     "xlink:href=\"Pictures/TablePreview1.svm\"/></draw:frame>",
         "", ""},
        {"presentation:visibility=\"hidden\"",
         "<draw:frame><draw:image xlink:href=\"Pictures/gone.png\"/></draw:frame>", "", ""},
        {"", OdpTextFrame({"Zwei"}), "", ""}};
    odp.Media = {{"Configurations2/accelerator/current.xml", ""},
                 {"Thumbnails/thumbnail.png", "PNG-BYTES-OF-A-THUMBNAIL", true}};
    WriteBytes(decks.Path() / "Alt.odp", FlipByteIn(OdpBytes(odp), "OF-A-THUMB"));

    BinaryRun run = Export({"--width", "320", (decks.Path() / "Alt.odp").string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out,
              "slidepub-export: Alt: 2 slides, passed over what no shown slide uses: "
              "Pictures/gone.png, Thumbnails/thumbnail.png, written to "
              "../../Transfer/Vidazara Dirodav/\n");
    EXPECT_EQ(run.err,
              "slidepub-export: warning: slide 1: the stored picture Pictures/TablePreview1.svm "
              "of an object is missing; LibreOffice drew the object anew\n");
    const std::string script = ReadBytes(tree.Transfer() / "Alt_script.js");
    // The script writes "/" as an escape.
    const std::size_t notes = script.find("\nvar g_notes = [\n  \"passed over what no shown");
    ASSERT_NE(notes, std::string::npos);
    EXPECT_NE(script.find("\"slide 1: the stored picture Pictures\\u002FTablePreview1.svm", notes),
              std::string::npos);
    EXPECT_EQ(ExportedPictures("Alt").size(), 2u);
}

// LibreOffice cannot write the flat XML of a deck that holds video or
// sound; the exporter no longer needs it.
TEST_F(ExportRun, DecksWithVideoAndSoundExport) {
    using namespace test_decks;
    const std::string media = "http://schemas.microsoft.com/office/2007/relationships/media";
    const std::string p14Media = std::string("<p14:media ") + kP14Namespace + " r:embed=\"rId4\"/>";
    PptxSlide video{PptxTextShape(2, {"Film"}) +
                        PptxPictureShape(3, "r:embed=\"rId2\"", "<a:videoFile r:link=\"rId3\"/>",
                                         p14Media, 3048000, 1714500, 6096000, 3429000),
                    "<p:transition advTm=\"3000\"/>", "",
                    PptxRelationship("rId2", "image", "../media/image1.png") +
                        PptxRelationship("rId3", "video", "../media/media1.mp4") +
                        PptxRelationship("rId4", media, "../media/media1.mp4"),
                    ""};
    PptxSlide sound{
        PptxTextShape(2, {"Ton"}) +
            PptxPictureShape(3, "r:embed=\"rId2\"", "<a:audioFile r:link=\"rId3\"/>", p14Media),
        "", "",
        PptxRelationship("rId2", "image", "../media/image1.png") +
            PptxRelationship("rId3", "audio", "../media/media2.mp3") +
            PptxRelationship("rId4", media, "../media/media2.mp3"),
        ""};
    Pptx pptx;
    pptx.Slides = {video, sound};
    pptx.Media = {{"ppt/media/image1.png", PicturePng("0x336699", 160, 120), true},
                  {"ppt/media/media1.mp4", VideoMp4(), true},
                  {"ppt/media/media2.mp3", SoundMp3(), true}};
    WriteBytes(decks.Path() / "Film.pptx", PptxBytes(pptx));
    Odp odp;
    odp.Pages = {{"",
                  OdpTextFrame({"Film"}) +
                      "<draw:frame svg:width=\"14cm\" svg:height=\"7.875cm\" svg:x=\"7cm\" "
                      "svg:y=\"3.9375cm\"><draw:plugin xlink:href=\"Media/clip.mp4\" "
                      "draw:mime-type=\"application/vnd.sun.star.media\"/></draw:frame>",
                  "", ""}};
    odp.Media = {{"Media/clip.mp4", pptx.Media[1].Bytes, true}};
    WriteBytes(decks.Path() / "Film.odp", OdpBytes(odp));

    for (const auto& [deck, slides] : {std::pair("Film.pptx", 2), std::pair("Film.odp", 1)}) {
        BinaryRun run = Export({"--width", "320", (decks.Path() / deck).string(), "Film"});
        EXPECT_EQ(run.exitStatus, 0) << deck << ": " << run.err;
        EXPECT_EQ(ExportedPictures("Film"), Sizes(slides, {320, 180})) << deck;
        for (const std::string& file : FolderNames(tree.Transfer()))
            fs::remove(tree.Transfer() / file);
    }
    EXPECT_TRUE(FolderNames(tmp.Path()).empty());
}

// What only LibreOffice reads goes through its flat XML: the texts are the
// slides' (never a picture's data), and a deck whose every slide is hidden
// is said to be so.
TEST_F(ExportRun, OldFormatDecksThroughLibreOffice) {
    using namespace test_decks;
    // A transition with an effect: LibreOffice drops the time of an empty
    // one already when it reads the .pptx.
    PptxSlide picture{PptxTextShape(2, {"Bild"}) + PptxPictureShape(3, "r:embed=\"rId2\""),
                      "<p:transition advTm=\"2000\"><p:fade/></p:transition>", "",
                      PptxRelationship("rId2", "image", "../media/image1.png"), ""};
    Pptx pptx;
    pptx.Slides = {{PptxTextShape(2, {"Eins"}), "", "", "", ""}, picture};
    pptx.Media = {
        {"ppt/media/image1.png",
         FfmpegBytes({"-f", "lavfi", "-i", "testsrc=size=320x240", "-frames:v", "1"}, "png"),
         true}};
    WriteBytes(decks.Path() / "Alt.pptx", PptxBytes(pptx));
    for (PptxSlide& slide : pptx.Slides) slide.SlideAttributes = "show=\"0\"";
    WriteBytes(decks.Path() / "Versteckt.pptx", PptxBytes(pptx));
    for (const char* deck : {"Alt.pptx", "Versteckt.pptx"}) {
        BinaryRun converted =
            RunProgram("/usr/bin/soffice",
                       {"-env:UserInstallation=file://" + (decks.Path() / "profile").string(),
                        "--headless", "--convert-to", "ppt", "--outdir",
                        (decks.Path() / "ppt").string(), (decks.Path() / deck).string()},
                       decks.Path());
        ASSERT_EQ(converted.exitStatus, 0) << converted.err;
    }

    BinaryRun run = Export({"--width", "320", (decks.Path() / "ppt" / "Alt.ppt").string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::string script = ReadBytes(tree.Transfer() / "Alt_script.js");
    EXPECT_EQ(ScriptValues(script, "title: "), (std::vector<std::string>{"\"Eins\"", "\"Bild\""}));
    // LibreOffice's .ppt round trip turns the deck's 2 s into 2.048 s; its flat
    // XML says so, and that is what the exporter keeps.
    EXPECT_EQ(ScriptValues(script, "ms: "), (std::vector<std::string>{"10000", "2048"}));

    const auto before = Snapshot(tree.Base());
    run = Export({(decks.Path() / "ppt" / "Versteckt.ppt").string()});
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_EQ(run.err, "slidepub-export: every slide of " +
                           (decks.Path() / "ppt" / "Versteckt.ppt").string() +
                           " is hidden; there is nothing to show\n");
    EXPECT_EQ(Snapshot(tree.Base()), before);
    EXPECT_TRUE(FolderNames(tmp.Path()).empty());
}

TEST_F(ExportRun, OutsideAProductTreeNamesTheMissingTransferFolder) {
    TempFolder elsewhere;
    BinaryRun run = RunProgram(SLIDEPUB_EXPORT_TOOL, {(kDeckFolder / "Rundgang.pdf").string()},
                               elsewhere.Path(), {"TMPDIR=" + tmp.Path().string()});
    EXPECT_EQ(run.exitStatus, 7);
    EXPECT_EQ(run.err,
              "slidepub-export: no transfer folder ../../Transfer/Vidazara Dirodav/ "
              "(start it in the installer's working directory, or give --into)\n");
    EXPECT_TRUE(FolderNames(elsewhere.Path()).empty());
}

// In a process group of its own LibreOffice no longer hears the terminal's
// Ctrl+C: a stop that reaches the exporter while LibreOffice converts goes on
// to LibreOffice's whole group, here a stand-in whose child ignores SIGINT,
// and the run ends as the signal ends it, with nothing of it left running
// or in the temporary folder.
TEST_F(ExportRun, AStopWhileLibreOfficeConvertsEndsItAndTheRun) {
    const fs::path started = decks.Path() / "started";
    const fs::path sleeper = decks.Path() / "sleeper.pid";
    WriteScript(decks.Path() / "bin" / "soffice", "/bin/sleep 300 &\necho $! > '" +
                                                      sleeper.string() + "'\n: > '" +
                                                      started.string() + "'\nwait\n");
    const auto before = Snapshot(tree.Base());
    StartOptions options;
    options.extraEnvironment = {"TMPDIR=" + tmp.Path().string(),
                                "PATH=" + (decks.Path() / "bin").string()};
    StartedProgram exporter(SLIDEPUB_EXPORT_TOOL, {(kDeckFolder / "Rundgang.fodp").string()},
                            tree.WorkDir(), options);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(started) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(started));

    exporter.Signal(SIGINT);
    BinaryRun run = exporter.Wait();

    EXPECT_EQ(run.exitStatus, 128 + SIGINT) << run.err;
    EXPECT_EQ(run.out + run.err, "slidepub-export: stopped by SIGINT; nothing was written\n");
    EXPECT_EQ(kill(std::stoi(ReadBytes(sleeper)), 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(Snapshot(tree.Base()), before);
    EXPECT_TRUE(FolderNames(tmp.Path()).empty());
}

// An operator who may not write into the transfer folder (not yet in its
// group, or not logged in again since joining it) hears so in words, and
// before anything is drawn: no private folder is made, no LibreOffice runs.
// Root writes wherever it likes, so root's run goes as another user.
TEST_F(ExportRun, ATransferFolderTheOperatorMayNotWriteToIsToldBeforeDrawing) {
    fs::permissions(tree.Transfer(), fs::perms::owner_read | fs::perms::owner_exec |
                                         fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
    StartOptions options;
    options.extraEnvironment = {"TMPDIR=" + tmp.Path().string()};
    std::string user = "nobody";
    if (geteuid() == 0) {
        options.runAsUser = user;
        for (const fs::path& path : {tree.Base(), tmp.Path()}) {
            const BinaryRun given = RunProgram("/bin/chown", {"-R", "nobody:", path.string()}, "/");
            ASSERT_EQ(given.exitStatus, 0) << given.err;
        }
    } else {
        user = RunProgram("/usr/bin/id", {"-un"}, "/").out;
        user.pop_back();
    }
    const BinaryRun run =
        StartedProgram(SLIDEPUB_EXPORT_TOOL, {(kDeckFolder / "Rundgang.fodp").string()},
                       tree.WorkDir(), options)
            .Wait();
    EXPECT_EQ(run.exitStatus, 8) << run.err;
    EXPECT_EQ(run.err,
              "slidepub-export: cannot write into ../../Transfer/Vidazara Dirodav/: user " + user +
                  " may not make files there (a group joined since the last login "
                  "counts only after logging in again); nothing written\n");
    EXPECT_TRUE(FolderNames(tmp.Path()).empty());
    EXPECT_TRUE(FolderNames(tree.Transfer()).empty());
}

TEST_F(ExportRun, FullDiskLeavesNothing) {
    const auto before = Snapshot(tree.Base());
    StartOptions options;
    options.extraEnvironment = {"TMPDIR=" + tmp.Path().string()};
    options.fileSizeLimit = 4096;
    BinaryRun run = StartedProgram(SLIDEPUB_EXPORT_TOOL, {(kDeckFolder / "Rundgang.pdf").string()},
                                   tree.WorkDir(), options)
                        .Wait();
    EXPECT_EQ(run.exitStatus, 8) << run.err;
    EXPECT_NE(run.err.find("disk full"), std::string::npos) << run.err;
    EXPECT_EQ(Snapshot(tree.Base()), before);
    EXPECT_TRUE(FolderNames(tmp.Path()).empty());
}

}  // namespace
