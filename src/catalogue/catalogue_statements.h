#pragma once

#include <initializer_list>
#include <string_view>

#include "catalogue/odbc_api.h"

class OdbcHandle;

// The statements against the product's catalogue table. Every "?" takes one
// value, bound as a parameter, never written into the text: a value cannot
// change what a statement does, whatever quotes or backslashes it holds, on
// any database. The runs of blanks are part of the texts that the product's
// other tools and its database logs know.
//
// Values: name, licence, client.
inline constexpr char kExistenceQuery[] =
    "SELECT  TrdTyp   FROM  Ovsystem.O2006TrmDatei  WHERE  TrdNam = ?    AND  TrdTyp = 4    "
    "AND  TrdLiz = ?    AND  TrdMnd = ?";
// Values: name, licence, client.
inline constexpr char kDeleteStatement[] =
    "DELETE  FROM Ovsystem.O2006TrmDatei  WHERE  TrdNam = ?    AND  TrdTyp = 4    AND  "
    "TrdLiz = ?    AND  TrdMnd = ?";
// Values: name, name, fingerprint, licence, client.
inline constexpr char kInsertStatement[] =
    "INSERT INTO Ovsystem.O2006TrmDatei   (TrdNam, TrdTxt, TrdArt, TrdTyp,    TrdVer, TrdTcn, "
    "TrdLiz, TrdMnd)  VALUES   (?, ?, 1, 4,     ' ', ?, ?, ?)";
// Every entry of this system, for a comparison with the archives on disk.
// No values.
inline constexpr char kListQuery[] =
    "SELECT  TrdNam, TrdLiz, TrdMnd, TrdTcn  FROM  Ovsystem.O2006TrmDatei  WHERE  TrdTyp = 4";

// How each engine names the character set in which it takes and gives texts
// on this connection, tried in this order: PostgreSQL, MariaDB (and MySQL),
// SQLite. Each of them refuses the others' queries.
inline constexpr const char* kClientEncodingQueries[] = {
    "SHOW client_encoding",
    "SELECT @@character_set_client",
    "PRAGMA encoding",
};

// Prepares the statement on the handle, binds the values in order to its
// markers and runs it. Each value goes as a single-byte text of exactly its
// bytes (an empty one as an empty text, never NULL); the data source decides
// how its characters reach the database, as it does for the statement text.
// Returns SQL_ERROR when preparing or binding did not succeed (the handle
// holds the diagnostics), otherwise the code of SQLExecute. The values need
// to live only for the call.
SQLRETURN ExecuteWithValues(const OdbcHandle& statement, const char* text,
                            std::initializer_list<std::string_view> values);
