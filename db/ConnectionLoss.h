#pragma once
// Whether a database error means that the connection is gone: the network
// failed, the server went down, or the attachment was shut down or killed.
// Told from the error's codes (SQLSTATE class 08 or the primary error code),
// never from its text. Nothing sent on such a connection can succeed any more.

class EZDatabaseError;

bool IsConnectionLoss(const EZDatabaseError& error);
