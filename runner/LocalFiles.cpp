#include "runner/LocalFiles.h"

#include <cstdint>

namespace {

// The client library's URL forms, "inet://host[:port]/path", in lower case only.
constexpr std::string_view kProtocols[] = {"inet://", "inet4://", "inet6://"};

std::uint16_t littleEndian16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1])
                                                                                  << 8);
}

}  // namespace

std::string DatabasePath(std::string_view connectString) {
    for (std::string_view protocol : kProtocols) {
        if (!connectString.starts_with(protocol)) continue;
        const std::string_view rest = connectString.substr(protocol.size());
        const std::size_t slash = rest.find('/');
        return slash == std::string_view::npos ? std::string() : std::string(rest.substr(slash + 1));
    }
    // As the client library reads it: a host part needs a ':' that is neither
    // the first nor the last byte (an IPv6 address's own colons are in brackets).
    const std::size_t bracket = connectString.starts_with('[') ? connectString.find(']') : 0;
    const std::size_t colon = bracket == std::string_view::npos ? bracket : connectString.find(':', bracket);
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == connectString.size())
        return std::string(connectString);
    return std::string(connectString.substr(colon + 1));
}

bool IsDatabaseHead(std::string_view head) {
    constexpr char kHeaderPageType = 1;
    constexpr std::uint16_t kFirebirdOdsFlag = 0x8000;
    if (head.size() < kDatabaseHeadSize || head[0] != kHeaderPageType) return false;
    const std::uint16_t pageSize = littleEndian16(head, 16);
    const bool knownPageSize = pageSize >= 1024 && pageSize <= 32768 && (pageSize & (pageSize - 1)) == 0;
    return knownPageSize && (littleEndian16(head, 18) & kFirebirdOdsFlag) != 0;
}
