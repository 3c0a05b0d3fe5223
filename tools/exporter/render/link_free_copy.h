#pragma once

#include <string>
#include <string_view>

#include "exporter/deck/deck_package.h"

// A copy of a zipped OpenDocument deck (or any zip package of XML parts but
// OOXML: an old StarOffice deck is one too) without a reference to anything
// outside it. LibreOffice loads the pictures of such a package without
// asking where they come from - a link to a local file would be drawn into
// the slide pictures that go to every terminal - so the exporter hands it
// this copy instead: every xlink:href (and a form's image-data) that points
// outside the package, on any element but a hyperlink, is taken out of the
// XML part that holds it; every other member is copied byte for byte.

enum class LinkFreeOutcome {
    NotNeeded,    // nothing points outside: LibreOffice may have the deck itself
    Written,      // the copy is there
    NotAPackage,  // no sound zip package within the bounds, or a part that is no XML
    WriteFailed,  // the copy could not be written
};

struct LinkFreeCopy {
    LinkFreeOutcome Outcome = LinkFreeOutcome::NotAPackage;
    // For NotAPackage: why (a part that is no XML is BadPart).
    PackageProblem Problem;
};

LinkFreeCopy WriteLinkFreeCopy(const std::string& deckFile, const std::string& copyFile);

// True for a reference that leaves the package: a URL with a scheme (but
// LibreOffice's own "vnd.sun.star." ones, which name parts of the package),
// an absolute path, or one that climbs out with "../".
bool PointsOutsidePackage(std::string_view reference);
