#pragma once
// A script has no values to bind: a ":name" marker left in a statement or a
// directive query would silently become NULL, so such a text fails instead.

class TZQuery;

// Raises Exception naming the first parameter when the query's text has any.
void RequireNoParameters(const TZQuery& query);
