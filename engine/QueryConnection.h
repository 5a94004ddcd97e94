#pragma once
// The connection a statement or a directive query runs on.

class TZConnection;
class TZQuery;

// The query's connection; a query never bound to one cannot run anything.
// Raises Exception "The query has no database connection".
TZConnection& ConnectionOf(TZQuery& query);
