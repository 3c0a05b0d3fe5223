#include "catalogue/client_encoding.h"

#include <cstddef>

#include "catalogue/catalogue_statements.h"
#include "catalogue/odbc_handle.h"

namespace {

// Longer than any character set's name.
constexpr std::size_t kNameBufferLength = 128;

}  // namespace

std::string ClientEncoding(const CatalogueConnection& catalogue) {
    for (const char* query : kClientEncodingQueries) {
        OdbcHandle statement;
        if (!SQL_SUCCEEDED(statement.Allocate(SQL_HANDLE_STMT, catalogue.Handle()))) return {};
        // SQLExecDirect takes the text through a non-const pointer; no driver
        // writes to it.
        auto* text = reinterpret_cast<SQLCHAR*>(const_cast<char*>(query));
        if (!SQL_SUCCEEDED(SQLExecDirect(statement.Get(), text, SQL_NTS))) continue;
        if (!SQL_SUCCEEDED(SQLFetch(statement.Get()))) continue;
        char name[kNameBufferLength] = {};
        SQLLEN length = 0;
        if (!SQL_SUCCEEDED(SQLGetData(statement.Get(), 1, SQL_C_CHAR, name,
                                      static_cast<SQLLEN>(sizeof name), &length)) ||
            length == SQL_NULL_DATA || name[0] == '\0')
            continue;
        return name;
    }
    return {};
}
