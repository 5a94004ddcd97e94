#pragma once
// Text crosses the layer as UTF-8. A connection with another character set
// converts statement texts, parameter texts and text blobs into it and result
// texts back; a character the target set cannot hold is an error naming it.

#include <iconv.h>

#include <string>
#include <string_view>

namespace vesk::db {

// What the layer knows of a Firebird character set.
struct CharsetInfo {
    unsigned id;
    const char* name;       // Firebird's name
    const char* iconvName;  // nullptr: no conversion (UTF-8 already, or raw bytes)
    unsigned maxBytes;      // bytes per character at most
};

// By Firebird id (the low byte of a column's character set); nullptr when unknown.
const CharsetInfo* charsetById(unsigned id);
// By Firebird name, without regard to letter case; nullptr when unknown.
const CharsetInfo* charsetByName(std::string_view name);

// The Firebird character set for a Windows code page number (65001: UTF8);
// nullptr when there is none.
const CharsetInfo* charsetByCodePage(int codePage);

// A pair of conversions between UTF-8 and one character set.
class Converter {
public:
    // Raises EZDatabaseError when the set is unknown to the layer.
    explicit Converter(std::string_view firebirdName);
    ~Converter();
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    const CharsetInfo& info() const { return *info_; }
    // False for UTF8, UNICODE_FSS, NONE and OCTETS: bytes pass unchanged.
    bool converts() const { return toSet_ != reinterpret_cast<iconv_t>(-1); }
    // The text in the connection's set: the text itself when nothing is
    // converted, else `converted`, filled.
    std::string_view fromUtf8(std::string_view text, std::string& converted) const;
    std::string toUtf8(std::string_view bytes) const;

private:
    const CharsetInfo* info_;
    iconv_t toSet_ = reinterpret_cast<iconv_t>(-1);
    iconv_t toUtf8_ = reinterpret_cast<iconv_t>(-1);
};

}  // namespace vesk::db
