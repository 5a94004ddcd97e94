/*
 * Supplies the default password, taking ISC_PASSWORD from the environment before the build's
 * setting, and one settings object shared by the whole process.
 */
#include "runner/Settings.h"

#include <cstdlib>

#ifndef VESKRUN_DEFAULT_PASSWORD
#error "VESKRUN_DEFAULT_PASSWORD must come from the build"
#endif

std::string RunnerSettings::DefaultPassword() {
    if (const char* fromEnvironment = std::getenv("ISC_PASSWORD")) return fromEnvironment;
    return VESKRUN_DEFAULT_PASSWORD;
}

RunnerSettings& Settings() {
    static RunnerSettings settings;
    return settings;
}
