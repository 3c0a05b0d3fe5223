/*
 * Answers the owner questions from the effective user id and from stat(), which follows links, and
 * names users through the password database.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_owner.h"
#include "platform/paths.h"

bool RunsAsRoot() {
    return geteuid() == 0;
}

namespace {

std::string UserName(uid_t uid) {
    if (const passwd* entry = getpwuid(uid); entry != nullptr) return entry->pw_name;
    // A uid with no password entry, such as 1234, becomes "uid 1234".
    return "uid " + std::to_string(uid);
}

}  // namespace

std::string OwnerOtherThanRoot(std::string_view windowsPath) {
    struct stat info;
    if (stat(NativePath(windowsPath).c_str(), &info) != 0 || info.st_uid == 0) return {};
    return UserName(info.st_uid);
}

std::string CurrentUserName() {
    return UserName(geteuid());
}
