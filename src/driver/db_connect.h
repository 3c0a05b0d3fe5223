#pragma once

#include <cstddef>
#include <cstdint>

#include "catalogue/catalogue_connection.h"

// The connection values in the product's settings file, each looked up with
// an empty section and number 0.
inline constexpr char kSettingLogin[] = "LOGIN";
inline constexpr char kSettingPassword[] = "PASS";
inline constexpr char kSettingDbSystem[] = "DB_SYSTEM";  // shown in messages only
inline constexpr char kSettingDatabase[] = "DATABASE";   // the ODBC data-source name

// A DATABASE value of 1 to this many characters names the data source; any
// other leaves the data-source name empty, and the connect then fails.
inline constexpr std::size_t kDataSourceMaxLength = 41;

// Opens the catalogue connection with the login of the product's settings
// file. 0 when it is open, otherwise the connection's failure number; a
// failure is shown on the console in every run (with the connection values
// when verbose) and logged with the password masked.
std::int32_t DbConnect(CatalogueConnection& catalogue, bool verbose);
