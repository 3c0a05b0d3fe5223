// The settings file and the four values of the database login in it, read
// with the installer's own lookup.
#include <filesystem>
#include <string>
#include <system_error>

#include "catalogue/catalogue_connection.h"
#include "check_messages.h"
#include "driver/db_connect.h"
#include "export/product_folders.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "preflight_checks.h"
#include "settings/settings_cipher.h"
#include "settings/settings_file.h"
#include "text/format_text.h"

namespace {

namespace fs = std::filesystem;

struct LoginKey {
    const char* key;
    bool connectUsesIt;  // DB_SYSTEM is only shown in messages
    bool secret;
};

constexpr LoginKey kLoginKeys[] = {
    {kSettingLogin, true, false},
    {kSettingPassword, true, true},
    {kSettingDbSystem, false, false},
    {kSettingDatabase, true, false},
};

// Why the value the installer reads for the key is no use; empty when it is.
// The value itself on success.
std::string ValueProblem(const LoginKey& login, std::string& value) {
    const std::string key = login.key;
    SettingRecord record;
    if (!FindStoredLoginSetting(login.key, record))
        return FormatText(kSettingNotFound, key.c_str());
    if (record.Key != key) return FormatText(kSettingShadowed, key.c_str(), record.Key.c_str());
    switch (CheckStoredValue(record.Value, kSettingsKey)) {
        case StoredValueCheck::Decrypts:
            break;
        case StoredValueCheck::Empty:
            return FormatText(kSettingEmpty, key.c_str());
        case StoredValueCheck::NotHexadecimal:
            return FormatText(kSettingNotHex, key.c_str());
        case StoredValueCheck::DecryptsToNothing:
            return FormatText(kSettingDecryptsToNothing, key.c_str());
        case StoredValueCheck::DecryptsToGarbage:
            return FormatText(kSettingDecryptsToGarbage, key.c_str());
    }
    value = DecryptSetting(record.Value, kSettingsKey);
    if (key == kSettingDatabase) {
        if (value.size() > kInstallerDsnMaxLength)
            return FormatText(kDatabaseTooLongForInstaller, value.c_str(), value.size(),
                              kInstallerDsnMaxLength);
        if (value.size() > kDriverManagerDsnMaxLength)
            return FormatText(kDatabaseTooLongForDriverManager, value.c_str(), value.size(),
                              kDriverManagerDsnMaxLength);
    }
    return {};
}

}  // namespace

void CheckSettingsFile(CheckReport& report, CheckState& state) {
    const std::string what = FormatText(kWhatSettingsFile, ShownPath(kSettingsFilePath).c_str());
    if (!state.InWorkDir) return report.Add(Verdict::Skipped, what, kSkippedNoWorkDir);
    if (!state.FilesFolder) {
        return report.Add(
            Verdict::Skipped, what,
            FormatText(kSkippedNoFolder, ShownPath(FolderOf(kSettingsFilePath)).c_str()));
    }
    std::error_code error;
    const fs::file_status status = fs::status(NativePath(kSettingsFilePath), error);
    if (!fs::exists(status)) return report.Add(Verdict::Failed, what, kSettingsMissing);
    if (!fs::is_regular_file(status)) return report.Add(Verdict::Failed, what, kSettingsNotAFile);
    if (!OpenFile(kSettingsFilePath, "rb"))
        return report.Add(Verdict::Failed, what, kSettingsUnreadable);
    state.SettingsFile = true;
    report.Add(Verdict::Ok, what, kSettingsReadable);
}

void CheckLoginSettings(CheckReport& report, CheckState& state) {
    for (const LoginKey& login : kLoginKeys) {
        const std::string what = FormatText(kWhatSetting, login.key);
        if (!state.InWorkDir) {
            report.Add(Verdict::Skipped, what, kSkippedNoWorkDir);
            continue;
        }
        if (!state.SettingsFile) {
            report.Add(Verdict::Skipped, what, kSkippedNoSettingsFile);
            continue;
        }
        std::string value;
        const std::string problem = ValueProblem(login, value);
        if (problem.empty()) {
            report.Add(Verdict::Ok, what, login.secret ? kSettingHidden : value);
            continue;
        }
        report.Add(Verdict::Failed, what, problem);
        if (login.connectUsesIt) state.UnusableLoginKeys.push_back(login.key);
    }
}
