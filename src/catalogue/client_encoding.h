#pragma once

#include <string>

#include "catalogue/catalogue_connection.h"

// The character set in which the data source takes and gives texts on this
// connection ("WIN1252", "UTF8", "latin1", "UTF-8", ...), as the first of the
// engines' queries that answers names it; empty when none does. It decides
// which bytes a presentation name holds in the catalogue. Refused queries
// are expected: they are the engines' way of saying "not me".
std::string ClientEncoding(const CatalogueConnection& catalogue);
