#include "catalogue/catalogue_connection.h"

namespace {

SQLCHAR* OdbcText(std::string& text) {
    return reinterpret_cast<SQLCHAR*>(text.data());
}

}  // namespace

CatalogueOutcome CatalogueConnection::Open(const ConnectionSettings& settings) {
    Close();
    // Own copies: SQLConnect takes its texts through non-const pointers.
    std::string server = settings.DataSource, login = settings.User,
                authentication = settings.Password;

    if (!SQL_SUCCEEDED(environment_.Allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE)))
        return {CatalogueCall::NotMade, {}};
    SQLSetEnvAttr(environment_.Get(), SQL_ATTR_ODBC_VERSION,
                  reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), SQL_IS_INTEGER);
    if (!SQL_SUCCEEDED(connection_.Allocate(SQL_HANDLE_DBC, environment_.Get()))) {
        // The driver manager leaves the reason on the environment.
        return {CatalogueCall::Refused, FetchDiagnostics(SQL_HANDLE_ENV, environment_.Get())};
    }

    SQLRETURN rc = SQLConnect(connection_.Get(), OdbcText(server), SQL_NTS, OdbcText(login),
                              SQL_NTS, OdbcText(authentication), SQL_NTS);
    if (!SQL_SUCCEEDED(rc))
        return {CatalogueCall::Refused, FetchDiagnostics(SQL_HANDLE_DBC, connection_.Get())};
    connected_ = true;
    return {CatalogueCall::Succeeded, {}};
}

void CatalogueConnection::Close() {
    if (connected_) SQLDisconnect(connection_.Get());
    connected_ = false;
    connection_.Release();
    environment_.Release();
}
