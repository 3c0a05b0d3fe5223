// The exporter against LibreOffice on real decks that others made (the corpus
// of tests/deck-corpus, fetched by scripts/fetch-deck-corpus.sh): a deck that
// LibreOffice converts to a PDF with one page per visible slide exports, with
// that many pictures; one that it does not is refused in one line that names
// the reason. The decks' visible slides are counted here from their own XML,
// apart from the exporter's reader; a deck of a format only LibreOffice reads
// (.ppt) is held to LibreOffice's pages alone.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <pugixml.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/product_tree.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// The folder the decks were fetched into.
fs::path CorpusFolder() {
    const char* named = std::getenv("SLIDEPUB_DECK_CORPUS");
    return named != nullptr && *named != '\0' ? fs::path(named)
                                              : fs::path(SLIDEPUB_BUILD_DIR) / "deck-corpus";
}

// Every deck the corpus lists, present or not: the list is the project's, so
// the tests are the same wherever they are counted.
std::vector<std::string> ListedDecks() {
    std::ifstream list(fs::path(SLIDEPUB_SOURCE_DIR) / "tests" / "deck-corpus" / "decks.tsv");
    std::vector<std::string> names;
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty() || line.front() == '#') continue;
        names.push_back(line.substr(0, line.find('\t')));
    }
    return names;
}

std::optional<std::string> Member(zip_t* zip, const std::string& name) {
    zip_stat_t stat;
    if (zip_stat(zip, name.c_str(), 0, &stat) != 0) return std::nullopt;
    zip_file_t* file = zip_fopen(zip, name.c_str(), 0);
    if (file == nullptr) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    const zip_int64_t got = zip_fread(file, bytes.data(), bytes.size());
    zip_fclose(file);
    if (got < 0) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
}

// The local part of an element's or attribute's name, whatever its prefix.
bool Named(const char* name, const char* local) {
    const char* colon = std::strchr(name, ':');
    return std::strcmp(colon != nullptr ? colon + 1 : name, local) == 0;
}

std::string AttributeEnding(const pugi::xml_node& node, const char* local) {
    for (pugi::xml_attribute attribute : node.attributes())
        if (Named(attribute.name(), local)) return attribute.value();
    return {};
}

// ODF: a page is hidden where its drawing-page style says so.
std::optional<int> VisibleOdfPages(const pugi::xml_document& document) {
    std::vector<std::string> hiddenStyles;
    int visible = 0;
    bool any = false;
    std::vector<pugi::xml_node> pending = {document.document_element()};
    while (!pending.empty()) {
        const pugi::xml_node node = pending.back();
        pending.pop_back();
        if (Named(node.name(), "drawing-page-properties") &&
            AttributeEnding(node, "visibility") == "hidden")
            hiddenStyles.push_back(AttributeEnding(node.parent(), "name"));
        for (pugi::xml_node child : node.children())
            if (child.type() == pugi::node_element) pending.push_back(child);
    }
    for (pugi::xpath_node page : document.select_nodes("//*[local-name()='page']")) {
        const pugi::xml_node node = page.node();
        if (!Named(node.parent().name(), "presentation")) continue;
        any = true;
        const std::string style = AttributeEnding(node, "style-name");
        visible += std::find(hiddenStyles.begin(), hiddenStyles.end(), style) == hiddenStyles.end();
    }
    return any ? std::optional<int>(visible) : std::nullopt;
}

// The relationship's id of a slide list entry: its r:id, whatever the
// prefix, beside its own numeric id.
std::string RelationshipId(const pugi::xml_node& entry) {
    for (pugi::xml_attribute attribute : entry.attributes())
        if (std::strchr(attribute.name(), ':') != nullptr && Named(attribute.name(), "id"))
            return attribute.value();
    return {};
}

// OOXML: the presentation's slide list, less the slides marked show="0".
std::optional<int> VisibleOoxmlSlides(zip_t* zip, const std::string& presentation) {
    pugi::xml_document document, relationships;
    const std::optional<std::string> rels = Member(zip, "ppt/_rels/presentation.xml.rels");
    if (!rels || !document.load_string(presentation.c_str()) ||
        !relationships.load_string(rels->c_str()))
        return std::nullopt;
    int visible = 0;
    // The presentation's own slide list, not a section's (p14:sldIdLst) of
    // the same local names.
    for (pugi::xpath_node entry :
         document.select_nodes("/*/*[local-name()='sldIdLst']/*[local-name()='sldId']")) {
        std::string target;
        for (pugi::xml_node relationship : relationships.document_element().children())
            if (relationship.attribute("Id").value() == RelationshipId(entry.node()))
                target = relationship.attribute("Target").value();
        target = target.rfind('/', 0) == 0 ? target.substr(1) : "ppt/" + target;
        const std::optional<std::string> slide = Member(zip, target);
        pugi::xml_document slideXml;
        const std::string show = slide && slideXml.load_string(slide->c_str())
                                     ? AttributeEnding(slideXml.document_element(), "show")
                                     : std::string();
        visible += show != "0" && show != "false";
    }
    return visible;
}

// The visible slides the deck's own XML names; nothing for a deck of
// another format, or one whose XML cannot be read.
std::optional<int> VisibleSlides(const fs::path& deck) {
    int error = 0;
    zip_t* zip = zip_open(deck.c_str(), ZIP_RDONLY, &error);
    if (zip == nullptr) {
        pugi::xml_document flat;
        if (!flat.load_file(deck.c_str())) return std::nullopt;
        return VisibleOdfPages(flat);
    }
    std::optional<int> visible;
    if (const std::optional<std::string> content = Member(zip, "content.xml")) {
        pugi::xml_document document;
        if (document.load_string(content->c_str())) visible = VisibleOdfPages(document);
    } else if (const std::optional<std::string> presentation =
                   Member(zip, "ppt/presentation.xml")) {
        visible = VisibleOoxmlSlides(zip, *presentation);
    }
    zip_close(zip);
    return visible;
}

// The pages of a PDF, as pdfinfo counts them; 0 where there is none.
int PdfPages(const fs::path& pdf) {
    if (!fs::exists(pdf)) return 0;
    const BinaryRun info = RunProgram("/usr/bin/pdfinfo", {pdf.string()}, pdf.parent_path());
    std::smatch pages;
    static const std::regex kPages(R"(Pages:\s+(\d+))");
    return std::regex_search(info.out, pages, kPages) ? std::stoi(pages[1]) : 0;
}

class DeckCorpus : public testing::TestWithParam<std::string> {};

TEST_P(DeckCorpus, ExportsWhatLibreOfficeConvertsAndNamesWhyNot) {
    const fs::path deck = CorpusFolder() / GetParam();
    if (!fs::is_regular_file(deck))
        GTEST_SKIP() << deck << " is not fetched (scripts/fetch-deck-corpus.sh)";
    TempFolder work;
    // LibreOffice as an operator would run it by hand: its own profile.
    const fs::path pdfFolder = work.Path() / "pdf";
    const BinaryRun office = RunProgram(
        "/usr/bin/soffice",
        {"-env:UserInstallation=file://" + (work.Path() / "profile").string(), "--headless",
         "--convert-to", "pdf", "--outdir", pdfFolder.string(), deck.string()},
        work.Path(), {"HOME=" + work.Path().string()});
    const int pages = PdfPages(pdfFolder / (deck.stem().string() + ".pdf"));
    const std::optional<int> visible = VisibleSlides(deck);
    const bool converts = pages > 0 && (!visible || *visible == pages);

    ProductTree tree;
    TempFolder tmp;
    const BinaryRun run = RunProgram(SLIDEPUB_EXPORT_TOOL, {"--width", "640", deck.string(), "d"},
                                     tree.WorkDir(), {"TMPDIR=" + tmp.Path().string()});
    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(tree.Transfer()))
        pictures += std::regex_match(entry.path().filename().string(),
                                     std::regex(R"(d_slide\d{4}\.(png|webp))"));
    if (converts) {
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(pictures, pages) << run.out;
        // A deck's builds play on layer pictures: each the player's data
        // names is in the export.
        const std::string script = fs::exists(tree.Transfer() / "d_script.js")
                                       ? ReadBytes(tree.Transfer() / "d_script.js")
                                       : std::string();
        static const std::regex kLayer(R"re(picture: "(d_slide\d{4}_layer\d{2}\.webp)")re");
        int layers = 0;
        for (auto it = std::sregex_iterator(script.begin(), script.end(), kLayer);
             it != std::sregex_iterator(); ++it, ++layers)
            EXPECT_TRUE(fs::exists(tree.Transfer() / (*it)[1].str())) << (*it)[1];
        RecordProperty("layers", layers);
    } else {
        EXPECT_NE(run.exitStatus, 0)
            << "LibreOffice: " << pages << " pages, " << (visible ? std::to_string(*visible) : "?")
            << " visible slides; " << run.out;
        // One line, which names the deck and the reason.
        static const std::regex kReason(R"(^slidepub-export: [^\n]+\n$)");
        EXPECT_TRUE(std::regex_match(run.err, kReason))
            << "exit " << run.exitStatus << ": " << run.err;
        EXPECT_EQ(pictures, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Listed, DeckCorpus, testing::ValuesIn(ListedDecks()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
