#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

// How the product reads its settings file: records of two lines counted from
// the first line of the file, no line skipped, a last line without a partner
// ignored. The reader and the operator tool share these rules, so the tool
// edits the very records the installer will see.

// One read takes at most this many characters, the LF counting as one; the
// rest of a longer line is the next line of the file. Kept as the product's
// Windows reader has them, because they decide how lines pair into records.
inline constexpr std::size_t kHeadingReadLimit = 199;
inline constexpr std::size_t kEntryReadLimit = 399;

// One line as one read sees it, in a buffer of its own.
struct SettingsLine {
    // A CR right before the LF dropped; ends with LF unless cut or last.
    std::string_view Text() const { return {Bytes, Size}; }

    char Bytes[kEntryReadLimit];
    std::size_t Size = 0;
    std::size_t RawBegin = 0;  // the bytes of the file it was read from,
    std::size_t RawEnd = 0;    // counted from where the reader started
};

// Reads a settings file line by line from a stream. It allocates nothing and
// holds no more than the caller's lines, so a file of any size reads in the
// same small memory.
class SettingsLineReader {
  public:
    explicit SettingsLineReader(std::FILE* file) : file_(file) {}

    // Reads the next line, at most limit characters (no more than
    // kEntryReadLimit). False at the end of the file or on a read error.
    bool ReadLine(std::size_t limit, SettingsLine& line);

    // True once a read of the file has failed; the lines read before stand.
    bool Failed() const { return std::ferror(file_) != 0; }

  private:
    std::FILE* file_;
    std::size_t position_ = 0;
};

// Position of the n-th ";" (n from 1), counted from 0; the last ";" when the
// line holds fewer; -1 when it holds none.
std::ptrdiff_t SeparatorPosition(std::string_view line, int n);

// The number field as a signed decimal: leading white space skipped, an
// optional sign, digits up to the first other character; 0 without digits.
// Beyond the 32-bit range it stays at the nearest limit.
std::int32_t ParseSettingNumber(std::string_view field);

// The fields of a record as parts of its two lines; Value is still the
// hexadecimal text. Valid as long as the lines are.
struct SettingFields {
    std::int32_t Number = 0;
    std::string_view Section;
    std::string_view Key;
    std::string_view Value;
};

// Section, number, key and value cut from a record's two lines.
SettingFields CutSettingFields(std::string_view heading, std::string_view entry);

// A record is taken as soon as any one of section, key or number equals the
// request; the three need not agree.
bool SettingRecordMatches(const SettingFields& record, std::string_view section,
                          std::string_view key, std::int32_t number);
