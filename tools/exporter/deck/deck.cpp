#include "exporter/deck/deck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "exporter/deck/odf_deck.h"
#include "exporter/deck/ooxml_deck.h"
#include "platform/files.h"

std::vector<std::size_t> Deck::ShowOrder() const {
    std::vector<std::size_t> order;
    for (int number : ShowSlides) {
        for (std::size_t i = 0; i < Slides.size(); ++i)
            if (Slides[i].Number == number && !Slides[i].Hidden) order.push_back(i);
    }
    if (!order.empty()) return order;
    for (std::size_t i = 0; i < Slides.size(); ++i)
        if (!Slides[i].Hidden) order.push_back(i);
    return order;
}

std::size_t Deck::PageOf(std::size_t index) const {
    return static_cast<std::size_t>(
        std::count_if(Slides.begin(), Slides.begin() + static_cast<std::ptrdiff_t>(index),
                      [](const DeckSlide& slide) { return !slide.Hidden; }));
}

int Deck::VisibleSlides() const {
    return static_cast<int>(std::count_if(Slides.begin(), Slides.end(),
                                          [](const DeckSlide& slide) { return !slide.Hidden; }));
}

void DeckMedia::KeepFrameFinite() {
    if (std::isfinite(Left) && std::isfinite(Top) && std::isfinite(Width) && std::isfinite(Height))
        return;
    Left = Top = 0;
    Width = Height = 1;
}

namespace {}  // namespace

DeckReading ReadDeckFile(const std::string& file) {
    DeckReading reading;
    DeckPackage package = DeckPackage::OpenFile(file);
    if (package.Problem().Fault == PackageFault::NotAZip) {
        // Flat XML, or a format only LibreOffice reads (.ppt, ...). A file
        // that begins like XML is read here, whatever its size, so a flat
        // file too large to read is refused, not handed on.
        char head[64] = {};
        std::size_t got = 0;
        if (std::FILE* in = std::fopen(file.c_str(), "rb")) {
            got = std::fread(head, 1, sizeof head, in);
            std::fclose(in);
        }
        std::size_t start = got >= 3 && std::string_view(head, 3) == "\xEF\xBB\xBF" ? 3 : 0;
        while (start < got && std::isspace(static_cast<unsigned char>(head[start]))) ++start;
        if (start == got || head[start] != '<') return reading;
        const std::optional<std::string> bytes =
            ReadFileBytes(file, package_bounds::kMaxUnpackedBytes);
        if (!bytes) {
            reading.Problem = {PackageFault::TooLarge, ""};
            return reading;
        }
        return ReadFlatOdfDeck(*bytes);
    }
    if (!package.Sound()) {
        reading.Problem = package.Problem();
        return reading;
    }
    if (const std::string presentation = OoxmlPresentationPart(package); !presentation.empty()) {
        reading.Format = DeckFormat::Ooxml;
        reading.Content = ReadOoxmlDeck(package, presentation);
    } else if (IsEncryptedOdfPackage(package)) {
        // Its content would read as XML that is not well-formed, here and in
        // LibreOffice alike: protected, not damaged.
        reading.Format = IsOdfPresentation(package) ? DeckFormat::Odf : DeckFormat::Other;
        package.Fail(PackageFault::Protected);
    } else if (IsOdfPresentation(package)) {
        reading.Format = DeckFormat::Odf;
        reading.Content = ReadOdfDeck(package);
    } else if (package.Sound()) {
        // A zip of another kind (a text document, a drawing): LibreOffice
        // decides. Its members are still checked: a damaged zip is damaged
        // whatever it holds.
        package.VerifyRest();
    }
    if (!package.Sound()) {
        reading.Problem = package.Problem();
        reading.Content.reset();
    }
    return reading;
}

namespace deck_text {

std::string ShortTitle(std::string_view text) {
    const std::string_view line = text.substr(0, text.find('\n'));
    // Characters counted as UTF-8 lead bytes.
    std::size_t characters = 0, cut = line.size();
    for (std::size_t i = 0; i < line.size(); ++i) {
        if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
        if (characters == kTitleLength) {
            cut = i;
            break;
        }
        ++characters;
    }
    if (cut == line.size()) return std::string(line);
    std::size_t end = cut;
    const std::size_t blank = line.substr(0, cut).find_last_of(' ');
    if (blank != std::string_view::npos && blank > cut / 2) end = blank;
    std::string title(line.substr(0, end));
    while (!title.empty() && title.back() == ' ') title.pop_back();
    return title + "\xE2\x80\xA6";
}

void AddLine(std::string& text, std::string_view line) {
    // A line break inside a paragraph starts a line of its own; blank lines,
    // and the blanks around a line, are nothing a person reads.
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t end = std::min(line.find('\n', start), line.size());
        std::string_view piece = line.substr(start, end - start);
        const std::size_t first = piece.find_first_not_of(" \t\r");
        if (first != std::string_view::npos) {
            piece = piece.substr(first, piece.find_last_not_of(" \t\r") - first + 1);
            if (!text.empty()) text += '\n';
            text += piece;
        }
        start = end + 1;
    }
}

}  // namespace deck_text
