// Placeholder until UPDATE_BLOB is built: the statement does nothing.
#include "engine/UpdateBlob.h"

void ExecuteUpdateBlob(const std::string&, TZQuery&) {}
