#include "engine/UpdateBlobSyntax.h"

#include <algorithm>
#include <optional>

#include "common/Exceptions.h"
#include "common/TextCase.h"

namespace {

constexpr std::string_view kKeyword = "UPDATE_BLOB";
constexpr std::string_view kMatching = "MATCHING";

bool isBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Position of the first "," in rest, or of the first ")" when rest holds no
// comma at all; npos when neither is there.
size_t findValueDelimiter(std::string_view rest) {
    size_t pos = rest.find(',');
    return pos != std::string_view::npos ? pos : rest.find(')');
}

// Reads the values block up to and including its closing ")". rest starts
// behind the block's "(" and is left behind whatever was read.
void readValues(std::string_view& rest, std::vector<std::string>& values) {
    while (!rest.empty()) {
        if (rest.front() == ')') {
            rest = Trim(rest.substr(1));
            return;
        }
        bool quoted = rest.front() == '\'';
        if (quoted) {
            rest.remove_prefix(1);
            std::string value;
            for (;;) {
                size_t quote = rest.find('\'');
                if (quote == std::string_view::npos) throw Exception("Cannot find end of string in values block");
                value.append(rest.substr(0, quote));
                rest.remove_prefix(quote + 1);
                if (rest.empty() || rest.front() != '\'') break;
                value.push_back('\'');
                rest.remove_prefix(1);
            }
            values.push_back(std::move(value));
        }
        size_t delimiter = findValueDelimiter(rest);
        if (delimiter == std::string_view::npos) throw Exception("Cannot find end of values block");
        // Text between a closing quote and the delimiter is dropped.
        if (!quoted) values.emplace_back(Trim(rest.substr(0, delimiter)));
        bool closesBlock = rest[delimiter] == ')';
        rest = Trim(rest.substr(delimiter + 1));
        if (closesBlock) return;
    }
}

// One item of a field list, and whether it was written in double quotes.
struct FieldItem {
    std::string text;  // quotes removed, a doubled quote made one
    bool quoted = false;
    bool closed = true;  // false for a quoted item that runs to the end of the list
};

std::vector<FieldItem> splitFieldItems(std::string_view text) {
    std::vector<FieldItem> items;
    size_t i = 0;
    const size_t n = text.size();
    auto skipBlanks = [&] {
        while (i < n && isBlank(text[i])) ++i;
    };
    bool firstPass = true;
    while (i < n) {
        if (!firstPass && text[i] == ',') ++i;
        skipBlanks();
        if (i >= n) {
            if (!firstPass) items.emplace_back();
        } else if (text[i] == '"') {
            FieldItem item{std::string(), true, false};
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        item.text.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    item.closed = true;
                    break;
                }
                item.text.push_back(text[i++]);
            }
            items.push_back(std::move(item));
        } else {
            size_t start = i;
            while (i < n && !isBlank(text[i]) && text[i] != ',') ++i;
            items.push_back(FieldItem{std::string(text.substr(start, i - start))});
        }
        skipBlanks();
        firstPass = false;
    }
    return items;
}

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isPlainName(std::string_view name) {
    if (name.empty() || !isAsciiLetter(name.front())) return false;
    for (char c : name)
        if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '$') return false;
    return true;
}

std::string quoted(std::string_view name) {
    std::string text = "\"";
    for (char c : name) {
        text.push_back(c);
        if (c == '"') text.push_back('"');
    }
    return text + "\"";
}

// The name inside a well-formed double-quoted name; nullopt for any other text.
std::optional<std::string> unquoted(std::string_view written) {
    if (written.size() < 3 || written.front() != '"' || written.back() != '"') return std::nullopt;
    std::string name;
    for (size_t i = 1; i + 1 < written.size(); ++i) {
        if (written[i] == '"') {
            if (written[i + 1] != '"' || i + 2 == written.size()) return std::nullopt;
            ++i;
        }
        name.push_back(written[i]);
    }
    return name;
}

[[noreturn]] void invalidName(std::string_view written) {
    throw Exception("Invalid name in UPDATE_BLOB: " + std::string(written));
}

// A name as written in the statement, plain or double-quoted; nullopt for any other text.
std::optional<SqlName> asName(std::string_view written) {
    if (isPlainName(written)) return SqlName{std::string(written), std::string(written), false};
    std::optional<std::string> name = unquoted(written);
    if (!name) return std::nullopt;
    return SqlName{std::string(written), std::move(*name), true};
}

SqlName checkedName(std::string_view written) {
    std::optional<SqlName> name = asName(written);
    if (!name) invalidName(written);
    return std::move(*name);
}

// A field as the list gives it: its marker removed, what remains must be a name.
SqlName checkedField(const FieldItem& item) {
    std::string bare = BareFieldName(item.text);
    if (!item.quoted) {
        std::optional<SqlName> name = asName(bare);
        if (!name) invalidName(item.text);
        return std::move(*name);
    }
    std::string written = quoted(item.text);
    if (!item.closed) written.pop_back();
    if (!item.closed || bare.empty()) invalidName(written);
    return SqlName{quoted(bare), bare, true};
}

// The key as written after MATCHING is looked up by the name it stands for.
std::string keyLookupName(const std::string& idField) {
    std::optional<std::string> name = unquoted(idField);
    return name ? *name : idField;
}

}  // namespace

std::vector<std::string> SplitFieldList(std::string_view text) {
    std::vector<std::string> names;
    for (FieldItem& item : splitFieldItems(text)) names.push_back(std::move(item.text));
    return names;
}

std::string BareFieldName(std::string_view name) {
    if (!name.empty() && name.front() == '@') name.remove_prefix(1);
    if (!name.empty() && name.front() == '?') name.remove_prefix(1);
    return std::string(name);
}

UpdateBlobParts ReadUpdateBlob(std::string_view sql) {
    UpdateBlobParts parts;
    std::string_view rest = Trim(sql.substr(std::min(sql.size(), kKeyword.size())));

    size_t open = rest.find('(');
    if (open == std::string_view::npos) throw Exception("Invalid \"(\" position in UPDATE_BLOB");
    parts.TableName = Trim(rest.substr(0, open));
    rest = Trim(rest.substr(open + 1));

    size_t close = rest.find(')');
    if (close == std::string_view::npos) throw Exception("Invalid \")\" position in UPDATE_BLOB");
    std::vector<FieldItem> items = splitFieldItems(rest.substr(0, close));
    for (const FieldItem& item : items) parts.FieldNames.push_back(item.text);
    rest = Trim(rest.substr(close + 1));

    // What stands before the values block's "(" (conventionally VALUES) is not read.
    open = rest.find('(');
    if (open == std::string_view::npos) throw Exception("Invalid \"(\" position in UPDATE_BLOB");
    rest = Trim(rest.substr(open + 1));

    readValues(rest, parts.FieldValues);

    if (parts.FieldNames.size() != parts.FieldValues.size())
        throw Exception("Number of fields does not match number of values");

    size_t keyOpen = std::string_view::npos;
    if (rest.size() >= kMatching.size() && StartsText(rest, kMatching)) keyOpen = rest.find('(', kMatching.size());
    if (keyOpen == std::string_view::npos) throw Exception("ID field not specified for blob update");
    rest = rest.substr(keyOpen + 1);
    size_t keyClose = rest.find(')');
    if (keyClose == std::string_view::npos) throw Exception("End of ID field not found");
    parts.IdField = rest.substr(0, keyClose);

    const std::string keyName = keyLookupName(parts.IdField);
    size_t keyIndex = 0;
    while (keyIndex < parts.FieldNames.size() && !SameText(parts.FieldNames[keyIndex], keyName)) ++keyIndex;
    if (keyIndex == parts.FieldNames.size()) throw Exception("ID field not found in fields list");
    if (keyIndex != 0) throw Exception("ID field must be first in list");

    // A repeated field would make one parameter serve two values.
    for (size_t i = 1; i < parts.FieldNames.size(); ++i) {
        std::string bare = BareFieldName(parts.FieldNames[i]);
        for (size_t j = 0; j < i; ++j) {
            if (SameText(BareFieldName(parts.FieldNames[j]), bare))
                throw Exception("Duplicate field in UPDATE_BLOB: " + bare);
        }
    }

    // The names go into SQL text: nothing but identifiers may get there.
    parts.Table = checkedName(parts.TableName);
    for (const FieldItem& item : items) parts.Fields.push_back(checkedField(item));
    parts.Key = checkedName(parts.IdField);
    return parts;
}
