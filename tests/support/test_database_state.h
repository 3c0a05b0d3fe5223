#pragma once

// What the fixtures' scripts (tests/support/testdb/) leave for the tests: a
// state file testdb.env of NAME=value lines in each engine's state folder.
// Shared by the engines' test_database files only.

#include <filesystem>
#include <map>
#include <string>

namespace testing_support {

using TestDatabaseState = std::map<std::string, std::string>;

// The state folder: the environment variable's value when set, otherwise the
// folder of this name in the build folder.
std::filesystem::path TestDatabaseStateDirectory(const char* environmentVariable,
                                                 const char* folderName);

// tests/support/testdb/<name> of the checkout.
std::filesystem::path TestDatabaseScript(const char* name);

// Reads STATE_DIR/testdb.env. Throws, naming the fixture and the script that
// would start the database, when it is missing.
TestDatabaseState ReadTestDatabaseState(const std::filesystem::path& stateDir,
                                        const char* scriptName, const char* fixture);

// The value of the key; throws when the state lacks it.
std::string RequiredState(const TestDatabaseState& values, const std::string& key);

}  // namespace testing_support
