#pragma once

#include <string_view>

// What a presentation name that the installer accepts may still meet on its
// way: a URL written by hand, and a catalogue data source whose character
// set cannot hold it. Told in advance by slidepub-export and slidepub-check.
struct NameRisks {
    // "#" or "%", which a URL must write as "%23" and "%25": start.html does,
    // a kiosk's URL written as the name stands opens nothing.
    bool UrlSpecials = false;
    // Bytes beyond ASCII that are not UTF-8 (a Windows-1252 caller's): a data
    // source with a UTF-8 client encoding refuses them at the registration.
    bool NotUtf8 = false;
    // UTF-8 with a letter that Windows-1252 has not: a Windows-1252 or
    // Latin-1 data source cannot hold it, and the installer refuses it.
    bool BeyondWindows1252 = false;
    // UTF-8 with a letter that Latin-1 has not, though Windows-1252 has it
    // (the euro sign, typographic quotes and dashes).
    bool BeyondLatin1 = false;

    bool Any() const { return UrlSpecials || NotUtf8 || BeyondWindows1252 || BeyondLatin1; }
};

NameRisks RisksOfName(std::string_view name);
