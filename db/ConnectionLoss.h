#pragma once
// Whether a database error means that the connection is gone: the network
// failed, the server went down, or the attachment was shut down or killed.
// Told from the error's primary code, never from its text, and not from the
// SQLSTATE class 08 alone, which Firebird also gives to errors that leave the
// attachment usable. Nothing sent on a lost connection can succeed any more.

class EZDatabaseError;

bool IsConnectionLoss(const EZDatabaseError& error);
