/*
 * Gives the directory to user firebird with chown when the test runs as root and that user exists;
 * otherwise opens its permissions to everyone.
 */
#include "support/ServerAccess.h"

#include <pwd.h>
#include <unistd.h>

#include <stdexcept>

void HandToServer(const std::filesystem::path& directory) {
    const passwd* user = ::getpwnam("firebird");
    if (::geteuid() == 0 && user != nullptr) {
        if (::chown(directory.c_str(), user->pw_uid, user->pw_gid) != 0)
            throw std::runtime_error("cannot hand " + directory.string() + " to user firebird");
        return;
    }
    std::filesystem::permissions(directory, std::filesystem::perms::all);
}
