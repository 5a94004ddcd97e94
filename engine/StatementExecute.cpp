// Carrying out one parsed statement: the engine's own statements (COMMIT WORK,
// DROP DATABASE, UPDATE_BLOB), commands, and queries whose rows go out as text.

#include <string>
#include <string_view>

#include "common/Exceptions.h"
#include "common/TextCase.h"
#include "db/ZConnection.h"
#include "db/ZQuery.h"
#include "engine/QueryConnection.h"
#include "engine/ScriptEngine.h"
#include "engine/ScriptParameters.h"
#include "engine/ScriptText.h"
#include "engine/UpdateBlob.h"

namespace {

bool startsExactly(std::string_view text, std::string_view keyword) { return text.starts_with(keyword); }

bool asciiContainsNoCase(std::string_view text, std::string_view word) {
    for (size_t at = 0; at + word.size() <= text.size(); ++at) {
        size_t i = 0;
        while (i < word.size() && (text[at + i] & ~0x20) == word[i]) ++i;
        if (i == word.size()) return true;
    }
    return false;
}

// "RETURNING" anywhere in the upper-cased text. Upper-casing a long statement
// by the locale is slow, and among non-ASCII characters only the dotless i
// (U+0131) upper-cases to a letter of the word; so the locale's mapping is
// needed only when the text holds one.
bool mentionsReturning(std::string_view sql) {
    if (asciiContainsNoCase(sql, "RETURNING")) return true;
    if (sql.find("\xC4\xB1") == std::string_view::npos) return false;
    return UpperCase(Trim(sql)).find("RETURNING") != std::string::npos;
}

// Statements that are sent as a command by their first word. Everything else
// goes the query way, where a text without result columns is still executed
// as a command.
bool isCommandText(std::string_view sql) {
    if (startsExactly(sql, "UPDATE")) return true;
    if (startsExactly(sql, "INSERT")) {
        if (!mentionsReturning(sql)) return true;
    } else if (StartsText(Trim(sql), "DELETE")) {
        return true;
    }
    for (std::string_view keyword : {"CREATE", "ALTER", "GRANT", "REVOKE", "EXECUTE", "DROP", "COMMIT"}) {
        if (startsExactly(sql, keyword)) return true;
    }
    return false;
}

// CREATE DATABASE, or its synonym CREATE SCHEMA: the server's execute answers
// it with success and creates nothing, so the script's later statements would
// land in the connected database.
bool createsDatabase(std::string_view sql) {
    return StartsWithWords(sql, {"CREATE", "DATABASE"}) || StartsWithWords(sql, {"CREATE", "SCHEMA"});
}

// DDL and EXECUTE BLOCK/PROCEDURE bodies use ":name" for their own variables,
// so those texts must reach the server without parameter recognition,
// whatever the letter case they are written in.
bool wantsParamCheck(std::string_view sql) {
    for (std::string_view word : {"CREATE", "ALTER", "RECREATE", "EXECUTE"}) {
        if (StartsWithWord(sql, word)) return false;
    }
    return true;
}

std::string rowText(TZQuery& query) {
    std::string text;
    const int count = query.FieldCount();
    for (int i = 0; i < count; ++i) {
        TField& field = query.Fields(i);
        if (!text.empty()) text += " | ";
        text += field.FieldName();
        text += '=';
        if (field.IsNull()) {
            text += "NULL";
        } else {
            text += field.AsString();
        }
    }
    return text;
}

void runQuery(TZQuery& query, TIBScriptEngine& engine) {
    query.Open();
    if (query.Eof() && engine.OnStatementResult) engine.OnStatementResult(engine, "<EOF>");
    while (!query.Eof()) {
        if (engine.OnStatementResult) engine.OnStatementResult(engine, rowText(query));
        query.Next();
    }
    query.Close();
}

}  // namespace

void TIBScriptStatement::Execute(TZQuery& query, TIBScriptEngine& engine) {
    TZConnection& connection = ConnectionOf(query);

    if (StartsText(FSQL, "COMMIT WORK")) {
        if (connection.InTransaction()) connection.Commit();
        return;
    }
    if (StartsText(FSQL, "DROP DATABASE")) {
        if (connection.InTransaction()) connection.Commit();
        connection.DropDatabase();
        return;
    }
    if (StartsText(FSQL, "UPDATE_BLOB")) {
        if (!connection.InTransaction()) connection.StartTransaction();
        query.SetParamCheck(true);
        ExecuteUpdateBlob(FSQL, query);
        return;
    }

    // isql's switch for committing each definition on its own, as its extracts
    // write it; here COMMIT WORK alone ends a transaction, whatever it says.
    if (IsSetAutoDdl(FSQL)) return;
    if (createsDatabase(FSQL))
        throw Exception("CREATE DATABASE cannot run inside a script: the database is given with -D");

    if (!connection.InTransaction()) connection.StartTransaction();
    query.SetParamCheck(wantsParamCheck(FSQL));
    query.SetSQLView(FSQL);
    RequireNoParameters(query);
    // A text the first-word tests do not know is still executed as a command
    // when the server says it yields no columns (lower-case DML, SET GENERATOR...).
    if (isCommandText(FSQL) || !query.HasResultColumns()) {
        query.ExecSQL();
        return;
    }
    runQuery(query, engine);
}
