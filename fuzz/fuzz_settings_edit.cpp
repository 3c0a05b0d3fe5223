// The operator tool's edit of a settings file over any file content: it must
// neither crash nor read out of bounds, and an edit it accepts must leave the
// file so that the installer's reader finds the new value for the key, with
// the rest of the file kept byte for byte around one changed place. What the
// installer reads for every other key of the file stays as it was; an edit
// refused for another key's sake changes what it reads for that key, and for
// no key before it in byte order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "settings/settings_cipher.h"
#include "settings/settings_file.h"
#include "settings/settings_layout.h"
#include "settings_edit.h"

namespace {

using fuzz_support::Check;
using fuzz_support::OpenContent;

// The file with the edit made, as the tool writes it.
std::string EditedContent(std::string_view content, const SettingEdit& edit) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    std::FILE* in = OpenContent(content);
    Check(out != nullptr && WriteSettingEdit(in, edit, out));
    std::fclose(in);
    std::fclose(out);
    std::string edited(buffer, size);
    std::free(buffer);
    return edited;
}

bool InstallerLookup(std::string_view content, std::string_view key, SettingRecord& record) {
    std::FILE* file = OpenContent(content);
    const bool found = FindSettingInFile(file, "", key, 0, record);
    std::fclose(file);
    return found;
}

bool SameLookup(std::string_view before, std::string_view after, std::string_view key) {
    SettingRecord old, now;
    const bool foundBefore = InstallerLookup(before, key, old);
    const bool foundAfter = InstallerLookup(after, key, now);
    return foundBefore == foundAfter && old.Number == now.Number && old.Section == now.Section &&
           old.Key == now.Key && old.Value == now.Value;
}

// The keys of every record of the file but the one given.
std::set<std::string> OtherKeys(std::string_view content, std::string_view key) {
    std::set<std::string> keys;
    std::FILE* file = OpenContent(content);
    SettingsLineReader reader(file);
    SettingsLine heading, entry;
    while (reader.ReadLine(kHeadingReadLimit, heading) && reader.ReadLine(kEntryReadLimit, entry))
        keys.emplace(CutSettingFields(heading.Text(), entry.Text()).Key);
    std::fclose(file);
    keys.erase(std::string(key));
    return keys;
}

// Bytes the two texts share at their start, and then at their end.
std::size_t CommonPrefix(std::string_view a, std::string_view b) {
    return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first -
                                    a.begin());
}

std::size_t CommonSuffix(std::string_view a, std::string_view b, std::size_t limit) {
    std::size_t n = 0;
    while (n < limit && n < a.size() && n < b.size() && a[a.size() - 1 - n] == b[b.size() - 1 - n])
        ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the key, the next up to 24 bytes the value (as
    // many as the second byte says), the rest is the file.
    if (size < 2) return 0;
    static const char* const kKeys[] = {"LOGIN", "PASS", "DB_SYSTEM", "DATABASE", "K"};
    const std::string key = kKeys[data[0] % 5];
    const std::size_t valueLength = std::min<std::size_t>(data[1] % 25, size - 2);
    const std::string value(reinterpret_cast<const char*>(data) + 2, valueLength);
    const std::string_view content(reinterpret_cast<const char*>(data) + 2 + valueLength,
                                   size - 2 - valueLength);
    const std::string hex = EncryptSetting(value, kSettingsKey);

    SettingEdit edit;
    std::FILE* file = OpenContent(content);
    Check(PlanSettingEdit(file, key, hex, edit));
    std::fclose(file);
    if (edit.Outcome == SetSettingOutcome::OtherValueChanged) {
        const std::string edited = EditedContent(content, edit);
        for (const auto& other : OtherKeys(content, key)) {
            if (other == edit.OtherKey) break;
            Check(SameLookup(content, edited, other));
        }
        Check(!SameLookup(content, edited, edit.OtherKey));
        return 0;
    }
    if (edit.Outcome != SetSettingOutcome::Replaced &&
        edit.Outcome != SetSettingOutcome::Appended) {
        return 0;
    }
    const std::string edited = EditedContent(content, edit);

    SettingRecord found;
    Check(InstallerLookup(edited, key, found));
    Check(found.Key == key);
    Check(found.Value == value.substr(0, value.find('\0')));
    std::FILE* written = OpenContent(edited);
    Check(InstallerReadsSetting(written, key, hex));
    std::fclose(written);
    for (const auto& other : OtherKeys(content, key)) Check(SameLookup(content, edited, other));

    // One place changed: what the edit kept before and after it is the
    // whole old file, but for the replaced entry line at most.
    const std::size_t prefix = CommonPrefix(content, edited);
    const std::size_t suffix =
        CommonSuffix(content, edited, std::min(content.size(), edited.size()) - prefix);
    if (edit.Outcome == SetSettingOutcome::Appended) {
        Check(prefix + suffix == content.size());
    } else {
        Check(prefix + suffix + 1 + 399 + 1 >= content.size());
    }
    return 0;
}
