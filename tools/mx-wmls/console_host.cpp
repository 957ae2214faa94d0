/*
 * Answers the calls a running script makes on its browser, without a browser. Install registers
 * the callbacks with this object as their user pointer, and Self turns that pointer back into the
 * host. The callbacks print their call, except OnGetReferer, which answers silently. Answers are
 * plain char pointers, so those that are not literals point into the host's own strings.
 */
#include "tools/mx-wmls/console_host.h"

#include <cstdio>

namespace {
ConsoleHost& Self(void* user) { return *static_cast<ConsoleHost*>(user); }
// Null must not reach printf's %s or a std::string, so it is taken as an empty text.
const char* Or(const char* s) { return s ? s : ""; }
}  // namespace

// The interpreter is given `this` and a pointer into unitUrl_, so the host must stay in place,
// neither moved nor destroyed, while scripts run on the handle.
void ConsoleHost::Install(wscHandle h) {
  WscSetAbortCallback(h, OnAbort, this);
  WscSetExitCallback(h, OnExit, this);
  WscSetGetVarCallback(h, OnGetVar, this);
  WscSetSetVarCallback(h, OnSetVar, this);
  WscSetGoCallback(h, OnGo, this);
  WscSetPrevCallback(h, OnPrev, this);
  WscSetNewContextCallback(h, OnNewContext, this);
  WscSetGetCurrentCardCallback(h, OnGetCurrentCard, this);
  WscSetRefreshCallback(h, OnRefresh, this);
  WscSetPromptCallback(h, OnPrompt, this);
  WscSetConfirmCallback(h, OnConfirm, this);
  WscSetAlertCallback(h, OnAlert, this);
  WscSetGetRefererCallback(h, OnGetReferer, this);
  // A command-line run is taken as called from the unit's own location.
  WscSetCaller(h, unitUrl_.c_str());
}

void ConsoleHost::OnAbort(const char* text, void*) { std::printf("abort(%s)\n", Or(text)); }
void ConsoleHost::OnExit(const char* text, void*) { std::printf("exit(%s)\n", Or(text)); }

const char* ConsoleHost::OnGetVar(const char* name, void* user) {
  std::printf("getVar(%s)\n", Or(name));
  auto it = Self(user).vars_.find(Or(name));
  // Null tells a variable that was never set from one set to an empty text. The pointer holds
  // until that variable is set again or the context is cleared.
  return it == Self(user).vars_.end() ? nullptr : it->second.c_str();
}

const char* ConsoleHost::OnSetVar(const char* name, const char* value, void* user, wsc::EngineState*) {
  std::printf("setVar(%s, %s)\n", Or(name), Or(value));
  // A map does not move its entries, so the pointer returned stays good when other variables are
  // added.
  std::string& stored = Self(user).vars_[Or(name)];
  stored = Or(value);
  return stored.c_str();
}

const char* ConsoleHost::OnGo(const char* url, void*) {
  std::printf("go(%s)\n", Or(url));
  return "";
}

const char* ConsoleHost::OnPrev(void*, void*, void*, wsc::EngineState*) {
  std::printf("prev()\n");
  return "";
}

const char* ConsoleHost::OnNewContext(void* user, void*, void*, wsc::EngineState*) {
  std::printf("newContext()\n");
  // Also ends the life of the pointers OnGetVar and OnSetVar returned before.
  Self(user).vars_.clear();
  return "";
}

const char* ConsoleHost::OnGetCurrentCard(void* user, void*, void*, wsc::EngineState*) {
  std::printf("getCurrentCard()\n");
  return Self(user).unitUrl_.c_str();
}

const char* ConsoleHost::OnRefresh(void*, void*, void*, wsc::EngineState*) {
  std::printf("refresh()\n");
  return "";
}

const char* ConsoleHost::OnPrompt(const char* message, const char* defaultInput, void* user, wsc::EngineState*) {
  std::printf("prompt(%s, %s)\n", Or(message), Or(defaultInput));
  // The default is copied so that the answer does not hang on the caller's buffer; the next prompt
  // overwrites it.
  Self(user).reply_ = Or(defaultInput);
  return Self(user).reply_.c_str();
}

const char* ConsoleHost::OnConfirm(const char* message, const char* ok, const char* cancel, void*) {
  std::printf("confirm(%s, %s, %s)\n", Or(message), Or(ok), Or(cancel));
  return "1";
}

const char* ConsoleHost::OnAlert(const char* message, void*) {
  std::printf("alert(%s)\n", Or(message));
  return "";
}

const char* ConsoleHost::OnGetReferer(void* user, const wsc::Instruction*, void*, wsc::EngineState*) {
  return Self(user).unitUrl_.c_str();
}
