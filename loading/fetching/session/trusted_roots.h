// The system's trusted root certificates (Debian's ca-certificates bundle),
// handed to an HTTPS stack handle.
#pragma once

#include "stack/wps.h"

// The number of certificates the handle took.
int LoadSystemTrustedRoots(hwps handle);
