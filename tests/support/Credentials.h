#pragma once
// The account the tests log in with: ISC_USER and ISC_PASSWORD, as Firebird's
// own tools read them, else the program's own defaults (runner/Settings.h), so
// that the tests run against a server whose administrator has another
// password without changing it, and no test names an account of its own.

#include <string>

const std::string& TestUser();
const std::string& TestPassword();
// Puts both into this process's environment where they are missing: isql and
// veskrun started by the tests read them from there, never from a command
// line that other users of the machine could see.
void ExportTestCredentials();
