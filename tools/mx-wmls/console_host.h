// A host for command-line runs: prints every host call on its own line, keeps
// WML variables in memory, confirms every question and takes every prompt's default.
#pragma once

#include <map>
#include <string>

#include "wmlscript/wsc.h"

// Stands in for the browser while a compiled unit runs from the command line. The callbacks are
// static because the engine takes plain functions with a user pointer, through which they reach
// the object's state. Create it with the unit's location, call Install before the run, and keep it
// alive until the run is over.
class ConsoleHost {
 public:
  explicit ConsoleHost(std::string unitUrl) : unitUrl_(std::move(unitUrl)) {}
  void Install(wscHandle h);

 private:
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

  // Given to the engine as the caller, and to scripts as both the current card and the referer.
  std::string unitUrl_;
  std::map<std::string, std::string> vars_;
  // The last prompt's answer, kept here because OnPrompt returns a pointer to it.
  std::string reply_;
};
