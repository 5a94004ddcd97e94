#pragma once
// Commands run through the shell, as a user would type them: isql, pipelines.

#include <string>

// Runs a command through the shell, with ISC_USER and ISC_PASSWORD in its
// environment; returns its standard output and error together.
std::string RunShell(const std::string& command, int* exitStatus = nullptr);
// Quotes a text for the shell.
std::string ShellQuote(const std::string& text);
