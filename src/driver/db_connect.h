#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "catalogue/catalogue_connection.h"
#include "settings/settings_file.h"

// The connection values in the product's settings file, each looked up with
// an empty section and number 0.
inline constexpr char kSettingLogin[] = "LOGIN";
inline constexpr char kSettingPassword[] = "PASS";
inline constexpr char kSettingDbSystem[] = "DB_SYSTEM";  // shown in messages only
inline constexpr char kSettingDatabase[] = "DATABASE";   // the ODBC data-source name

// The installer's own limit on the DATABASE value, from the width of the
// product's field: 1 to this many characters name the data source; any other
// leaves the data-source name empty, and the connect then fails. The driver
// manager's shorter limit (kDriverManagerDsnMaxLength) applies after it.
inline constexpr std::size_t kInstallerDsnMaxLength = 41;

// The record of the settings file that the installer takes for the key (one
// of the four above), its value as stored, not decrypted. False, and the
// cleared record, when none is taken or the file cannot be read.
bool FindStoredLoginSetting(const char* key, SettingRecord& record);

// The login of the product's settings file, as the installer connects with
// it: user and password as read, the data-source name only when DATABASE has
// 1 to kInstallerDsnMaxLength characters (otherwise empty, and the connect
// fails); beside it the database system, which is shown in messages only.
// Values longer than the product's fields are carried whole.
struct SettingsLogin {
    ConnectionSettings Connection;
    std::string DbSystem;
};
SettingsLogin ReadSettingsLogin();

// Opens the catalogue connection with the login of the product's settings
// file. 0 when it is open, otherwise the connection's failure number; a
// failure is shown on the console in every run (with the connection values
// when verbose) and logged with the password masked.
std::int32_t DbConnect(CatalogueConnection& catalogue, bool verbose);
