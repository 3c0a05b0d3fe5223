#pragma once

// Texts the player shows, in German like the rest of the product, as
// Windows-1252 bytes. The player writes every character beyond ASCII as a
// character reference (pages) or an escape (script), so its files are plain
// ASCII and read the same whatever encoding a browser assumes.

// The language of these texts: the pages mark the player's own controls and
// messages with it, whatever language the deck's slides are in.
inline constexpr char kPlayerLanguage[] = "de";
inline constexpr char kPlayerPrevious[] =
    "Zur\xFC"
    "ck";
inline constexpr char kPlayerNext[] = "Weiter";
// The slide's number and the number of slides.
inline constexpr char kPlayerSlideOf[] = "Folie %d von %d";
inline constexpr char kPlayerShowLink[] = "Bildschirmpr\xE4sentation";
inline constexpr char kPlayerEnded[] = "Ende der Bildschirmpr\xE4sentation.";
inline constexpr char kPlayerEndedEndless[] =
    "Ende der Bildschirmpr\xE4sentation. Klicken oder eine Taste dr\xFC"
    "cken, um von vorn zu beginnen.";
inline constexpr char kPlayerNoScript[] =
    "Diese Seite zeigt die Folien mit JavaScript. Ohne JavaScript: ";
