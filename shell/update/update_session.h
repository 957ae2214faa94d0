// One use of the stack for the update exchange: a private HTTP (or HTTPS)
// stack handle and session, a completion event and the reply's results.
//
// The stack's result callback runs on its worker thread: it fills the result
// fields (or notes a redirect) and sets the event; the UI thread reads them
// only once the event is set. Redirects are followed by the UI thread, at
// most kMaxUpdateRedirects of them and only to http and https, so that a
// change of scheme can open the matching stack handle. Server certificates
// are verified against the system's trusted roots.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sys/wide_string.h"
#include "platform/sys/win_types.h"
#include "shell/update/update_reply.h"
#include "stack/wps.h"

inline constexpr int kMaxUpdateRedirects = 5;
inline constexpr const char* kUpdateUserAgent = "Marlix/4.1 (4.1.8.227; Smartphone; WM6; SP)";

enum class UpdateQuery { kCheck, kLoad };

struct UpdateSession {
  hwps handle = nullptr;
  hses session = nullptr;
  HANDLE event = nullptr;
  std::uint32_t client = 0;
  bool secure = false;
  UpdateQuery query = UpdateQuery::kCheck;
  std::string address;
  WideString version;
  WideString packageFile;  // where a load reply's package goes
  int redirects = 0;

  // Results, written by the callback before the event is set.
  UpdateCheck check;
  UpdateLoad load;
  std::string redirect;  // a location to post the query to again
  std::uint32_t failure = 0;  // the stack's WpsError of the last reply
};

// Opens the handle of the address's scheme and connects (through the proxy
// of the settings when one is set). False when any step fails; what was
// opened is closed again.
bool OpenUpdateSession(UpdateSession& session, UpdateQuery query);
// Drops a running request with the session; closes the handle and the event.
void CloseUpdateSession(UpdateSession& session);

bool UpdateRequestCheck(UpdateSession& session, const std::string& address);
bool UpdateRequestLoad(UpdateSession& session, const std::string& address);

// After the event: when the reply was a redirect that may be followed, posts
// the query again (reopening the session for another scheme), clears the
// event and answers true, so the caller waits again. Otherwise the results
// stand (a redirect that may not be followed has become an error) and it
// answers false.
bool FollowUpdateRedirect(UpdateSession& session);

// "query=<query>&version=<version>", form-encoded in the system code page.
std::string MakeUpdateQueryBody(UpdateQuery query, WideStringView version);
