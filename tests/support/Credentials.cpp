#include "support/Credentials.h"

#include <cstdlib>

namespace {

std::string fromEnvironment(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace

const std::string& TestUser() {
    static const std::string user = fromEnvironment("ISC_USER", "SYSDBA");
    return user;
}

const std::string& TestPassword() {
    static const std::string password = fromEnvironment("ISC_PASSWORD", "masterkey");
    return password;
}

void ExportTestCredentials() {
    ::setenv("ISC_USER", TestUser().c_str(), 1);
    ::setenv("ISC_PASSWORD", TestPassword().c_str(), 1);
}
