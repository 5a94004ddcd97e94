/*
 * Yields a query's connection, raising Exception instead of handing back a null when it has none.
 */
#include "engine/QueryConnection.h"

#include "common/Exceptions.h"
#include "db/ZQuery.h"

TZConnection& ConnectionOf(TZQuery& query) {
    if (query.Connection() == nullptr) throw Exception("The query has no database connection");
    return *query.Connection();
}
