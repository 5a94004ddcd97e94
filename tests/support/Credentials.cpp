/*
 * Resolves the test account once per process, from ISC_USER or the runner's settings, and can
 * export both values into the environment.
 */
#include "support/Credentials.h"

#include <cstdlib>

#include "runner/Settings.h"

const std::string& TestUser() {
    static const std::string user = [] {
        const char* value = std::getenv("ISC_USER");
        // An empty ISC_USER counts as unset, so the settings' user name is used.
        return value != nullptr && *value != '\0' ? std::string(value) : RunnerSettings().UserName;
    }();
    return user;
}

const std::string& TestPassword() {
    // ISC_PASSWORD when set, else the build's default password.
    static const std::string password = RunnerSettings::DefaultPassword();
    return password;
}

void ExportTestCredentials() {
    ::setenv("ISC_USER", TestUser().c_str(), 1);
    ::setenv("ISC_PASSWORD", TestPassword().c_str(), 1);
}
