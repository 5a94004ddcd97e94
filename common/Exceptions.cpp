/*
 * Builds the messages for failed file opens and creates from the file name and the system's text
 * for errno, and throws EFOpenError or EFCreateError.
 */
#include "common/Exceptions.h"

#include <cstring>

namespace {
std::string systemErrorText(int errnum) { return std::strerror(errnum); }
}  // namespace

void RaiseFileOpenError(const std::string& fileName, int errnum) {
    throw EFOpenError("Unable to open file \"" + fileName + "\": " + systemErrorText(errnum));
}

void RaiseFileCreateError(const std::string& fileName, int errnum) {
    throw EFCreateError("Unable to create file \"" + fileName + "\": " + systemErrorText(errnum));
}
