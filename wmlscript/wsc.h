// The WMLScript engine's function interface: an interpreter handle that loads a
// compiled unit and runs one of its functions, and a compiler handle that turns
// source text into a compiled unit. Every operation returns a status; nothing
// throws. The engine reaches its host only through the fifteen callbacks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wmlscript/vm/machine.h"

// Interpreter handle record; wscHandle points to one.
struct WscInterpreter {
  uint32_t magic = 0;
  wsc::ScriptValue result;
  wsc::Machine machine;
  wsc::EngineState* engine = nullptr;
  int running = 0;
  int32_t stopPosition = -1;
  int charsetFlag = 1;
  int loadOnly = 0;
  char* callText = nullptr;
  WscInterpreter* executing = nullptr;  // the child a WscExecute runs in, while it runs
};
using wscHandle = WscInterpreter*;

constexpr uint32_t kWscInterpreterMagic = 0xFE55;
constexpr uint32_t kWscCompilerMagic = 0xC033;

struct WscCompiler {
  uint32_t magic = 0;
  wsc::Pool pool;
  wsc::ByteBuffer output;
  int32_t errorCode = 0;
  char* errorText = nullptr;
};
using WscCompilerHandle = WscCompiler*;

// Interpreter.
wscHandle WscCreateInterpreter();
int WscInitInterpreter(WscInterpreter* handle);
void WscCloseInterpreter(WscInterpreter* handle);
void WscFreeInterpreter(wscHandle& handle);
void WscGetLastError(wscHandle handle, int32_t* code, const char** text);
const char* WscErrorText(int32_t code);

wscHandle WscSetAbortCallback(wscHandle h, WscAbortFunc fn, void* user);
wscHandle WscSetExitCallback(wscHandle h, WscExitFunc fn, void* user);
wscHandle WscSetGetVarCallback(wscHandle h, WscGetVarFunc fn, void* user);
wscHandle WscSetSetVarCallback(wscHandle h, WscSetVarFunc fn, void* user);
wscHandle WscSetGoCallback(wscHandle h, WscGoFunc fn, void* user);
wscHandle WscSetPrevCallback(wscHandle h, WscBrowserFunc fn, void* user);
wscHandle WscSetNewContextCallback(wscHandle h, WscBrowserFunc fn, void* user);
wscHandle WscSetGetCurrentCardCallback(wscHandle h, WscBrowserFunc fn, void* user);
wscHandle WscSetRefreshCallback(wscHandle h, WscBrowserFunc fn, void* user);
wscHandle WscSetPromptCallback(wscHandle h, WscPromptFunc fn, void* user);
wscHandle WscSetConfirmCallback(wscHandle h, WscConfirmFunc fn, void* user);
wscHandle WscSetAlertCallback(wscHandle h, WscAlertFunc fn, void* user);
wscHandle WscSetGetRefererCallback(wscHandle h, WscGetRefererFunc fn, void* user);
wscHandle WscSetLoadUnitCallback(wscHandle h, WscLoadUnitFunc fn, void* user);
wscHandle WscSetLoadStringCallback(wscHandle h, WscLoadStringFunc fn, void* user);

// The absolute address of the page that calls the runs started from now on
// (the card whose link or task runs the script), which a unit's access
// pragmas judge; WscExecute hands it to the child it runs in. With none, a
// unit that declares them lets nobody in.
wscHandle WscSetCaller(wscHandle h, const char* address);

// Limits of every run started from now on, external calls included: the
// instructions it may execute (64 bytes of text it copies or consumes count
// as one more) and the bytes it may hold at a time. A run that reaches one
// stops with error 12 (instructions) or 10 (memory); the handle stays usable.
// WscExecute hands them to the child it runs in.
wscHandle WscSetInstructionLimit(wscHandle h, uint64_t instructions);
wscHandle WscSetMemoryLimit(wscHandle h, uint64_t bytes);
// Ends the run in progress, with the runs it started, once the instruction
// under way is done (a host callback such as a dialog may call it): the run
// fails with error 11. Nothing happens outside a run.
void WscStop(wscHandle h);

int WscExecute(wscHandle h, const uint8_t* unit, uint32_t size, const char* callText);
int WscRunUnit(wscHandle h, const uint8_t* unit, uint32_t size, const char* callText);
int WscCall(wscHandle h, const uint8_t* unit, uint32_t size, const char* callText);
// Next argument of `*rest` as a pool string (null for an empty argument), advancing `*rest`;
// returns 0 at the end of the list.
int WscNextArgument(wscHandle h, const char** rest, char** argument);
int WscCallFunction(wscHandle h, const uint8_t* unit, uint32_t size, const char* functionName,
                    wsc::ScriptValue* args, uint32_t argCount);

// Compiler.
WscCompilerHandle WscCreateCompiler();
void WscFreeCompiler(WscCompilerHandle& handle);
int WscCompile(WscCompilerHandle h, const char* source, const uint8_t** unit, int32_t* length,
               const char** errorText);
