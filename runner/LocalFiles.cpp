#include "runner/LocalFiles.h"

#include <sys/stat.h>

namespace {

bool isLocalHost(std::string_view host) {
    if (host == "127.0.0.1" || host == "[::1]") return true;
    constexpr std::string_view kLocalHost = "localhost";
    if (host.size() != kLocalHost.size()) return false;
    for (std::size_t i = 0; i < host.size(); ++i) {
        if ((host[i] | 0x20) != kLocalHost[i]) return false;
    }
    return true;
}

// The host without its port: "[::1]:3050" and "localhost/3050" give the host alone.
std::string_view hostOf(std::string_view hostAndPort, char portMark) {
    if (hostAndPort.starts_with('[')) return hostAndPort.substr(0, hostAndPort.find(']') + 1);
    return hostAndPort.substr(0, hostAndPort.find(portMark));
}

// The file a connect string opens on the local server, or empty: only an
// absolute path is the file itself, anything else the server resolves.
std::string localServerFile(std::string_view host, std::string_view path) {
    if (isLocalHost(host) && path.starts_with('/')) return std::string(path);
    return {};
}

}  // namespace

bool IsSameExistingFile(const std::string& first, const std::string& second) {
    struct stat a {};
    struct stat b {};
    if (::stat(first.c_str(), &a) != 0 || ::stat(second.c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string LocalDatabaseFile(std::string_view connectString) {
    // The client library's URL forms, "inet://host[:port]/path", in lower case only.
    for (std::string_view protocol : {"inet://", "inet4://", "inet6://"}) {
        if (!connectString.starts_with(protocol)) continue;
        const std::string_view rest = connectString.substr(protocol.size());
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return {};
        return localServerFile(hostOf(rest.substr(0, slash), ':'), rest.substr(slash + 1));
    }
    // As the client library reads it: a host part needs a ':' that is neither
    // the first nor the last byte (an IPv6 address's own colons are in brackets).
    const std::size_t bracket = connectString.starts_with('[') ? connectString.find(']') : 0;
    const std::size_t colon = bracket == std::string_view::npos ? bracket : connectString.find(':', bracket);
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == connectString.size())
        return std::string(connectString);
    return localServerFile(hostOf(connectString.substr(0, colon), '/'), connectString.substr(colon + 1));
}
