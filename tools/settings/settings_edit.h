#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

// Editing a settings file so that the installer reads a new value for one
// key, and every other record stays byte for byte as it was. The file is read
// as a stream, once to plan the edit and once to copy it with the edit made,
// so the work grows with the file's size and no more.

// Section and number of a record that the tool adds. Both must be non-empty
// and non-zero: a record with an empty section or number 0 would be taken by
// the installer for every key it asks for.
inline constexpr std::string_view kNewRecordSection = "DB";
inline constexpr std::string_view kNewRecordNumber = "1";

// A new line's end when the file has none to copy: the product's own files
// come from Windows.
inline constexpr std::string_view kDefaultLineEnd = "\r\n";

// The product's record holds keys and values of at most 200 characters; its
// Windows reader would overflow on longer ones, so the tool writes none.
inline constexpr std::size_t kMaxKeyLength = 200;
inline constexpr std::size_t kMaxHexValueLength = 200;

enum class SetSettingOutcome {
    Replaced,           // the value of the first record with the key was replaced
    Appended,           // a new record was added after the last record
    Shadowed,           // an earlier record is taken for the key: see Line
    NoLineEnd,          // the last record has no line end to add a record behind
    EntryTooLong,       // the entry line would not fit into one read of the installer
    OtherValueChanged,  // the edit would change what the installer reads for OtherKey
    NotReadBack,        // the installer would still not read the new value
};

// One edit of a file: its bytes from ReplaceBegin to ReplaceEnd give way to
// Text. Only a replaced or appended outcome is an edit to make; with
// OtherValueChanged they are the edit refused.
struct SettingEdit {
    SetSettingOutcome Outcome = SetSettingOutcome::Replaced;
    std::size_t ReplaceBegin = 0;
    std::size_t ReplaceEnd = 0;
    std::string Text;      // the new entry line, or the new record, with line ends
    std::size_t Line = 0;  // the heading line of the record the message is about
    std::string OtherKey;
};

// Plans setting key to the hexadecimal text in the file, read from its start
// as far as the plan needs. A null file stands for one that does not exist
// yet. False when the file cannot be read.
bool PlanSettingEdit(std::FILE* file, std::string_view key, std::string_view hexValue,
                     SettingEdit& edit);

// Writes the file, read from its start (nothing for a null file), with the
// edit made to out. False on a read or a write error; std::ferror on the two
// files tells which.
bool WriteSettingEdit(std::FILE* file, const SettingEdit& edit, std::FILE* out);

// True when the installer's own lookup in the file, read from its start,
// takes a record of the key with the value of the hexadecimal text.
bool InstallerReadsSetting(std::FILE* file, std::string_view key, std::string_view hexValue);
