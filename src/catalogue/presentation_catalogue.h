#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_connection.h"

// The product's catalogue of installed presentations, reached over an open
// connection. An entry of this system is identified by name, type 4, licence
// and client number. Every call returns its outcome with the diagnostics of
// its own refusal, if any.

// Whether the catalogue holds an entry.
enum class Presence {
    Found,
    Absent,
    Failed,  // the query could not be made, or did not run, or its row could not be fetched
};
struct PresenceAnswer {
    Presence Answer = Presence::Failed;
    DiagRecord Refusal;  // why it failed; empty otherwise, and where the driver left no record
};
PresenceAnswer PresentationExists(CatalogueConnection& catalogue, std::string_view name,
                                  std::string_view lizenz, std::string_view mandant);

// Replaces the entry with one for the archive and its fingerprint. Delete and
// insert form one transaction, so a refused insert keeps the older entry.
// Refused when the insert or the commit was; the delete's refusal does not
// count. Not made when no statement handle could be had.
CatalogueOutcome RegisterPresentation(CatalogueConnection& catalogue, std::string_view name,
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
// switched off. The refusal's record beside it is the insert's when that was
// refused, otherwise the delete's or the rollback's.
struct ProbeOutcome {
    RegistrationProbe Probe = RegistrationProbe::Allowed;
    DiagRecord Refusal;
};
ProbeOutcome ProbeRegistration(CatalogueConnection& catalogue, std::string_view name,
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
// them; no entries, and the refusal, when the query could not run or a row
// could not be read.
struct CatalogueListing {
    std::optional<std::vector<CatalogueEntry>> Entries;
    DiagRecord Refusal;
};
CatalogueListing ListPresentations(CatalogueConnection& catalogue);
