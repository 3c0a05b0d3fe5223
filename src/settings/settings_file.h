#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

// One setting of the product's settings file: a heading line naming the
// section and an entry line "number;key;value", the value stored as
// Blowfish cipher text in upper-case hexadecimal.
struct SettingRecord {
    std::int32_t Number = 0;
    std::string Section;
    std::string Key;
    std::string Value;  // decrypted, unless a lookup says it leaves it stored
};

// Looks up a setting in the settings file named by the Windows path. A record
// is taken as soon as its section, its key or its number equals the request;
// its value is decrypted under the settings key. A missing or unreadable
// file, anything but a regular file at the name or behind a link there (a
// pipe is never waited on), or no matching record gives no record, silently;
// a record with an empty value is still a record. The file is read record by
// record and never whole: a lookup takes the same small memory for a file of
// any size, and stops reading at the record it takes.
std::optional<SettingRecord> ReadSetting(std::string_view section, std::string_view key,
                                         std::int32_t number, std::string_view path) noexcept;

// The same lookup, the value left as the file stores it (the hexadecimal
// text, not decrypted), so that a caller can tell whether it decrypts at all.
bool FindStoredSetting(std::string_view section, std::string_view key, std::int32_t number,
                       std::string_view path, SettingRecord& record) noexcept;

// The same lookup over an open file, from its current position on, one
// record at a time: it stops at the first record taken and holds no more
// than one record in memory. A read error before that gives the cleared
// record and false, as a missing file does (std::ferror tells them apart).
// Nothing escapes: should even a taken record's copy fail to allocate, the
// result is the cleared record.
bool FindSettingInFile(std::FILE* file, std::string_view section, std::string_view key,
                       std::int32_t number, SettingRecord& record) noexcept;
