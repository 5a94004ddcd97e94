#pragma once
// One status object per attachment, and the one place where a failed client
// call becomes an EZDatabaseError with the message isql would show.

#include <firebird/Interface.h>

#include <string>

#include "db/ClientLibrary.h"

namespace vesk::db {

class Status {
public:
    explicit Status(const ClientLibrary& library);
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    // Passed to every client call.
    Firebird::CheckStatusWrapper* operator&() { return &wrapper_; }
    Firebird::CheckStatusWrapper* get() { return &wrapper_; }

    bool failed() const { return (wrapper_.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
    // Throws EZDatabaseError when the last call failed.
    void check() {
        if (failed()) raise();
    }
    [[noreturn]] void raise();
    // Forgets a failure that is deliberately ignored (quiet clean-up).
    void clear() { wrapper_.clearException(); }

private:
    const ClientLibrary& library_;
    Firebird::IStatus* status_;
    Firebird::CheckStatusWrapper wrapper_;
};

// The isql-style text of a status vector: interpreted lines, the second and
// later ones prefixed by "-", then a line with the SQLCODE and SQLSTATE.
std::string formatStatus(const ClientLibrary& library, const intptr_t* vector);

}  // namespace vesk::db
