#include "catalogue/client_encoding.h"

#include <cstddef>
#include <iterator>
#include <span>
#include <string_view>

#include "catalogue/catalogue_statements.h"
#include "catalogue/odbc_handle.h"
#include "text/text_case.h"

namespace {

// Longer than any character set's name.
constexpr std::size_t kNameBufferLength = 128;

// The engines' names of the sets that hold Windows-1252 or Latin-1 text,
// per query of kClientEncodingQueries. PostgreSQL's LATIN1 is ISO-8859-1,
// without the euro sign and the typographic quotes; MariaDB's latin1 is
// Windows-1252 with them.
struct SingleByteSet {
    std::string_view name;  // as the engine names it, in lower case
    const char* charset;    // as iconv names it
};
constexpr SingleByteSet kPostgresSets[] = {{"win1252", "WINDOWS-1252"}, {"latin1", "ISO-8859-1"}};
constexpr SingleByteSet kMariaDbSets[] = {{"latin1", "WINDOWS-1252"}};

// Per query of kClientEncodingQueries, in its order; SQLite stores the bytes
// it gets.
constexpr std::span<const SingleByteSet> kSingleByteSetsOfEngine[] = {
    kPostgresSets, kMariaDbSets, {}};
static_assert(std::size(kSingleByteSetsOfEngine) == std::size(kClientEncodingQueries));

const char* SingleByteCharsetOf(std::span<const SingleByteSet> sets, std::string name) {
    LowerCaseText(name);
    for (const SingleByteSet& set : sets)
        if (set.name == name) return set.charset;
    return "";
}

}  // namespace

ClientEncodingAnswer ClientEncoding(const CatalogueConnection& catalogue) {
    for (std::size_t query = 0; query < std::size(kClientEncodingQueries); ++query) {
        OdbcHandle statement;
        if (!SQL_SUCCEEDED(statement.Allocate(SQL_HANDLE_STMT, catalogue.Handle()))) return {};
        // SQLExecDirect takes the text through a non-const pointer; no driver
        // writes to it.
        auto* text = reinterpret_cast<SQLCHAR*>(const_cast<char*>(kClientEncodingQueries[query]));
        if (!SQL_SUCCEEDED(SQLExecDirect(statement.Get(), text, SQL_NTS))) continue;
        if (!SQL_SUCCEEDED(SQLFetch(statement.Get()))) continue;
        char name[kNameBufferLength] = {};
        SQLLEN length = 0;
        if (!SQL_SUCCEEDED(SQLGetData(statement.Get(), 1, SQL_C_CHAR, name,
                                      static_cast<SQLLEN>(sizeof name), &length)) ||
            length == SQL_NULL_DATA || name[0] == '\0')
            continue;
        return {name, SingleByteCharsetOf(kSingleByteSetsOfEngine[query], name)};
    }
    return {};
}
