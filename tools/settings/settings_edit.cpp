#include "settings_edit.h"

#include <cstdint>
#include <optional>
#include <unordered_set>

#include "settings/settings_cipher.h"
#include "settings/settings_file.h"
#include "settings/settings_layout.h"

namespace {

// The installer asks with an empty section and number 0.
constexpr std::string_view kInstallerSection = "";
constexpr std::int32_t kInstallerNumber = 0;

bool EndsWithLineEnd(const SettingsLine& line) {
    return line.Size > 0 && line.Bytes[line.Size - 1] == '\n';
}

// The end of a line that has one, as the file has it: the text lacks the CR.
std::string_view LineEndInFile(const SettingsLine& line) {
    return line.RawEnd - line.RawBegin > line.Size ? "\r\n" : "\n";
}

// Copies count bytes (all that are left when count is SIZE_MAX) from one
// file to the other, or drops them when to is null. False when the file ends
// before count bytes or a read or write fails.
bool CopyBytes(std::FILE* from, std::FILE* to, std::size_t count) {
    const bool toEnd = count == SIZE_MAX;
    char buffer[1 << 14];
    while (count > 0) {
        const std::size_t wanted = count < sizeof buffer ? count : sizeof buffer;
        const std::size_t got = std::fread(buffer, 1, wanted, from);
        if (to && std::fwrite(buffer, 1, got, to) != got) return false;
        if (!toEnd) count -= got;
        if (got < wanted) return toEnd && !std::ferror(from);
    }
    return true;
}

}  // namespace

bool PlanSettingEdit(std::FILE* file, std::string_view key, std::string_view hexValue,
                     SettingEdit& edit) {
    edit = SettingEdit{};
    std::string_view fileLineEnd;  // that of the file's first LF, once read
    std::size_t lineEnds = 0;      // LFs before the line read next

    // The record the installer takes for the key, when one is.
    bool taken = false;
    SettingsLine takenEntry;
    // When it is taken whatever the key (an empty section or number 0) and
    // its value changes, every other key of the file that no earlier record
    // holds would read the new value too.
    bool takenForOtherKeys = false;
    std::unordered_set<std::string> earlierKeys;
    std::optional<std::string> otherKey;  // the first in byte order

    // The last record, behind which a new one goes.
    bool anyRecord = false, lastEndsWithLineEnd = false;
    std::size_t lastEnd = 0, lastHeadingLine = 0;

    if (file) {
        std::rewind(file);
        SettingsLineReader reader(file);
        SettingsLine heading, entry;
        auto note = [&](const SettingsLine& line) {
            if (!EndsWithLineEnd(line)) return;
            if (fileLineEnd.empty()) fileLineEnd = LineEndInFile(line);
            ++lineEnds;
        };
        while (reader.ReadLine(kHeadingReadLimit, heading)) {
            const std::size_t headingLine = 1 + lineEnds;
            note(heading);
            if (!reader.ReadLine(kEntryReadLimit, entry)) break;
            note(entry);
            if (reader.Failed()) return false;
            const SettingFields fields = CutSettingFields(heading.Text(), entry.Text());
            if (taken) {
                if (takenForOtherKeys && fields.Key != key &&
                    (!otherKey || fields.Key < *otherKey) &&
                    !earlierKeys.count(std::string(fields.Key))) {
                    otherKey = std::string(fields.Key);
                }
            } else if (!SettingRecordMatches(fields, kInstallerSection, key, kInstallerNumber)) {
                earlierKeys.emplace(fields.Key);
                anyRecord = true;
                lastEnd = entry.RawEnd;
                lastEndsWithLineEnd = EndsWithLineEnd(entry);
                lastHeadingLine = headingLine;
                continue;
            } else if (fields.Key != key) {
                edit.Outcome = SetSettingOutcome::Shadowed;
                edit.Line = headingLine;
                return true;
            } else {
                taken = true;
                takenEntry = entry;
                // The key is not empty and holds no ";", so the line has two
                // separators, and the value follows the second.
                const std::size_t valueStart =
                    static_cast<std::size_t>(SeparatorPosition(entry.Text(), 2)) + 1;
                edit.Text = std::string(entry.Text().substr(0, valueStart)) + std::string(hexValue);
                if (edit.Text.size() + 1 > kEntryReadLimit) {
                    edit.Outcome = SetSettingOutcome::EntryTooLong;
                    edit.Text.clear();
                    return true;
                }
                // Its key is not the empty one: asked for the empty key, it
                // tells whether it is taken whatever the key.
                takenForOtherKeys =
                    SettingRecordMatches(fields, kInstallerSection, {}, kInstallerNumber) &&
                    DecryptSetting(fields.Value, kSettingsKey) !=
                        DecryptSetting(hexValue, kSettingsKey);
            }
            // Read on only for what is still to learn: the keys behind, and the
            // file's line end for an entry line that has none.
            if (!takenForOtherKeys && (EndsWithLineEnd(takenEntry) || !fileLineEnd.empty())) break;
        }
        if (reader.Failed()) return false;
    }
    if (fileLineEnd.empty()) fileLineEnd = kDefaultLineEnd;

    if (taken) {
        edit.Text += EndsWithLineEnd(takenEntry) ? LineEndInFile(takenEntry) : fileLineEnd;
        edit.ReplaceBegin = takenEntry.RawBegin;
        edit.ReplaceEnd = takenEntry.RawEnd;
        edit.Outcome = SetSettingOutcome::Replaced;
        if (otherKey) {
            edit.Outcome = SetSettingOutcome::OtherValueChanged;
            edit.OtherKey = *otherKey;
        }
        return true;
    }

    if (anyRecord && !lastEndsWithLineEnd) {
        edit.Outcome = SetSettingOutcome::NoLineEnd;
        edit.Line = lastHeadingLine;
        return true;
    }
    const std::string line =
        std::string(kNewRecordNumber) + ";" + std::string(key) + ";" + std::string(hexValue);
    if (line.size() + 1 > kEntryReadLimit) {
        edit.Outcome = SetSettingOutcome::EntryTooLong;
        return true;
    }
    edit.Text = ";" + std::string(kNewRecordSection) + ";" + std::string(fileLineEnd) + line +
                std::string(fileLineEnd);
    // A line without a partner at the end stays the last line, unexamined as before.
    edit.ReplaceBegin = edit.ReplaceEnd = lastEnd;
    edit.Outcome = SetSettingOutcome::Appended;
    return true;
}

bool WriteSettingEdit(std::FILE* file, const SettingEdit& edit, std::FILE* out) {
    if (file) std::rewind(file);
    if (file && !CopyBytes(file, out, edit.ReplaceBegin)) return false;
    if (std::fwrite(edit.Text.data(), 1, edit.Text.size(), out) != edit.Text.size()) return false;
    if (!file) return true;
    return CopyBytes(file, nullptr, edit.ReplaceEnd - edit.ReplaceBegin) &&
           CopyBytes(file, out, SIZE_MAX);
}

bool InstallerReadsSetting(std::FILE* file, std::string_view key, std::string_view hexValue) {
    std::rewind(file);
    SettingRecord record;
    return FindSettingInFile(file, kInstallerSection, key, kInstallerNumber, record) &&
           record.Key == key && record.Value == DecryptSetting(hexValue, kSettingsKey);
}
