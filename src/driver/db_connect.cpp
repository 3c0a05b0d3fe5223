#include "driver/db_connect.h"

#include <cstdio>
#include <string>

#include "driver/driver_messages.h"
#include "driver/product_folders.h"
#include "driver/run_log.h"
#include "settings/settings_file.h"
#include "text/text_case.h"

namespace {

std::string SettingValue(const char* key) {
    return ReadSetting("", key, 0, kSettingsFilePath).Value;
}

}  // namespace

std::int32_t DbConnect(CatalogueConnection& catalogue, bool verbose) {
    // Values longer than the product's fields are carried whole; only the
    // data-source name keeps its length rule, which decides what connects.
    ConnectionSettings settings;
    settings.User = SettingValue(kSettingLogin);
    settings.Password = SettingValue(kSettingPassword);
    const std::string dbSystem = SettingValue(kSettingDbSystem);
    std::string schema = kSchemaName;
    const std::string database = SettingValue(kSettingDatabase);
    if (!database.empty() && database.size() <= kDataSourceMaxLength)
        settings.DataSource = database;
    UpperCaseText(schema);

    std::int32_t result = catalogue.Open(settings);
    if (result == 0) return 0;

    std::printf(kConsoleConnectFailed, static_cast<int>(result));
    if (verbose)
        std::printf(kConsoleConnectDetails, dbSystem.c_str(), settings.User.c_str(),
                    settings.Password.c_str(), settings.DataSource.c_str(), schema.c_str());
    LogWrite(LogLine(kLogConnectDetails, dbSystem.c_str(), settings.User.c_str(),
                     settings.Password.empty() ? "" : kMaskedPassword, settings.DataSource.c_str(),
                     schema.c_str()));
    return result;
}
