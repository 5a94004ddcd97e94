/*
 * Reads one column's value out of the owning Statement's current row buffer at the offsets in its
 * ColumnLayout and renders it as text. Null comes from a 16-bit indicator. Text is converted to
 * UTF-8 through the attachment's Converter unless the column's set is 0 or 1, and OCTETS text and
 * binary blobs come out as hex. Blobs are read by the id stored in the row, within the transaction
 * of that row.
 */
#include "db/Field.h"

#include <cstring>

#include "common/Exceptions.h"
#include "db/Attachment.h"
#include "db/Charset.h"
#include "db/Statement.h"
#include "db/ValueFormat.h"

namespace vesk::db {

namespace {

template <typename T>
T load(const unsigned char* p) {
    T value;
    // memcpy reads the value regardless of its alignment in the row buffer.
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Sets 0 and 1 are NONE and OCTETS in the charset table, and their bytes bypass the Converter.
bool isRawCharset(unsigned charset) { return charset == 0 || charset == 1; }

// Text in OCTETS is bytes, shown in hexadecimal as isql does: raw, a NUL or a
// line break would land inside a log line.
bool isOctets(unsigned charset) { return (charset & 0xFF) == 1; }

}  // namespace

TFieldType fieldTypeOf(const ColumnLayout& column) {
    switch (column.sqlType) {
        // An integer type with a nonzero scale is fixed-point, so a SQL_LONG with scale -2 becomes
        // ftBCD.
        case SQL_SHORT: return column.scale == 0 ? ftSmallint : ftBCD;
        case SQL_LONG: return column.scale == 0 ? ftInteger : ftBCD;
        case SQL_INT64: return column.scale == 0 ? ftLargeint : ftBCD;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: return ftFloat;
        case SQL_TYPE_DATE: return ftDate;
        case SQL_TYPE_TIME: return ftTime;
        case SQL_TIMESTAMP: return ftDateTime;
        case SQL_TEXT:
        case SQL_VARYING: return ftString;
        case SQL_BOOLEAN: return ftBoolean;
        // Subtype 1 is the text blob, which AsString also converts as text.
        case SQL_BLOB: return column.subType == 1 ? ftMemo : ftBlob;
        default: return ftUnknown;
    }
}

Field::Field(const Statement& statement, std::string name, const ColumnLayout& layout)
    : statement_(statement), name_(std::move(name)), column_(layout), type_(fieldTypeOf(layout)) {}

bool Field::IsNull() const {
    // No active statement, or a position past the last row, reads as null, so AsString then gives
    // an empty string.
    if (!statement_.active() || statement_.eof()) return true;
    return load<int16_t>(statement_.row() + column_.nullOffset) != 0;
}

std::string Field::text(std::string_view bytes) const {
    if (isRawCharset(column_.charset)) return std::string(bytes);
    return statement_.attachment().converter().toUtf8(bytes);
}

std::string Field::AsString() const {
    if (IsNull()) return std::string();
    const unsigned char* p = statement_.row() + column_.offset;
    switch (column_.sqlType) {
        case SQL_TEXT: {
            const std::string_view bytes(reinterpret_cast<const char*>(p), column_.length);
            if (isOctets(column_.charset)) return formatHex(bytes);
            std::string value = text(bytes);
            if (isRawCharset(column_.charset)) return value;
            const CharsetInfo* info = charsetById(column_.charset);
            // The byte length divided by the set's maximum bytes per character gives the declared
            // character count. A UTF8 CHAR with 40 bytes and 4 bytes per character gives 10. An
            // unknown set divides by 1.
            return padToChars(std::move(value), column_.length / (info != nullptr ? info->maxBytes : 1));
        }
        case SQL_VARYING: {
            // A varying value starts with a 2-byte length, followed by that many bytes.
            const auto length = load<uint16_t>(p);
            const std::string_view bytes(reinterpret_cast<const char*>(p) + 2, length);
            return isOctets(column_.charset) ? formatHex(bytes) : text(bytes);
        }
        case SQL_SHORT: return formatScaled(load<int16_t>(p), column_.scale);
        case SQL_LONG: return formatScaled(load<int32_t>(p), column_.scale);
        case SQL_INT64: return formatScaled(load<int64_t>(p), column_.scale);
        case SQL_FLOAT: return formatFloat(load<float>(p));
        case SQL_DOUBLE:
        case SQL_D_FLOAT: return formatDouble(load<double>(p));
        case SQL_TYPE_DATE: return formatDate(load<int32_t>(p));
        case SQL_TYPE_TIME: return formatTime(load<uint32_t>(p));
        // A timestamp holds the date in its first 4 bytes and the time in the next 4.
        case SQL_TIMESTAMP: return formatDate(load<int32_t>(p)) + " " + formatTime(load<uint32_t>(p + 4));
        case SQL_BOOLEAN: return *p != 0 ? "TRUE" : "FALSE";
        case SQL_BLOB: {
            std::string bytes = readBlob();
            return column_.subType == 1 ? text(bytes) : formatHex(bytes);
        }
        // Types not handled above come out as hex of their `length` bytes.
        default: return formatHex(std::string_view(reinterpret_cast<const char*>(p), column_.length));
    }
}

std::string Field::readBlob() const {
    Attachment& attachment = statement_.attachment();
    Status& status = attachment.status();
    // The row holds only the blob id, which openBlob turns into a readable blob.
    ISC_QUAD id = load<ISC_QUAD>(statement_.row() + column_.offset);
    Handle<Firebird::IBlob> blob(attachment.get()->openBlob(&status, statement_.rowTransaction(), &id, 0, nullptr));
    status.check();
    std::string bytes;
    char buffer[65535];
    for (;;) {
        unsigned got = 0;
        // The loop appends whatever each call returns until RESULT_NO_DATA, so a segment longer
        // than the buffer arrives in pieces and is still joined.
        const int result = blob->getSegment(&status, sizeof buffer, buffer, &got);
        status.check();
        if (result == Firebird::IStatus::RESULT_NO_DATA) break;
        bytes.append(buffer, got);
    }
    blob->close(&status);
    status.check();
    // A successful close uses up the reference, so the handle must not release it again. When
    // close fails, check throws first and the handle releases it.
    blob.consumed();
    return bytes;
}

}  // namespace vesk::db
