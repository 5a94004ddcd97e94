/*
 * Holds one Firebird status object and turns a failed call's error vector into an EZDatabaseError
 * carrying the formatted message, the first error code, the SQLCODE and, when the client library
 * provides it, the SQLSTATE. raise() formats the vector, clears the wrapper and throws;
 * failedWith() searches the same vector for one code without clearing it.
 */
#include "db/Status.h"

#include <cstring>

#include "common/Exceptions.h"

namespace vesk::db {

Status::Status(const ClientLibrary& library)
    : library_(library), status_(library.Master()->getStatus()), wrapper_(status_) {}

Status::~Status() { status_->dispose(); }

namespace {

struct VectorCodes {
    intptr_t errorCode = 0;  // the first error code of the vector
    ISC_LONG sqlCode = 0;
    std::string sqlState;
};

VectorCodes codesOf(const ClientLibrary& library, const intptr_t* vector) {
    VectorCodes codes;
    // Entries take two words except isc_arg_cstring, which takes three; only the first isc_arg_gds
    // code is kept.
    for (const intptr_t* v = vector; *v != isc_arg_end; v += *v == isc_arg_cstring ? 3 : 2) {
        if (v[0] == isc_arg_gds) {
            codes.errorCode = v[1];
            break;
        }
    }
    codes.sqlCode = library.sqlCode(vector);
    // The SQLSTATE function is optional in the client library; without it sqlState stays empty.
    if (library.sqlState != nullptr) {
        char state[8] = {};
        library.sqlState(state, vector);
        codes.sqlState = state;
    }
    return codes;
}

}  // namespace

void Status::raise() {
    const intptr_t* vector = wrapper_.getErrors();
    std::string message = formatStatus(library_, vector);
    VectorCodes codes = codesOf(library_, vector);
    // Cleared before throwing, so failed() is false for the next call on this status.
    wrapper_.clearException();
    throw EZDatabaseError(std::move(message), codes.errorCode, codes.sqlCode, std::move(codes.sqlState));
}

bool Status::failedWith(intptr_t code) const {
    if (!failed()) return false;
    const intptr_t* v = wrapper_.getErrors();
    while (*v != isc_arg_end) {
        const intptr_t kind = v[0];
        if (kind == isc_arg_gds && v[1] == code) return true;
        v += kind == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

std::string formatStatus(const ClientLibrary& library, const intptr_t* vector) {
    std::string text;
    const ISC_STATUS* cursor = vector;
    char line[1024];
    // interpret advances cursor through the vector; the lines after the first are joined with
    // "\n-".
    while (library.interpret(line, sizeof line, &cursor) > 0) {
        if (!text.empty()) text += "\n-";
        text += line;
    }
    if (text.empty()) text = "Unknown database error";
    const VectorCodes codes = codesOf(library, vector);
    text += "\nSQLCODE: " + std::to_string(codes.sqlCode);
    if (!codes.sqlState.empty()) text += ", SQLSTATE: " + codes.sqlState;
    return text;
}

}  // namespace vesk::db
