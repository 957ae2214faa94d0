// Process-wide state of the stack library's start-up.
#pragma once

// Whether the stack library is started (HTTPS handles need it).
bool StackLibraryStarted();
// Initialises the TLS library; the first TLS context calls it, not the
// library's start, since most runs never make an https request.
void StartTlsLibrary();
