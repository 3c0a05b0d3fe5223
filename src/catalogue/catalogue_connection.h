#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "catalogue/diagnostics.h"
#include "catalogue/odbc_api.h"
#include "catalogue/odbc_handle.h"

// Result of a catalogue call that could not be made or whose failure has no
// number of its own; never 0, so it never reads as success.
inline constexpr std::int32_t kCatalogueCallFailed = -1;

// The driver manager's limit on a data-source name (SQL_MAX_DSN_LENGTH); a
// longer one is refused before any driver is asked, whatever the installer's
// own limit (kInstallerDsnMaxLength) let through.
inline constexpr std::size_t kDriverManagerDsnMaxLength = SQL_MAX_DSN_LENGTH;

// What a connection needs, read by the caller from wherever it keeps it.
struct ConnectionSettings {
    std::string User;
    std::string Password;
    std::string DataSource;  // the ODBC data-source name; an empty one connects nowhere
};

// The connection to the product's catalogue database. It owns its ODBC
// environment and connection handles and releases them, disconnecting first,
// when it is closed or goes, so that the server sees a proper end rather than
// a dropped socket.
class CatalogueConnection {
  public:
    CatalogueConnection() = default;
    ~CatalogueConnection() { Close(); }
    CatalogueConnection(const CatalogueConnection&) = delete;
    CatalogueConnection& operator=(const CatalogueConnection&) = delete;

    // Connects to the data source with the user and password, plain (ANSI)
    // texts passed whole, ODBC version 3. 0, or kCatalogueCallFailed; only
    // SQL_ERROR from SQLConnect, or a handle that cannot be allocated, counts
    // as failure and leaves its diagnostics in LastFailure(). A connection
    // opened before is closed first.
    std::int32_t Open(const ConnectionSettings& settings);

    void Close();

    // The connection handle while open, SQL_NULL_HANDLE otherwise.
    SQLHDBC Handle() const { return connected_ ? connection_.Get() : SQL_NULL_HANDLE; }

    // The first diagnostic record of the refusal that ended the last call on
    // this connection: Open, or a catalogue operation, which begins with
    // ForgetFailure. Empty after a call that succeeded and after one that
    // failed without any record, so that it never shows an earlier refusal
    // as the cause of a later failure.
    const DiagRecord& LastFailure() const { return lastFailure_; }

    // Empties LastFailure(): the start of a new call.
    void ForgetFailure() { lastFailure_ = {}; }

    // Takes the first diagnostic record of the handle as LastFailure() and
    // returns the number that stands for the refusal (RefusalNumber).
    std::int32_t NoteRefusal(SQLSMALLINT handleType, SQLHANDLE handle);

  private:
    OdbcHandle environment_;
    OdbcHandle connection_;  // declared after the environment: freed before it
    bool connected_ = false;
    DiagRecord lastFailure_;
};
