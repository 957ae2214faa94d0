// The connection manager's destinations and how each request to connect to
// them goes, so that a test can play a slow, failing or silent network:
// set from code (SetConnectionScript), or for a whole program run from the
// environment variable MARLIX_CONNECTIONS, read at the connection manager's
// first use. Without either the manager knows "The Internet", which
// connects at once.
//
// Text form: destinations separated by ';', each
//     NAME=GUID[:ATTEMPT[,ATTEMPT]...]
// NAME is the description (UTF-8, 1 to 127 characters, no '=' or ';');
// GUID is written {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} in hexadecimal.
// An ATTEMPT lists what the requesting window is told after one establish
// request: statuses in hexadecimal separated by blanks, each optionally
// followed by @MS, the milliseconds after the report before it (or after
// the request); the word `silent` tells nothing, the status staying 40
// (waiting). The first request to a destination plays its first attempt,
// the second its second, and so on; the last attempt plays again for every
// later request. A destination without attempts connects at once (10).
// At most 16 destinations, 64 attempts each, 16 reports an attempt, delays
// up to 3600000 ms. Example:
//   The Internet={436EF144-B4FB-4863-A041-8F905A62C572}:40 10@200,21,silent;
//   Work={0F2E5E3A-7D3C-4E7B-9C4A-2B8E1D6F5A10}
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/services/connection_manager.h"

namespace platform {

struct ConnectionReport {
  DWORD status = CONNMGR_STATUS_CONNECTED;
  DWORD delay = 0;  // milliseconds after the report before, or after the request
};

// One request's reports, in order; none for a silent attempt.
using ConnectionAttempt = std::vector<ConnectionReport>;

struct ScriptedDestination {
  std::u16string description;
  GUID guid{};
  std::vector<ConnectionAttempt> attempts;  // empty: connects at once
};

// False with the reason in `error` for text that breaks the form above.
bool ParseConnectionScript(std::string_view text, std::vector<ScriptedDestination>& destinations,
                           std::string* error);

// Replaces the destinations and counts requests from the first attempt
// again; connections made before keep their course. Text that does not
// parse changes nothing. An empty text leaves no destination at all.
bool SetConnectionScript(std::string_view text, std::string* error);
// Back to how the program starts: $MARLIX_CONNECTIONS when set (a text
// that does not parse is reported on the standard error stream and leaves
// no destination), else "The Internet", connected at once.
void ResetConnectionScript();

}  // namespace platform
