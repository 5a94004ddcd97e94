#include "db/Status.h"

#include <cstring>

#include "common/Exceptions.h"

namespace vesk::db {

Status::Status(const ClientLibrary& library)
    : library_(library), status_(library.Master()->getStatus()), wrapper_(status_) {}

Status::~Status() { status_->dispose(); }

void Status::raise() {
    std::string message = formatStatus(library_, wrapper_.getErrors());
    wrapper_.clearException();
    throw EZDatabaseError(message);
}

std::string formatStatus(const ClientLibrary& library, const intptr_t* vector) {
    std::string text;
    const ISC_STATUS* cursor = vector;
    char line[1024];
    while (library.interpret(line, sizeof line, &cursor) > 0) {
        if (!text.empty()) text += "\n-";
        text += line;
    }
    if (text.empty()) text = "Unknown database error";
    const ISC_LONG sqlCode = library.sqlCode(vector);
    text += "\nSQLCODE: " + std::to_string(sqlCode);
    if (library.sqlState != nullptr) {
        char state[8] = {};
        library.sqlState(state, vector);
        if (state[0] != '\0') text += ", SQLSTATE: " + std::string(state);
    }
    return text;
}

}  // namespace vesk::db
