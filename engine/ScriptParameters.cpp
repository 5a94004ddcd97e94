/*
 * Rejects a query whose text holds parameters, naming the first in the Exception.
 */
#include "engine/ScriptParameters.h"

#include "common/Exceptions.h"
#include "db/ZQuery.h"

void RequireNoParameters(const TZQuery& query) {
    if (query.ParamCount() == 0) return;
    throw Exception("Parameter :" + query.ParamName(0) + " has no value: a script cannot bind parameters");
}
