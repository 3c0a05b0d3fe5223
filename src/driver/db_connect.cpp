#include "driver/db_connect.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "driver/driver_messages.h"
#include "driver/exit_codes.h"
#include "driver/run_frame.h"
#include "driver/run_log.h"
#include "export/product_folders.h"
#include "settings/settings_file.h"
#include "text/text_case.h"

namespace {

// Each value is asked for with an empty section and number 0.
constexpr std::string_view kSettingSection = "";
constexpr std::int32_t kSettingNumber = 0;

std::string SettingValue(const char* key) {
    std::optional<SettingRecord> record =
        ReadSetting(kSettingSection, key, kSettingNumber, kSettingsFilePath);
    return record ? std::move(record->Value) : std::string();
}

}  // namespace

bool FindStoredLoginSetting(const char* key, SettingRecord& record) {
    return FindStoredSetting(kSettingSection, key, kSettingNumber, kSettingsFilePath, record);
}

SettingsLogin ReadSettingsLogin() {
    SettingsLogin login;
    login.Connection.User = SettingValue(kSettingLogin);
    login.Connection.Password = SettingValue(kSettingPassword);
    login.DbSystem = SettingValue(kSettingDbSystem);
    // Only the data-source name keeps its length rule, which decides what
    // connects.
    const std::string database = SettingValue(kSettingDatabase);
    if (!database.empty() && database.size() <= kInstallerDsnMaxLength)
        login.Connection.DataSource = database;
    return login;
}

std::int32_t DbConnect(CatalogueConnection& catalogue, bool verbose) {
    const SettingsLogin login = ReadSettingsLogin();
    const ConnectionSettings& settings = login.Connection;
    const std::string& dbSystem = login.DbSystem;
    std::string schema = kSchemaName;
    UpperCaseText(schema);

    const std::int32_t result = ConnectResult(catalogue.Open(settings));
    if (result == 0) return 0;

    std::printf(kConsoleConnectFailed, static_cast<int>(result));
    if (verbose)
        std::printf(kConsoleConnectDetails, ShownOutsideText(dbSystem).c_str(),
                    ShownOutsideText(settings.User).c_str(),
                    ShownOutsideText(settings.Password).c_str(),
                    ShownOutsideText(settings.DataSource).c_str(), schema.c_str());
    LogWrite(LogLine(kLogConnectDetails, dbSystem.c_str(), settings.User.c_str(),
                     settings.Password.empty() ? "" : kMaskedPassword, settings.DataSource.c_str(),
                     schema.c_str()));
    return result;
}
