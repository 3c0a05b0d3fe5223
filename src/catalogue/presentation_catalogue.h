#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_connection.h"

// The product's catalogue of installed presentations, reached over an open
// connection. An entry of this system is identified by name, type 4, licence
// and client number. A refused statement leaves its diagnostics in the
// connection's LastFailure(); a call that succeeds leaves it empty.

// 0 when the catalogue holds the entry, 100 (SQL_NO_DATA) when it does not,
// -1 when the query could not run; any other code of SQLFetch unchanged.
std::int32_t PresentationExists(CatalogueConnection& catalogue, std::string_view name,
                                std::string_view lizenz, std::string_view mandant);

// Replaces the entry with one for the archive and its fingerprint. Delete and
// insert form one transaction, so a refused insert keeps the older entry.
// 0 on success; for a refused insert (or commit) the driver's native error
// number, -1 when that is 0 or missing; -1 when no statement handle could be
// allocated; any other return code of the insert unchanged.
std::int32_t RegisterPresentation(CatalogueConnection& catalogue, std::string_view name,
                                  std::string_view fingerprint, std::string_view lizenz,
                                  std::string_view mandant);

// What a probe of the registration found.
enum class RegistrationProbe {
    Allowed,          // the delete and the insert ran, and were rolled back
    NoTransaction,    // auto-commit cannot be switched off: nothing was run
    DeleteRefused,    // the delete was refused, the insert after it ran (as the installer's does)
    InsertRefused,    // the insert was refused, whatever the delete did
    RollbackRefused,  // the insert ran; the rollback was refused (the connection's end undoes it)
};

// Runs the registration's delete and insert for the entry, the way
// RegisterPresentation does, inside a transaction that is rolled back
// whatever happens: tells whether the login may register presentations and
// leaves the catalogue as it was. Runs nothing where auto-commit cannot be
// switched off. A refusal leaves its diagnostics in LastFailure(): the
// insert's when it was refused, otherwise the delete's or the rollback's.
RegistrationProbe ProbeRegistration(CatalogueConnection& catalogue, std::string_view name,
                                    std::string_view fingerprint, std::string_view lizenz,
                                    std::string_view mandant);

// An entry of this system as the catalogue holds it.
struct CatalogueEntry {
    std::string Name;
    std::string Lizenz;
    std::string Mandant;
    std::string Fingerprint;  // as stored; empty when NULL
};

// Every entry of this system (type 4), in the order the database gives
// them; nothing when the query could not run or a row could not be read.
std::optional<std::vector<CatalogueEntry>> ListPresentations(CatalogueConnection& catalogue);
