/*
 * Holds the fixed texts and printf format strings the settings tool prints; every error text
 * starts with the program name and ends with a newline, and each refusal to edit ends by naming
 * the file left unchanged.
 */
#pragma once

// Texts of the slidepub-settings tool. Errors go to standard error, values
// and hexadecimal texts to standard output.

// The usage text: its lines of commands and options come from the command
// table (main.cpp).
inline constexpr char kProgram[] = "slidepub-settings";
inline constexpr char kUsageIndent[] = "      ";
inline constexpr char kUsageDescription[] =
    "Values are encrypted as the installer reads them from its settings file\n"
    "(Blowfish under the product's settings key, upper-case hexadecimal).\n";
inline constexpr char kUsageOptionsOf[] = "Options of %s:\n";

inline constexpr char kUnknownCommand[] = "slidepub-settings: unknown command '%s'\n";
inline constexpr char kWrongArgumentCount[] =
    "slidepub-settings: wrong number of arguments for '%s'\n";
inline constexpr char kHexOddLength[] =
    "slidepub-settings: the hexadecimal text has an odd length (%zu characters)\n";
// Takes the character's position and its byte; %02X prints the byte as two upper-case hex digits,
// so a lower-case 'a' is rejected here too.
inline constexpr char kHexBadCharacter[] =
    "slidepub-settings: character %zu (byte 0x%02X) is not a hexadecimal digit; "
    "only 0-9 and upper-case A-F are\n";
inline constexpr char kKeyEmpty[] = "slidepub-settings: the key must not be empty\n";
inline constexpr char kKeyBadCharacter[] =
    "slidepub-settings: the key must not hold ';', CR or LF\n";
inline constexpr char kKeyTooLong[] = "slidepub-settings: the key is longer than %zu characters\n";
// The first %zu is a byte count, the second a count of hex characters: at two digits per byte, 200
// characters hold 100 bytes.
inline constexpr char kValueTooLong[] =
    "slidepub-settings: the value is longer than %zu bytes; a stored value holds at most %zu "
    "hexadecimal characters\n";
inline constexpr char kCannotRead[] = "slidepub-settings: cannot read %s\n";
inline constexpr char kCannotWrite[] = "slidepub-settings: cannot write %s\n";
// %04o prints the mode in octal, padded to four digits, as in 0644.
inline constexpr char kCannotKeepOwner[] =
    "slidepub-settings: the new file cannot be given the owner (%u), group (%u) and mode (%04o) "
    "of %s; %s left unchanged\n";
inline constexpr char kNoSuchUser[] = "slidepub-settings: no user '%s' on this system\n";
inline constexpr char kCannotGiveToUser[] =
    "slidepub-settings: the new file cannot be given to %s (uid %u, group %u): only root may hand "
    "a file to another user; %s left unchanged\n";
inline constexpr char kNoRecord[] =
    "slidepub-settings: no record of %s is taken for %s; the installer reads an empty value\n";
// Takes the line number first, then file, key, file, matching the Shadowed outcome's Line.
inline constexpr char kShadowed[] =
    "slidepub-settings: the record at line %zu of %s is taken for every key (empty section, or "
    "a number that reads as 0), so the installer would never read %s; %s left unchanged\n";
// Unlike kShadowed, the file comes before the line number here.
inline constexpr char kNoLineEnd[] =
    "slidepub-settings: the last record of %s (line %zu) has no line end; a record added behind "
    "it would change its value; %s left unchanged\n";
inline constexpr char kEntryTooLong[] =
    "slidepub-settings: the entry line for %s would be longer than %zu characters; %s left "
    "unchanged\n";
// The %s is the key of the edit's OtherKey, the first in byte order whose value would change.
inline constexpr char kOtherValueChanged[] =
    "slidepub-settings: the change would also change what the installer reads for '%s'; %s "
    "left unchanged\n";
inline constexpr char kNotReadBack[] =
    "slidepub-settings: the installer would not read the new value of %s; %s left unchanged\n";
