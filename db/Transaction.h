#pragma once
// Starting and ending transactions. One kind only: a snapshot that waits on
// locks (read-write, concurrency, wait), as Firebird's isql uses.

#include <firebird/Interface.h>

#include "db/Handle.h"
#include "db/Status.h"

namespace vesk::db {

using TransactionHandle = Handle<Firebird::ITransaction>;

TransactionHandle startTransaction(Status& status, Firebird::IAttachment* attachment);
// Both consume the handle on success and leave it owned on failure.
void commitTransaction(Status& status, TransactionHandle& transaction);
void rollbackTransaction(Status& status, TransactionHandle& transaction);
// For clean-up paths: rolls back, ignores a failure, releases either way.
void rollbackQuietly(Status& status, TransactionHandle& transaction) noexcept;

}  // namespace vesk::db
