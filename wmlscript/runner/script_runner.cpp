#include "wmlscript/runner/script_runner.h"

#include "base/text/resource_string.h"
#include "base/text/text_conversion.h"

namespace {

constexpr unsigned kAbortWithMessage = 47;
constexpr unsigned kAbortPlain = 48;
constexpr unsigned kStoppedTooLong = 51;
constexpr unsigned kStoppedTooLarge = 52;
constexpr unsigned kNotAUnit = 53;
constexpr size_t kMessageLimit = 1023;

// The text shown for a run the engine ended, by its error code; 0 for the
// script's own ends and errors, which say nothing.
unsigned RunFailureMessage(int32_t code) {
  switch (code) {
    case wsc::kErrSystem:
      return kStoppedTooLong;
    case wsc::kErrOutOfMemory:
      return kStoppedTooLarge;
    case wsc::kErrBadFormat:
      return kNotAUnit;
    default:
      return 0;
  }
}

ScriptRunner* Self(void* user) { return static_cast<ScriptRunner*>(user); }
const char* Or(const char* s) { return s ? s : ""; }

}  // namespace

ScriptRunner::ScriptRunner(ScriptHost* owner)
    : owner_(owner), compiler_(WscCreateCompiler()), interpreter_(WscCreateInterpreter()) {
  WscSetAbortCallback(interpreter_, OnAbort, this);
  WscSetExitCallback(interpreter_, OnExit, this);
  WscSetGetVarCallback(interpreter_, OnGetVar, this);
  WscSetSetVarCallback(interpreter_, OnSetVar, this);
  WscSetGoCallback(interpreter_, OnGo, this);
  WscSetPrevCallback(interpreter_, OnPrev, this);
  WscSetNewContextCallback(interpreter_, OnNewContext, this);
  WscSetGetCurrentCardCallback(interpreter_, OnGetCurrentCard, this);
  WscSetRefreshCallback(interpreter_, OnRefresh, this);
  WscSetPromptCallback(interpreter_, OnPrompt, this);
  WscSetConfirmCallback(interpreter_, OnConfirm, this);
  WscSetAlertCallback(interpreter_, OnAlert, this);
  WscSetGetRefererCallback(interpreter_, OnGetReferer, this);
  WscSetLoadUnitCallback(interpreter_, OnLoadUnit, this);
  WscSetLoadStringCallback(interpreter_, OnLoadString, this);
}

ScriptRunner::~ScriptRunner() {
  WscFreeCompiler(compiler_);
  WscFreeInterpreter(interpreter_);
}

int ScriptRunner::Compile(const char* source, const uint8_t** unit, int32_t* length, const char** errorText) {
  return WscCompile(compiler_, source, unit, length, errorText);
}

int ScriptRunner::Run(const char* callText, const uint8_t* unit, uint32_t size) {
  RunState state;
  state.callText = callText;
  RunState* outer = run_;
  run_ = &state;
  WscSetCaller(interpreter_, owner_->GetCurrentCardUrl().c_str());
  int ok = WscExecute(interpreter_, unit, size, callText);
  run_ = outer;
  if (ok) {
    keptUnit_.assign(unit, unit + size);
    if (state.goBack) owner_->Back();
    else if (state.hasPendingUrl) owner_->Go(state.pendingUrl.c_str());
  } else {
    // The engine stopped the script, or could not start it, not the script
    // itself: the user learns why nothing more happens, and the page stays
    // as it is.
    int32_t code = 0;
    GetLastError(&code, nullptr);
    const unsigned message = RunFailureMessage(code);
    LPCWSTR text = message ? LoadResourceString(message) : nullptr;
    if (text) owner_->ShowScriptMessage(text);
  }
  return ok;
}

void ScriptRunner::SetInstructionLimit(uint64_t instructions) { WscSetInstructionLimit(interpreter_, instructions); }

void ScriptRunner::Stop() {
  if (run_ != nullptr) WscStop(interpreter_);
}

void ScriptRunner::GetLastError(int32_t* code, const char** text) { WscGetLastError(interpreter_, code, text); }

ScriptRunner::RunState& ScriptRunner::Current() { return run_ ? *run_ : idle_; }

void ScriptRunner::OnAbort(const char* text, void* user) {
  ScriptRunner* self = Self(user);
  std::string narrow = Or(text);
  WideString message = NarrowToWide(narrow.c_str(), 0, false);
  bool converted = narrow.empty() || !message.empty();
  WideString shown;
  LPCWSTR format = LoadResourceString(converted ? kAbortWithMessage : kAbortPlain);
  if (format) shown = format;
  if (converted) {
    size_t at = shown.find(u"%s");
    if (at != WideString::npos) shown.replace(at, 2, message);
  }
  if (shown.size() > kMessageLimit) shown.resize(kMessageLimit);
  self->owner_->ShowScriptMessage(shown);
}

void ScriptRunner::OnExit(const char*, void*) {}

const char* ScriptRunner::OnGetVar(const char* name, void* user) {
  ScriptRunner* self = Self(user);
  std::optional<std::string> value = self->owner_->GetVar(Or(name));
  if (!value) return nullptr;
  self->Current().reply = *value;
  return self->Current().reply.c_str();
}

const char* ScriptRunner::OnSetVar(const char* name, const char* value, void* user, wsc::EngineState*) {
  ScriptRunner* self = Self(user);
  if (!name || !*name) return "";
  self->Current().reply = self->owner_->SetVar(name, Or(value));
  return self->Current().reply.c_str();
}

const char* ScriptRunner::OnGo(const char* url, void* user) {
  RunState& run = Self(user)->Current();
  run.pendingUrl = Or(url);
  run.hasPendingUrl = true;
  run.goBack = false;
  return "";
}

const char* ScriptRunner::OnPrev(void* user, void*, void*, wsc::EngineState*) {
  RunState& run = Self(user)->Current();
  run.pendingUrl.clear();
  run.hasPendingUrl = false;
  run.goBack = true;
  return "";
}

const char* ScriptRunner::OnNewContext(void* user, void*, void*, wsc::EngineState*) {
  Self(user)->owner_->NewContext();
  return "";
}

const char* ScriptRunner::OnGetCurrentCard(void* user, void*, void*, wsc::EngineState*) {
  ScriptRunner* self = Self(user);
  RunState& run = self->Current();
  run.reply = self->owner_->GetCurrentCard(Or(run.callText));
  return run.reply.c_str();
}

const char* ScriptRunner::OnRefresh(void* user, void*, void*, wsc::EngineState*) {
  Self(user)->owner_->Refresh();
  return "";
}

const char* ScriptRunner::OnPrompt(const char* message, const char* defaultInput, void* user, wsc::EngineState*) {
  ScriptRunner* self = Self(user);
  std::string answer = self->owner_->Prompt(Or(message), Or(defaultInput));
  self->Current().reply = std::move(answer);
  return self->Current().reply.c_str();
}

const char* ScriptRunner::OnConfirm(const char* message, const char* ok, const char* cancel, void* user) {
  return Self(user)->owner_->Confirm(Or(message), Or(ok), Or(cancel)) ? "1" : "0";
}

const char* ScriptRunner::OnAlert(const char* message, void* user) {
  Self(user)->owner_->Alert(Or(message));
  return "";
}

const char* ScriptRunner::OnGetReferer(void* user, const wsc::Instruction*, void*, wsc::EngineState* engine) {
  return OnGetCurrentCard(user, nullptr, nullptr, engine);
}

int ScriptRunner::OnLoadUnit(const char*, const uint8_t** bytes, uint32_t* size, void*) {
  *bytes = nullptr;
  *size = 0;
  return 0;
}

const char* ScriptRunner::OnLoadString(const char*, const char*, const char**, void*) { return nullptr; }
