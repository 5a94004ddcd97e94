#pragma once
// The option loop: applies the arguments, left to right, to the settings.

#include <optional>
#include <span>
#include <string>
#include <string_view>

// Returns the exit status when an option error ended the run (its line is
// written already). A log file that is the script or the database, as the
// whole command line names them, or any Firebird database file, is such an
// error, found before the file is changed. Log files that cannot be opened
// are raised to the caller.
std::optional<int> ApplyArguments(std::span<const std::string_view> arguments);

// "-D" value: one leading ':' dropped; a leading '/' means the local server.
std::string NormaliseConnectString(std::string_view value);

// Other users of the machine can read a process's arguments: blanks in place
// the value of every -P, and the argument after a bare -P (the password
// written apart, which ApplyArguments refuses). Call once they are copied.
void BlankSecrets(int argc, char** argv);
