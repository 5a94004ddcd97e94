#pragma once
// The account the tests log in with: ISC_USER and ISC_PASSWORD, as Firebird's
// own tools read them (default SYSDBA / masterkey), so that the tests run
// against a server whose administrator has another password without changing
// it.

#include <string>

const std::string& TestUser();
const std::string& TestPassword();
// Puts both into this process's environment where they are missing: isql and
// veskrun started by the tests read them from there, never from a command
// line that other users of the machine could see.
void ExportTestCredentials();
