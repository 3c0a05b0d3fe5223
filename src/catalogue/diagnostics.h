#pragma once

#include <cstdint>
#include <string>

#include "catalogue/odbc_api.h"

// The first diagnostic record of a failed call. The installer uses only the
// native error (its driver turns it into a result); state and message tell an operator
// (slidepub-check) or a test what went wrong.
struct DiagRecord {
    std::string SqlState;     // five characters when a record was found
    std::string MessageText;  // the driver's message, in full
    std::int32_t NativeError = 0;
};

// Diagnostic record 1 of the handle; a handle without any record gives the
// empty record, native error 0.
DiagRecord FetchDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle);
