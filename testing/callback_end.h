// What a test client does from inside one of its callbacks to end what the
// callback is about: close the handle, abort the request, or disconnect the
// session. The stack must come through each without touching what it freed.
#pragma once

#include "stack/wps.h"

enum class CallbackEnd { kClose, kAbort, kDisconnect };

// The wps_ call of `how`, with the callback's handle, session and object; its answer.
inline unsigned EndInCallback(CallbackEnd how, hwps handle, hses session, void* object) {
  switch (how) {
    case CallbackEnd::kClose: return wps_close(handle);
    case CallbackEnd::kAbort: return wps_abort(static_cast<hreq>(object));
    case CallbackEnd::kDisconnect: return wps_disconnect(session);
  }
  return 99;
}
