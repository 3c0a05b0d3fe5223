#pragma once

#include <string>
#include <vector>

// Which of the fonts a deck asks for LibreOffice drew in another font: a
// font that is not installed is replaced by the one fontconfig matches for
// it (which is what LibreOffice uses on Linux), and the PDF it made names
// the fonts it drew in. Run where LibreOffice's font configuration is in
// force (FONTCONFIG_FILE), so that both see the same fonts and aliases.

struct FontSubstitution {
    std::string Asked;  // as the deck names it
    std::string Drawn;  // the family it was drawn in
};

// For each font asked for that is not installed and not embedded in the
// PDF: the family fontconfig matches for it, when the PDF holds that family
// (a font asked for but used by no text drawn is left out, and so is one of
// Office's fonts drawn in its metric-compatible substitute). In the order
// asked.
std::vector<FontSubstitution> SubstitutedFonts(const std::string& pdfFile,
                                               const std::vector<std::string>& asked);
