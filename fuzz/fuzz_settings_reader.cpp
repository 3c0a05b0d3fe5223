// The settings reader over any file content: it must neither crash nor read
// out of bounds, the lines it pairs into records must cover the file exactly,
// and a lookup must take the first record that the record rule accepts.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "settings/settings_cipher.h"
#include "settings/settings_file.h"
#include "settings/settings_layout.h"

namespace {

using fuzz_support::Check;
using fuzz_support::OpenContent;

struct RecordLines {
    SettingsLine Heading, Entry;
};

// The records of the whole file, checking on the way that the lines follow
// each other without a gap and cover the file up to its last byte.
std::vector<RecordLines> ReadRecords(std::string_view content) {
    std::vector<RecordLines> records;
    std::FILE* file = OpenContent(content);
    SettingsLineReader reader(file);
    std::size_t position = 0;
    auto follow = [&](const SettingsLine& line, std::size_t limit) {
        Check(line.RawBegin == position && line.RawEnd > line.RawBegin);
        Check(line.Size <= limit && line.Size <= line.RawEnd - line.RawBegin);
        position = line.RawEnd;
    };
    RecordLines record;
    while (reader.ReadLine(kHeadingReadLimit, record.Heading)) {
        follow(record.Heading, kHeadingReadLimit);
        if (!reader.ReadLine(kEntryReadLimit, record.Entry)) break;
        follow(record.Entry, kEntryReadLimit);
        records.push_back(record);
    }
    Check(!reader.Failed());
    Check(position == content.size());
    std::fclose(file);
    return records;
}

// The lookup compared with a walk over the records.
void CheckLookup(std::string_view content, const std::vector<RecordLines>& records,
                 std::string_view section, std::string_view key, std::int32_t number) {
    SettingRecord found;
    std::FILE* file = OpenContent(content);
    const bool taken = FindSettingInFile(file, section, key, number, found);
    std::fclose(file);
    for (const auto& record : records) {
        SettingFields cut = CutSettingFields(record.Heading.Text(), record.Entry.Text());
        if (!SettingRecordMatches(cut, section, key, number)) continue;
        Check(taken);
        Check(found.Number == cut.Number && found.Section == cut.Section && found.Key == cut.Key);
        Check(found.Value == DecryptSetting(cut.Value, kSettingsKey));
        Check(found.Value.find('\0') == std::string::npos);
        return;
    }
    Check(!taken);
    Check(found.Number == 0 && found.Section.empty() && found.Key.empty() && found.Value.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const std::vector<RecordLines> records = ReadRecords(content);

    // What the installer asks for, then requests taken from the file itself,
    // so the section and number comparisons are reached as well.
    for (std::string_view key : {"LOGIN", "PASS", "DB_SYSTEM", "DATABASE"})
        CheckLookup(content, records, "", key, 0);
    if (!records.empty()) {
        const auto& last = records.back();
        SettingFields cut = CutSettingFields(last.Heading.Text(), last.Entry.Text());
        CheckLookup(content, records, cut.Section, cut.Key, cut.Number);
        CheckLookup(content, records, "\x01", "\x01", cut.Number == 1 ? 2 : 1);
    }
    return 0;
}
