#include "runner/RunMain.h"

int RunMain(int, char**) { return 1; }
