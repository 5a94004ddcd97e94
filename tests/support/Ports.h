#pragma once
// Ports of 127.0.0.1 for tests that need a server of their own or a port
// where nothing listens: never a fixed number, which another run may hold.

// A port that was free a moment ago (bound once, then let go).
int FreePort();
// True when something accepts connections on the port.
bool PortAnswers(int port);
