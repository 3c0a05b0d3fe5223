#include "exporter/render/font_check.h"

#include <fontconfig/fontconfig.h>
#include <poppler-document.h>
#include <poppler-font.h>

#include <cctype>
#include <memory>
#include <set>
#include <string_view>

#include "exporter/render/office_profile.h"

namespace {

// Lower-case letters and digits only: "Liberation Sans", "LiberationSans"
// and "liberation-sans" are one name.
std::string Folded(std::string_view name) {
    std::string folded;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || u >= 0x80) folded += static_cast<char>(std::tolower(u));
    }
    return folded;
}

std::string FamilyOf(FcPattern* pattern) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) != FcResultMatch) return {};
    return reinterpret_cast<const char*>(family);
}

// The family of the installed font with this PostScript name; empty for
// one that is not installed (such as a font the deck embeds).
std::string FamilyOfPostScriptName(FcConfig* config, const std::string& name) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    std::string family;
    if (fonts != nullptr && fonts->nfont > 0) family = FamilyOf(fonts->fonts[0]);
    if (fonts != nullptr) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return family;
}

std::string MatchedFamily(FcConfig* config, const std::string& asked) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(""));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(asked.c_str()));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string family = match != nullptr ? FamilyOf(match) : std::string();
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return family;
}

}  // namespace

std::vector<FontSubstitution> SubstitutedFonts(const std::string& pdfFile,
                                               const std::vector<std::string>& asked) {
    std::vector<FontSubstitution> substituted;
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(pdfFile));
    if (!document || asked.empty()) return substituted;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return substituted;
    // Every name under which the PDF's fonts may be asked for: the
    // PostScript name without its subset tag ("ABCDEF+"), that name before
    // its style ("-Bold"), and the installed font's family.
    std::set<std::string> drawn;
    for (const poppler::font_info& font : document->fonts()) {
        std::string name = font.name();
        if (name.size() > 7 && name[6] == '+') name.erase(0, 7);
        if (name.empty()) continue;
        drawn.insert(Folded(name));
        drawn.insert(Folded(name.substr(0, name.find('-'))));
        if (const std::string family = FamilyOfPostScriptName(config, name); !family.empty())
            drawn.insert(Folded(family));
    }
    std::set<std::string> named;
    for (const std::string& font : asked) {
        if (Folded(font).empty() || drawn.count(Folded(font)) != 0) continue;
        const std::string family = MatchedFamily(config, font);
        if (family.empty() || Folded(family) == Folded(font) || drawn.count(Folded(family)) == 0)
            continue;
        // Drawn as wide as the deck's author saw it, a line breaks in the
        // same place: not worth a word on nearly every Office deck.
        if (Folded(family) == Folded(MetricCompatibleFont(font))) continue;
        if (named.insert(font).second) substituted.push_back({font, family});
    }
    FcConfigDestroy(config);
    return substituted;
}
