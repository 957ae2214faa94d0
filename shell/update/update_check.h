// The check for a newer version, once at start-up after the first data
// connection: the check query, its reply, any redirects. Failures are
// reported only as kUpdateCheckError; nothing is shown.
#pragma once

#include <string>

#include "platform/sys/wide_string.h"
#include "platform/ui/ui_types.h"
#include "shell/update/update_reply.h"

// kNoUpdate, kUpdateAvailable or kUpdateCheckError. An empty address
// checks nothing (kNoUpdate).
int UpdateCheckAtStart(HINSTANCE instance, HWND owner, const std::string& address, WideStringView version);
