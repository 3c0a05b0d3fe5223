#pragma once

#include <optional>
#include <string>
#include <string_view>

// A run by root in a product tree that belongs to another user: what it
// writes (archives, preview pictures, the run log, a kept original) would
// be root's, and the user that the product runs the installer as could
// not replace it later; root may also see other data sources than that
// user. The installer warns of it and slidepub-check names it.

struct ForeignTreeOwner {
    // The place of the tree, a Windows path relative to the working
    // directory ("." for the working directory itself).
    std::string_view Place;
    std::string Owner;  // the user's name, or "uid N"
};

// The first place of the tree, from the working directory outwards (the
// working directory, the transfer, presentations and log folders, the
// settings file, the base folder), that belongs to a user other than root,
// when the process runs as root; nothing otherwise, and always on Windows.
std::optional<ForeignTreeOwner> FindForeignTreeOwner();
