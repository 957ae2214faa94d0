// The browser's side of the WMLScript engine: compiles script source, runs a
// function of a compiled unit and turns the engine's host callbacks into
// ScriptHost operations. Navigation asked for by a script is done after a
// successful run, never during it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wmlscript/runner/script_host.h"
#include "wmlscript/wsc.h"

class ScriptRunner {
 public:
  explicit ScriptRunner(ScriptHost* owner);
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // WscCompile on the runner's compiler; the unit stays owned by it until the next call.
  int Compile(const char* source, const uint8_t** unit, int32_t* length, const char** errorText);
  // 1 success, 0 failure (then GetLastError tells why). A run stopped for
  // running too long or holding too much memory is also shown to the user.
  int Run(const char* callText, const uint8_t* unit, uint32_t size);
  // The instructions every run may execute from now on (the browser's setting).
  void SetInstructionLimit(uint64_t instructions);
  // Ends the run in progress once the call it waits in (a dialog, say)
  // returns; it fails with error 11 and navigates nowhere.
  void Stop();
  // Whether a run is in progress (waiting in a dialog, say).
  bool Running() const { return run_ != nullptr; }
  void GetLastError(int32_t* code, const char** text);
  // The last unit that ran successfully.
  const std::vector<uint8_t>& KeptUnit() const { return keptUnit_; }

 private:
  // The state of one run. A dialog may re-enter Run; each run keeps its own.
  struct RunState {
    const char* callText = nullptr;
    std::string reply;
    bool goBack = false;
    bool hasPendingUrl = false;
    std::string pendingUrl;
  };

  static void OnAbort(const char* text, void* user);
  static void OnExit(const char* text, void* user);
  static const char* OnGetVar(const char* name, void* user);
  static const char* OnSetVar(const char* name, const char* value, void* user, wsc::EngineState*);
  static const char* OnGo(const char* url, void* user);
  static const char* OnPrev(void* user, void*, void*, wsc::EngineState*);
  static const char* OnNewContext(void* user, void*, void*, wsc::EngineState*);
  static const char* OnGetCurrentCard(void* user, void*, void*, wsc::EngineState*);
  static const char* OnRefresh(void* user, void*, void*, wsc::EngineState*);
  static const char* OnPrompt(const char* message, const char* defaultInput, void* user, wsc::EngineState*);
  static const char* OnConfirm(const char* message, const char* ok, const char* cancel, void* user);
  static const char* OnAlert(const char* message, void* user);
  static const char* OnGetReferer(void* user, const wsc::Instruction*, void*, wsc::EngineState*);
  static int OnLoadUnit(const char* url, const uint8_t** bytes, uint32_t* size, void* user);
  static const char* OnLoadString(const char* url, const char* contentType, const char** status, void* user);

  RunState& Current();

  ScriptHost* owner_;
  WscCompilerHandle compiler_;
  wscHandle interpreter_;
  RunState* run_ = nullptr;  // the innermost run in progress
  RunState idle_;            // answers a callback that comes outside any run
  std::vector<uint8_t> keptUnit_;
};
