// Process-wide state of the stack library's start-up.
#pragma once

// Whether wps_startup has initialised the TLS library (HTTPS handles need it).
bool TlsLibraryStarted();
