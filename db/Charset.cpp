/*
 * Looks up Firebird character sets in a fixed table by id, by name or by Windows code page, and
 * converts text between UTF-8 and one set through the pair of iconv descriptors a Converter opens.
 * Both directions go through run, which resets the descriptor, doubles the output buffer whenever
 * iconv runs out of room, and hands the offset of a bad input sequence to a callback that throws.
 * A set whose table entry has no iconv name gets no descriptors, so converts() is false and its
 * bytes pass unchanged. Error texts give either the character as U+XXXX or the byte position
 * counted from 1.
 */
#include "db/Charset.h"

#include <cerrno>
#include <cstdio>

#include "common/Exceptions.h"
#include "common/Utf8.h"

namespace vesk::db {

namespace {

// clang-format off
constexpr CharsetInfo kCharsets[] = {
    {0, "NONE", nullptr, 1},         {1, "OCTETS", nullptr, 1},      {2, "ASCII", "ASCII", 1},
    {3, "UNICODE_FSS", nullptr, 3},  {4, "UTF8", nullptr, 4},        {5, "SJIS_0208", "SHIFT_JIS", 2},
    {6, "EUCJ_0208", "EUC-JP", 2},   {9, "DOS737", "CP737", 1},      {10, "DOS437", "CP437", 1},
    {11, "DOS850", "CP850", 1},      {12, "DOS865", "CP865", 1},     {13, "DOS860", "CP860", 1},
    {14, "DOS863", "CP863", 1},      {15, "DOS775", "CP775", 1},     {16, "DOS858", "CP858", 1},
    {17, "DOS862", "CP862", 1},      {18, "DOS864", "CP864", 1},     {21, "ISO8859_1", "ISO-8859-1", 1},
    {22, "ISO8859_2", "ISO-8859-2", 1}, {23, "ISO8859_3", "ISO-8859-3", 1}, {34, "ISO8859_4", "ISO-8859-4", 1},
    {35, "ISO8859_5", "ISO-8859-5", 1}, {36, "ISO8859_6", "ISO-8859-6", 1}, {37, "ISO8859_7", "ISO-8859-7", 1},
    {38, "ISO8859_8", "ISO-8859-8", 1}, {39, "ISO8859_9", "ISO-8859-9", 1}, {40, "ISO8859_13", "ISO-8859-13", 1},
    {44, "KSC_5601", "EUC-KR", 2},   {45, "DOS852", "CP852", 1},     {46, "DOS857", "CP857", 1},
    {47, "DOS861", "CP861", 1},      {48, "DOS866", "CP866", 1},     {49, "DOS869", "CP869", 1},
    {51, "WIN1250", "CP1250", 1},    {52, "WIN1251", "CP1251", 1},   {53, "WIN1252", "CP1252", 1},
    {54, "WIN1253", "CP1253", 1},    {55, "WIN1254", "CP1254", 1},   {56, "BIG_5", "BIG5", 2},
    {57, "GB_2312", "GB2312", 2},    {58, "WIN1255", "CP1255", 1},   {59, "WIN1256", "CP1256", 1},
    {60, "WIN1257", "CP1257", 1},    {63, "KOI8R", "KOI8-R", 1},     {64, "KOI8U", "KOI8-U", 1},
    {65, "WIN1258", "CP1258", 1},    {66, "TIS620", "TIS-620", 1},   {67, "GBK", "GBK", 2},
    {68, "CP943C", "CP932", 2},      {69, "GB18030", "GB18030", 4},
};
// clang-format on

bool sameAscii(std::string_view a, std::string_view b) {
    // Only ASCII a to z are folded to upper case; every other byte must match exactly. Names of
    // different lengths are unequal without a scan.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The code point starting at `p` as "U+XXXX", for the error message.
std::string codePointAt(const unsigned char* p, size_t left) {
    unsigned cp = p[0];
    // The count of continuation bytes comes from the lead byte's high bits, tested from the
    // longest form down.
    size_t extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
    // The code point is decoded only when every continuation byte lies within `left`, which counts
    // from `p` itself. A lone or truncated lead byte is printed as it stands.
    if (extra > 0 && extra < left) {
        // The mask keeps the lead byte's payload bits. For E2 82 AC the mask 0x0F keeps 0x2, then
        // 0x82 and 0xAC add their low six bits, giving 0x20AC and "U+20AC".
        cp &= (0x3F >> extra);
        for (size_t i = 1; i <= extra; ++i) cp = (cp << 6) | (p[i] & 0x3F);
    }
    char buffer[16];
    // %04X pads to at least four digits, so 0x41 prints as "U+0041".
    std::snprintf(buffer, sizeof buffer, "U+%04X", cp);
    return buffer;
}

// Runs one iconv conversion into a buffer of `initialSize` bytes, grown when
// the result needs more; calls `onBad` with the offset of an unconvertible or
// malformed input sequence.
template <typename OnBad>
std::string run(iconv_t cd, std::string_view input, size_t initialSize, OnBad onBad) {
    // The all-null call resets the descriptor's shift state. The descriptors belong to the
    // Converter and are reused by every call, so state from an earlier text must not carry over.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(initialSize, '\0');
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1)) {
            // On E2BIG the input position is kept and the buffer is doubled. The written length is
            // saved first because resize may move the data.
            if (errno == E2BIG) {
                size_t used = static_cast<size_t>(dst - out.data());
                out.resize(out.size() * 2);
                dst = out.data() + used;
                outLeft = out.size() - used;
                continue;
            }
            // Any other failure, such as an invalid sequence or one cut off at the end of the
            // input, reports the offset of the first byte iconv could not take.
            onBad(static_cast<size_t>(in - input.data()));
        }
    }
    // Trims the unused tail of the buffer to the bytes actually written.
    out.resize(static_cast<size_t>(dst - out.data()));
    return out;
}

}  // namespace

const CharsetInfo* charsetById(unsigned id) {
    for (const auto& info : kCharsets)
        if (info.id == id) return &info;
    return nullptr;
}

const CharsetInfo* charsetByName(std::string_view name) {
    // "UTF-8", in any letter case, is taken as UTF8 before the table scan.
    if (sameAscii(name, "UTF-8")) name = "UTF8";
    for (const auto& info : kCharsets)
        if (sameAscii(info.name, name)) return &info;
    return nullptr;
}

const CharsetInfo* charsetByCodePage(int codePage) {
    if (codePage == 65001) return charsetById(4);
    if (codePage == 20127) return charsetById(2);
    // The number builds the name. 1251 gives "WIN1251", and 28595 on the next line gives
    // "ISO8859_5". A built name missing from the table yields nullptr through charsetByName.
    if (codePage >= 1250 && codePage <= 1258) return charsetByName("WIN" + std::to_string(codePage));
    if (codePage >= 28591 && codePage <= 28599) return charsetByName("ISO8859_" + std::to_string(codePage - 28590));
    if (codePage == 28603) return charsetByName("ISO8859_13");
    if (codePage == 20866) return charsetByName("KOI8R");
    if (codePage == 21866) return charsetByName("KOI8U");
    if (codePage == 932) return charsetByName("CP943C");
    if (codePage == 936) return charsetByName("GBK");
    if (codePage == 949) return charsetByName("KSC_5601");
    if (codePage == 950) return charsetByName("BIG_5");
    if (codePage == 54936) return charsetByName("GB18030");
    if (codePage == 874) return charsetByName("TIS620");
    // Every number in this range is tried as "DOS" followed by the number, so one with no such
    // table entry, such as 500, gives nullptr.
    if (codePage >= 437 && codePage <= 869) return charsetByName("DOS" + std::to_string(codePage));
    return nullptr;
}

Converter::Converter(std::string_view firebirdName) : info_(charsetByName(firebirdName)) {
    // An unknown name throws before any descriptor is opened.
    if (info_ == nullptr) throw EZDatabaseError("The character set " + std::string(firebirdName) + " is not supported");
    // Sets without an iconv name keep both descriptors at -1, which is what converts() tests.
    if (info_->iconvName == nullptr) return;
    toSet_ = iconv_open(info_->iconvName, "UTF-8");
    toUtf8_ = iconv_open("UTF-8", info_->iconvName);
    // A destructor does not run when its constructor throws, so a descriptor that did open is
    // closed here. Both are reset to -1 before the throw.
    if (toSet_ == reinterpret_cast<iconv_t>(-1) || toUtf8_ == reinterpret_cast<iconv_t>(-1)) {
        if (toSet_ != reinterpret_cast<iconv_t>(-1)) iconv_close(toSet_);
        if (toUtf8_ != reinterpret_cast<iconv_t>(-1)) iconv_close(toUtf8_);
        toSet_ = toUtf8_ = reinterpret_cast<iconv_t>(-1);
        throw EZDatabaseError("The character set " + std::string(info_->name) + " cannot be converted on this system");
    }
}

Converter::~Converter() {
    if (toSet_ != reinterpret_cast<iconv_t>(-1)) iconv_close(toSet_);
    if (toUtf8_ != reinterpret_cast<iconv_t>(-1)) iconv_close(toUtf8_);
}

std::string_view Converter::fromUtf8(std::string_view text, std::string& converted) const {
    // With no conversion the caller's text is returned as is and `converted` is left untouched.
    // Otherwise the returned view points into `converted` and is valid only while that string is
    // unchanged.
    if (!converts()) return text;
    // Mostly no longer than the UTF-8 text: sized for that, grown otherwise.
    converted = run(toSet_, text, text.size() + 16, [&](size_t at) {
        auto p = reinterpret_cast<const unsigned char*>(text.data()) + at;
        // A sequence length of 0 at the failing offset is reported as malformed input, with its
        // byte position and value. Otherwise the character is well formed but absent from the
        // target set.
        if (Utf8SequenceLength(text, at) == 0) {
            char where[32];
            std::snprintf(where, sizeof where, "byte %zu (0x%02X)", at + 1, static_cast<unsigned>(*p));
            throw EZDatabaseError("Cannot convert the text to the character set " + std::string(info_->name) + ": " +
                                  where + " is not UTF-8");
        }
        throw EZDatabaseError("Cannot convert the character " + codePointAt(p, text.size() - at) +
                              " to the character set " + info_->name);
    });
    return converted;
}

std::string Converter::toUtf8(std::string_view bytes) const {
    if (!converts()) return std::string(bytes);
    // The buffer starts at twice the input size plus 16, since a byte in the connection's set can
    // need several bytes in UTF-8. It still grows on E2BIG. A failure gives the 1-based byte
    // position in the input.
    return run(toUtf8_, bytes, bytes.size() * 2 + 16, [&](size_t at) {
        throw EZDatabaseError("Invalid text in the character set " + std::string(info_->name) + " at byte " +
                              std::to_string(at + 1));
    });
}

}  // namespace vesk::db
