#pragma once

#include <cstddef>
#include <string>

#include "catalogue/diagnostics.h"
#include "catalogue/odbc_api.h"
#include "catalogue/odbc_handle.h"

// The driver manager's limit on a data-source name (SQL_MAX_DSN_LENGTH); a
// longer one is refused before any driver is asked, whatever the installer's
// own limit (kInstallerDsnMaxLength) let through.
inline constexpr std::size_t kDriverManagerDsnMaxLength = SQL_MAX_DSN_LENGTH;

// How a catalogue call that opens or changes something ended.
enum class CatalogueCall {
    Succeeded,
    Refused,  // the driver refused it; the record tells why
    NotMade,  // it could not be made at all: no connection, or no handle for it
};

// The outcome of such a call, with its own diagnostics: the first record the
// driver left for the refusal, empty after a success, after a call that was
// not made and after a refusal without any record. A call's outcome never
// shows an earlier call's refusal.
struct CatalogueOutcome {
    CatalogueCall Call = CatalogueCall::NotMade;
    DiagRecord Refusal;

    bool Succeeded() const { return Call == CatalogueCall::Succeeded; }
};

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
    // texts passed whole, ODBC version 3. Refused when SQLConnect did not
    // succeed, or when the driver manager gave no connection handle (its
    // record then comes from the environment); not made when it gave no
    // environment. A connection opened before is closed first.
    CatalogueOutcome Open(const ConnectionSettings& settings);

    void Close();

    // The connection handle while open, SQL_NULL_HANDLE otherwise.
    SQLHDBC Handle() const { return connected_ ? connection_.Get() : SQL_NULL_HANDLE; }

  private:
    OdbcHandle environment_;
    OdbcHandle connection_;  // declared after the environment: freed before it
    bool connected_ = false;
};
