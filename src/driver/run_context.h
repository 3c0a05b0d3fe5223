#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "export/export_detection.h"
#include "export/presentation_name.h"

// The one record of a run: what the command line gave, what detection found
// and what each stage returned. The run frame owns it and hands the stages
// what they need of it.
struct RunContext {
    std::string User;
    std::string PresName;
    std::string Lizenz;   // licence number, a key of the catalogue row
    std::string Mandant;  // client number, a key of the catalogue row
    bool Verbose = false;
    // 2000 or 2003 once detection succeeded. Qualified: the member has the
    // type's name.
    ::ExportVersion ExportVersion = ::ExportVersion::None;
    std::string ArchiveCommand;  // the archiver's complete command line
    // Result of the last stage that gives one (connect, existence check,
    // preparation, archiver, registration). After the last stage it is the
    // exit code; a run that ends earlier with a code of the driver's own
    // (95, 91, 92, 128 + n) returns that code and leaves this as it was.
    std::int32_t LastResult = 0;
};

// Longest accepted arguments, in bytes (the name's is kPresNameMaxLength).
// Longer ones are refused, never cut: the catalogue's columns and the
// product's other tools expect these sizes.
inline constexpr std::size_t kUserMaxLength = 50;
inline constexpr std::size_t kLizenzMaxLength = 5;
inline constexpr std::size_t kMandantMaxLength = 5;
