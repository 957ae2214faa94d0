// What WMLScript needs of the browser: the thirteen operations through which a
// script reaches the current document, the navigation and the user. The
// browser controller implements it; the script runner never owns it. Texts
// from the engine are 8-bit.
#pragma once

#include <optional>
#include <string>

#include "platform/sys/wide_string.h"

class RequestInfo;

class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  // Goes back one step in the history, as the WML prev task does.
  virtual void Back() = 0;
  virtual void Go(const char* url) = 0;
  // A message box titled "Alert" with an OK button; returns when it is closed.
  virtual void ShowScriptMessage(const WideString& text) = 0;
  // The WML variable's value, or none when it is not set.
  virtual std::optional<std::string> GetVar(const char* name) = 0;
  // Sets the WML variable and returns the stored value's text.
  virtual std::string SetVar(const char* name, const char* value) = 0;
  virtual void NewContext() = 0;
  // The current card's URL, relative to the script's URL when scheme, host and port agree.
  virtual std::string GetCurrentCard(const char* callText) = 0;
  // The current card's absolute URL without its fragment: the caller whom a
  // unit's access pragmas judge, read whole, never relative to the script.
  virtual std::string GetCurrentCardUrl() = 0;
  virtual std::string Refresh() = 0;
  virtual std::string Prompt(const char* message, const char* defaultInput) = 0;
  virtual bool Confirm(const char* message, const char* okLabel, const char* cancelLabel) = 0;
  virtual void Alert(const char* message) = 0;
  virtual void PostRequest(RequestInfo* request) = 0;
};
