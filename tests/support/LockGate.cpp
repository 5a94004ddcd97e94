#include "support/LockGate.h"

#include "common/Exceptions.h"
#include "db/ZConnection.h"
#include "support/TestDatabase.h"

LockGate::LockGate(const TestDatabase& db) : holder_(db.Connect()) {
    holder_->StartTransaction();
    holder_->ExecuteDirect(kWait);
}

LockGate::~LockGate() {
    try {
        Open();
    } catch (const Exception&) {
    }
}

void LockGate::Open() {
    // Rolled back, so that the waiting update meets no conflict.
    if (holder_->TransactionOpen()) holder_->Rollback();
}
