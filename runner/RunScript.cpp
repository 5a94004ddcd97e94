// Placeholder until running scripts is built.
#include "runner/RunScript.h"

void RunScript() {}
