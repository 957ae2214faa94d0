// The host callback table: one {function, user value} pair per library
// function that the host serves. Returned texts belong to the host; the
// engine copies them before the next callback.
#pragma once

#include <cstdint>

namespace wsc {
struct EngineState;
struct Instruction;
}  // namespace wsc

using WscAbortFunc = void (*)(const char* text, void* user);
using WscExitFunc = void (*)(const char* text, void* user);
using WscGetVarFunc = const char* (*)(const char* name, void* user);
using WscSetVarFunc = const char* (*)(const char* name, const char* value, void* user, wsc::EngineState* engine);
using WscGoFunc = const char* (*)(const char* url, void* user);
// prev, newContext, getCurrentCard and refresh: (user value, two empty words, engine state).
using WscBrowserFunc = const char* (*)(void* user, void* unused1, void* unused2, wsc::EngineState* engine);
using WscPromptFunc = const char* (*)(const char* message, const char* defaultInput, void* user,
                                      wsc::EngineState* engine);
using WscConfirmFunc = const char* (*)(const char* message, const char* ok, const char* cancel, void* user);
using WscAlertFunc = const char* (*)(const char* message, void* user);
using WscGetRefererFunc = const char* (*)(void* user, const wsc::Instruction* instruction, void* unused,
                                          wsc::EngineState* engine);
using WscLoadUnitFunc = int (*)(const char* url, const uint8_t** bytes, uint32_t* size, void* user);
using WscLoadStringFunc = const char* (*)(const char* url, const char* contentType, const char** status,
                                          void* user);

namespace wsc {

template <typename F>
struct Callback {
  F fn = nullptr;
  void* user = nullptr;
};

struct HostCallbacks {
  Callback<WscAbortFunc> abort;
  Callback<WscExitFunc> exit;
  Callback<WscGetVarFunc> getVar;
  Callback<WscSetVarFunc> setVar;
  Callback<WscGoFunc> go;
  Callback<WscBrowserFunc> prev;
  Callback<WscBrowserFunc> newContext;
  Callback<WscBrowserFunc> getCurrentCard;
  Callback<WscBrowserFunc> refresh;
  Callback<WscPromptFunc> prompt;
  Callback<WscConfirmFunc> confirm;
  Callback<WscAlertFunc> alert;
  Callback<WscGetRefererFunc> getReferer;
  Callback<WscLoadUnitFunc> loadUnit;
  Callback<WscLoadStringFunc> loadString;
};

}  // namespace wsc
