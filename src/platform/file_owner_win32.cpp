#include "platform/file_owner.h"

// A Windows file that an administrator wrote stays replaceable by the
// product's users as its folder's rights say: there is nothing to warn of.
bool RunsAsRoot() {
    return false;
}

std::string OwnerOtherThanRoot(std::string_view) {
    return {};
}

std::string CurrentUserName() {
    return {};
}
