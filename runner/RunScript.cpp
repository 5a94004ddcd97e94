#include "runner/RunScript.h"

#include "runner/LogWriter.h"
#include "runner/Settings.h"

// Until scripts can be run the program must not report success.
void RunScript() {
    WriteLog("Running scripts is not built yet", kColourError);
    Settings().WasError = true;
}
