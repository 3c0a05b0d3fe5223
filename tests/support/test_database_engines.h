#pragma once

// The engines behind TestDatabase::Get, for the test_database files only.

#include <memory>

#include "support/test_database.h"

namespace testing_support {

// The test database of MariaDB or SQLite, read and checked once per process.
// Under Wine there is none: it throws.
const TestDatabase& OtherEngineTestDatabase(DatabaseEngine engine);

// Read from their state folders and checked (POSIX only).
std::unique_ptr<TestDatabase> OpenMariaDbTestDatabase();
std::unique_ptr<TestDatabase> OpenSqliteTestDatabase();

}  // namespace testing_support
