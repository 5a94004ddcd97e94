#include "db/Transaction.h"

namespace vesk::db {

namespace {
const unsigned char kSnapshotWait[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait};
}

TransactionHandle startTransaction(Status& status, Firebird::IAttachment* attachment) {
    TransactionHandle transaction(attachment->startTransaction(&status, sizeof kSnapshotWait, kSnapshotWait));
    status.check();
    return transaction;
}

void commitTransaction(Status& status, TransactionHandle& transaction) {
    transaction->commit(&status);
    status.check();
    transaction.consumed();
}

void rollbackTransaction(Status& status, TransactionHandle& transaction) {
    transaction->rollback(&status);
    if (status.failed()) {
        // Let go of a transaction whose roll-back failed, so that nothing can
        // commit it later; the server ends it with the attachment.
        transaction.reset();
        status.check();
    }
    transaction.consumed();
}

void rollbackQuietly(Status& status, TransactionHandle& transaction) noexcept {
    if (!transaction) return;
    transaction->rollback(&status);
    if (status.failed())
        status.clear();
    else
        transaction.consumed();
    transaction.reset();
}

}  // namespace vesk::db
