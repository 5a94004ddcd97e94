#pragma once
// Cuts short, from another thread, the call that an attachment's own thread
// is waiting in. It holds its own reference to the attachment and its own
// status, so it stays safe to use after the connection detached or dropped
// the database (the client library then answers with an error, ignored here).

#include <firebird/Interface.h>

#include "db/Handle.h"
#include "db/ZConnection.h"

namespace vesk::db {

class Canceller : public TZCancelHandle {
public:
    Canceller(Firebird::IMaster* master, Firebird::IAttachment* attachment);
    ~Canceller() override;
    Canceller(const Canceller&) = delete;
    Canceller& operator=(const Canceller&) = delete;

    void Cancel() noexcept override;

private:
    Firebird::IStatus* status_;
    Firebird::CheckStatusWrapper wrapper_;
    Handle<Firebird::IAttachment> attachment_;
};

}  // namespace vesk::db
