#pragma once

#include <string>
#include <string_view>
#include <vector>

// What LibreOffice finds around it when the exporter starts it on a deck
// that someone else made: a profile in which nothing outside the document
// is fetched and no macro runs, a home, configuration and cache folders of
// its own, and a font configuration that draws Office's fonts in their
// metric-compatible substitutes. All of it lies in the exporter's private
// folder and goes with it; nothing is written into the operator's home.

// Writes the settings into the profile folder (LibreOffice's
// UserInstallation) before LibreOffice first starts on it: links to
// anything outside the document are blocked, also for a document from a
// place an administrator trusts; every internet request goes to a proxy
// that is not there; macros are off at the highest security; PDF export
// keeps the pictures at their own resolution (the pages are rendered from
// it again, and a reduced copy costs LibreOffice time). False when the file
// cannot be written.
bool WriteOfficeProfile(const std::string& profileFolder);

// Makes LibreOffice's home, its XDG folders, its temporary folder and its
// font configuration inside the work folder, and returns the environment
// entries ("NAME=value") it runs with; empty when they cannot be made.
// The font configuration reads the system's (or the one FONTCONFIG_FILE
// names) and the operator's own font folders, keeps its cache in the work
// folder, and prefers Carlito for Calibri and Calibri Light, Caladea for
// Cambria and the Liberation fonts for Arial, Times New Roman and Courier
// New where they are installed.
std::vector<std::string> PrepareOfficeEnvironment(const std::string& workFolder);

// The metric-compatible substitute the font configuration prefers for one
// of Office's fonts ("Calibri Light" -> "Carlito"); empty for another font.
std::string_view MetricCompatibleFont(std::string_view office);
