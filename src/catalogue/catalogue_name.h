#pragma once

#include <string>
#include <string_view>

#include "catalogue/catalogue_connection.h"
#include "catalogue/client_encoding.h"

// A presentation name as the catalogue's statements get it. The name is
// also the export's file names, so it arrives in their form: on Linux the
// bytes that a shell or slidepub-export passes, UTF-8 as a rule; from the
// product's own parts Windows-1252. A data source that reads Windows-1252 or
// Latin-1 would take a UTF-8 name's bytes for other letters (a u-umlaut
// for two), so such a name is converted into its set.

enum class NameForm {
    // The bytes as given, as always: an ASCII name, one that is not UTF-8
    // (Windows-1252 bytes), a data source that takes UTF-8 or names no
    // single-byte set, and on Windows every name (its names are letters of
    // the ANSI code page already).
    AsGiven,
    // A UTF-8 name beyond ASCII in the data source's single-byte set.
    Converted,
    // A UTF-8 name with a letter that the data source's set has not.
    NotHeld,
};

struct CatalogueName {
    NameForm Form = NameForm::AsGiven;
    // What the statements get: the name as given unless Converted; empty
    // when NotHeld.
    std::string Bytes;
    // The data source's set as it names it; empty when it was not asked.
    std::string ClientEncoding;
};

// The name for a data source whose character set is known.
CatalogueName CatalogueNameIn(const ClientEncodingAnswer& encoding, std::string_view name);

// The name for the connection's data source. Asks for its character set
// only for a UTF-8 name beyond ASCII: any other name costs no query.
CatalogueName CatalogueNameOf(const CatalogueConnection& catalogue, std::string_view name);

// A name as the catalogue gives it back, in the form of the export's file
// names: a name that the data source's single-byte set holds beyond ASCII
// as UTF-8 on Linux, any other as it stands. A row written from a
// Windows-1252 caller matches its files as it stands, so a caller that
// looks for a name's archive tries both.
std::string NameAsFileName(const ClientEncodingAnswer& encoding, std::string_view stored);
