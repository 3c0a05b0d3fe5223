// The exporter's reading of an OOXML deck over any package: it must
// neither crash nor read out of bounds, and what it finds is what the
// player can use. An input that begins like a zip is the package itself
// (the zip reader's own fuzzing); any other input is a list of members,
// each introduced by a line "@@ NAME", which the target packs with libzip,
// so that the fuzzer works on the XML rather than on CRCs.

#include <zip.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/deck/deck.h"
#include "exporter/deck/deck_package.h"
#include "exporter/deck/ooxml_deck.h"
#include "fuzz_deck_checks.h"
#include "fuzz_support.h"

namespace {

using fuzz_support::Check;

struct Member {
    std::string Name;
    std::string_view Bytes;
};

std::vector<Member> Members(std::string_view input) {
    std::vector<Member> members;
    std::size_t at = input.rfind("@@ ", 0) == 0 ? 0 : input.find("\n@@ ");
    while (at != std::string_view::npos) {
        const std::size_t nameStart = at + (input[at] == '\n' ? 4 : 3);
        const std::size_t nameEnd = input.find('\n', nameStart);
        if (nameEnd == std::string_view::npos) break;
        const std::size_t next = input.find("\n@@ ", nameEnd);
        const std::size_t end = next == std::string_view::npos ? input.size() : next;
        members.push_back({std::string(input.substr(nameStart, nameEnd - nameStart)),
                           input.substr(nameEnd + 1, end - nameEnd - 1)});
        at = next;
    }
    return members;
}

std::string Zipped(const std::vector<Member>& members) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    Check(zip != nullptr);
    zip_source_keep(buffer);
    for (const Member& member : members) {
        zip_source_t* data = zip_source_buffer(zip, member.Bytes.data(), member.Bytes.size(), 0);
        if (zip_file_add(zip, member.Name.c_str(), data, ZIP_FL_OVERWRITE) < 0)
            zip_source_free(data);
    }
    std::string bytes;
    if (zip_close(zip) == 0) {
        zip_stat_t stat;
        if (zip_source_stat(buffer, &stat) == 0 && zip_source_open(buffer) == 0) {
            bytes.resize(static_cast<std::size_t>(stat.size));
            const zip_int64_t got = zip_source_read(buffer, bytes.data(), bytes.size());
            bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
            zip_source_close(buffer);
        }
    } else {
        zip_discard(zip);
    }
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

void CheckMs(const std::optional<int>& ms) {
    if (ms) Check(*ms >= 0 && *ms <= 86400 * 1000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string bytes(input);
    if (input.rfind("PK", 0) != 0) bytes = Zipped(Members(input));
    DeckPackage package = DeckPackage::OpenBytes(std::move(bytes));
    if (!package.Sound()) return 0;
    const std::string presentation = OoxmlPresentationPart(package);
    if (presentation.empty()) return 0;
    const std::optional<Deck> deck = ReadOoxmlDeck(package, presentation);
    Check(deck.has_value() == package.Sound());
    if (!deck) return 0;
    for (const DeckSlide& slide : deck->Slides) {
        CheckMs(slide.AdvanceMs);
        CheckMs(slide.Transition.DurationMs);
        Check(!slide.Transition.Type.empty());
        Check(slide.Title.size() <= deck_text::kTitleLength * 4 + 3);
        Check(slide.Title.find('\n') == std::string::npos);
        fuzz_support::CheckBuilds(slide);
        for (const DeckMedia& media : slide.Media)
            Check(std::isfinite(media.Left) && std::isfinite(media.Top) &&
                  std::isfinite(media.Width) && std::isfinite(media.Height));
    }
    return 0;
}
