#include "catalogue/catalogue_connection.h"

namespace {

SQLCHAR* OdbcText(std::string& text) {
    return reinterpret_cast<SQLCHAR*>(text.data());
}

}  // namespace

std::int32_t CatalogueConnection::Open(const ConnectionSettings& settings) {
    Close();
    ForgetFailure();
    // Own copies: SQLConnect takes its texts through non-const pointers.
    std::string server = settings.DataSource, login = settings.User,
                authentication = settings.Password;

    if (!SQL_SUCCEEDED(environment_.Allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE)))
        return kCatalogueCallFailed;
    SQLSetEnvAttr(environment_.Get(), SQL_ATTR_ODBC_VERSION,
                  reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), SQL_IS_INTEGER);
    if (!SQL_SUCCEEDED(connection_.Allocate(SQL_HANDLE_DBC, environment_.Get()))) {
        // The driver manager leaves the reason on the environment.
        NoteRefusal(SQL_HANDLE_ENV, environment_.Get());
        return kCatalogueCallFailed;
    }

    SQLRETURN rc = SQLConnect(connection_.Get(), OdbcText(server), SQL_NTS, OdbcText(login),
                              SQL_NTS, OdbcText(authentication), SQL_NTS);
    if (rc == SQL_ERROR) {
        lastFailure_ = FetchDiagnostics(SQL_HANDLE_DBC, connection_.Get());
        return kCatalogueCallFailed;
    }
    connected_ = true;
    return 0;
}

void CatalogueConnection::Close() {
    if (connected_) SQLDisconnect(connection_.Get());
    connected_ = false;
    connection_.Release();
    environment_.Release();
}

std::int32_t CatalogueConnection::NoteRefusal(SQLSMALLINT handleType, SQLHANDLE handle) {
    lastFailure_ = FetchDiagnostics(handleType, handle);
    return RefusalNumber(lastFailure_);
}
