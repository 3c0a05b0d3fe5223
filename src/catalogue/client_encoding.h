#pragma once

#include <string>

#include "catalogue/catalogue_connection.h"

// The character set in which the data source takes and gives texts on this
// connection. It decides which bytes a presentation name holds in the
// catalogue.
struct ClientEncodingAnswer {
    // As the first of the engines' queries that answers names it
    // ("WIN1252", "UTF8", "latin1", "UTF-8", ...); empty when none does.
    std::string Name;
    // Where that is Windows-1252 or Latin-1, a single-byte set into which a
    // UTF-8 name has to be converted: its name as iconv knows it
    // ("WINDOWS-1252", "ISO-8859-1"). Empty for any other set.
    std::string SingleByteCharset;
};

// Asks the data source. Refused queries are expected: they are the
// engines' way of saying "not me".
ClientEncodingAnswer ClientEncoding(const CatalogueConnection& catalogue);
