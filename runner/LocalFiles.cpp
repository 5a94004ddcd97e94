#include "runner/LocalFiles.h"

#include <sys/stat.h>

namespace {

bool isLocalHost(std::string_view host) {
    if (host == "127.0.0.1") return true;
    constexpr std::string_view kLocalHost = "localhost";
    if (host.size() != kLocalHost.size()) return false;
    for (std::size_t i = 0; i < host.size(); ++i) {
        if ((host[i] | 0x20) != kLocalHost[i]) return false;
    }
    return true;
}

}  // namespace

bool IsSameExistingFile(const std::string& first, const std::string& second) {
    struct stat a {}, b {};
    if (::stat(first.c_str(), &a) != 0 || ::stat(second.c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string LocalDatabaseFile(std::string_view connectString) {
    // As the client library reads it: a host part needs a ':' that is neither
    // the first nor the last byte.
    const std::size_t colon = connectString.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == connectString.size())
        return std::string(connectString);
    std::string_view host = connectString.substr(0, colon);
    host = host.substr(0, host.find('/'));
    const std::string_view path = connectString.substr(colon + 1);
    if (isLocalHost(host) && path.starts_with('/')) return std::string(path);
    return {};
}
