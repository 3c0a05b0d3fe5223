#include "catalogue/catalogue_statements.h"

#include <vector>

#include "catalogue/odbc_handle.h"

SQLRETURN ExecuteWithValues(const OdbcHandle& statement, const char* text,
                            std::initializer_list<std::string_view> values) {
    // SQLPrepare takes the text through a non-const pointer; no driver writes
    // to it.
    SQLCHAR* statementText = reinterpret_cast<SQLCHAR*>(const_cast<char*>(text));
    if (!SQL_SUCCEEDED(SQLPrepare(statement.Get(), statementText, SQL_NTS))) return SQL_ERROR;

    // Read by the driver when the statement runs, so they outlive the binding.
    std::vector<SQLLEN> lengths;
    lengths.reserve(values.size());
    static char emptyText[] = "";
    SQLUSMALLINT marker = 0;
    for (std::string_view value : values) {
        lengths.push_back(static_cast<SQLLEN>(value.size()));
        // A null buffer would read as "no value" to some drivers; an empty
        // text needs a real, if empty, one.
        char* data = value.empty() ? emptyText : const_cast<char*>(value.data());
        // A column size of 0 reads as "unknown" to some drivers.
        SQLULEN columnSize = value.empty() ? 1 : value.size();
        if (!SQL_SUCCEEDED(SQLBindParameter(statement.Get(), ++marker, SQL_PARAM_INPUT, SQL_C_CHAR,
                                            SQL_VARCHAR, columnSize, 0, data,
                                            static_cast<SQLLEN>(value.size()), &lengths.back())))
            return SQL_ERROR;
    }
    return SQLExecute(statement.Get());
}
