// The interpreter half of the engine's function interface.
#include <cstdio>
#include <cstring>
#include <new>

#include "wmlscript/vm/access_check.h"
#include "wmlscript/vm/operations.h"
#include "wmlscript/wsc.h"

using namespace wsc;

namespace {

// Indexed by error code, so the order is part of the interface: 0 is "No Error", 6 "Access
// Violation" and 27 "Division By Zero". A new text goes at the end, in step with its code.
constexpr const char* kErrorTexts[] = {
    "No Error", "Verification Failed", "Librrary Function Error", "InvalidFuncArg", "Extern Function not Found",
    "Unable to Load Compiled Unit", "Access Violation", "Stack Underflow", "Programmed Abort", "Stack Overflow",
    "Out OfMemory", "User Initiated error", "System Initiated error", "Script Instance Allocation Error",
    "External Function Not Found", "Invalid Function Index", "Invalid Stack Pointer", "Invalid Command",
    "Invalid Command Code", "Invalid Constant Index", "Invalid Constant Type", "Invalid Variable Index",
    "Invalid Variable Type", "Invalid Library Index", "Bad Script Format", "Bad Url Function Call",
    "Bad Url Function Argument", "Division By Zero"};

// Closing an interpreter clears both magic and engine, so a handle that was closed but not deleted
// fails this test.
bool Live(wscHandle h) { return h && h->magic == kWscInterpreterMagic && h->engine; }

// A run on the interpreter's own budget starts with all of it; the child of
// an external call goes on with the budget of the run that made the call.
void BeginRun(EngineState& engine) {
  if (engine.budget != &engine.ownBudget) return;
  RunBudget& b = engine.ownBudget;
  b.workLeft = engine.instructionLimit;
  // The limit is 64 bits wide and size_t may be narrower. With a 32-bit size_t, a limit of 2^33
  // would be cut to 0 by the cast alone; here it becomes SIZE_MAX.
  b.memoryLimit = engine.memoryLimit > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(engine.memoryLimit);
  b.memoryExhausted = false;
  // A stop asked for before the run begins is dropped here; it has to arrive while the run is
  // going on.
  b.stopped = false;
}

// Narrows the range without copying or writing, so it also works on a stretch inside a longer
// text. A range of nothing but space comes back with start equal to end.
const char* Trimmed(const char* s, const char* end, const char** outEnd) {
  while (s < end && IsTrimSpace(static_cast<unsigned char>(*s))) ++s;
  while (end > s && IsTrimSpace(static_cast<unsigned char>(end[-1]))) --end;
  *outEnd = end;
  return s;
}

}  // namespace

// The two negative codes come from WscGetLastError, which has no engine to ask in those cases. An
// unknown code gives an empty text, not null.
const char* WscErrorText(int32_t code) {
  if (code == -1) return "Invalid wscHandle == 0!";
  if (code == -2) return "Invalid wscHandle: is not interpreter!";
  if (code < 0 || code >= static_cast<int32_t>(sizeof kErrorTexts / sizeof kErrorTexts[0])) return "";
  return kErrorTexts[code];
}

int WscInitInterpreter(WscInterpreter* h) {
  if (!h) return 0;
  h->engine = new (std::nothrow) EngineState();
  if (!h->engine) return 0;
  // The pool has to know its budget before InitMachine and later steps use it.
  h->engine->pool.budget = h->engine->budget;
  h->magic = kWscInterpreterMagic;
  h->result = ScriptValue{};
  h->running = 0;
  h->loadOnly = 0;
  h->stopPosition = -1;
  h->charsetFlag = 1;
  h->callText = nullptr;
  // The engine is already set, which the clean-up needs: WscCloseInterpreter returns at once for a
  // handle without one.
  if (!InitMachine(h->machine, *h->engine)) {
    WscCloseInterpreter(h);
    return 0;
  }
  return 1;
}

// Machine and pool are released before the engine that holds the pool. Call text and result were
// made from that pool, so they are just reset, and a result text read from the handle must have
// been copied by now. A second close finds no engine and does nothing.
void WscCloseInterpreter(WscInterpreter* h) {
  if (!h || !h->engine) return;
  ReleaseMachine(h->machine);
  PoolRelease(h->engine->pool);
  delete h->engine;
  h->engine = nullptr;
  h->callText = nullptr;
  h->result = ScriptValue{};
  h->magic = 0;
}

wscHandle WscCreateInterpreter() {
  wscHandle h = new (std::nothrow) WscInterpreter();
  if (h && !WscInitInterpreter(h)) {
    delete h;
    return nullptr;
  }
  return h;
}

// Takes the handle by reference and nulls it, so a repeated call through the same variable does
// nothing; other copies of the handle are left dangling.
void WscFreeInterpreter(wscHandle& h) {
  if (!h) return;
  WscCloseInterpreter(h);
  delete h;
  h = nullptr;
}

void WscGetLastError(wscHandle h, int32_t* code, const char** text) {
  // Tests the handle step by step instead of using Live, because null and "not an interpreter" get
  // different codes. Reading the error does not clear it.
  int32_t c = !h ? -1 : h->magic != kWscInterpreterMagic || !h->engine ? -2 : h->engine->error;
  if (code) *code = c;
  if (text) *text = WscErrorText(c);
}

// WSC_SETTER(Go, go, WscGoFunc) defines WscSetGoCallback. Function and user value are replaced
// together, and the handle is returned even when it is not live and nothing was stored.
#define WSC_SETTER(Name, Field, Type)                               \
  wscHandle WscSet##Name##Callback(wscHandle h, Type fn, void* user) { \
    if (Live(h)) h->engine->callbacks.Field = Callback<Type>{fn, user}; \
    return h;                                                        \
  }
WSC_SETTER(Abort, abort, WscAbortFunc)
WSC_SETTER(Exit, exit, WscExitFunc)
WSC_SETTER(GetVar, getVar, WscGetVarFunc)
WSC_SETTER(SetVar, setVar, WscSetVarFunc)
WSC_SETTER(Go, go, WscGoFunc)
WSC_SETTER(Prev, prev, WscBrowserFunc)
WSC_SETTER(NewContext, newContext, WscBrowserFunc)
WSC_SETTER(GetCurrentCard, getCurrentCard, WscBrowserFunc)
WSC_SETTER(Refresh, refresh, WscBrowserFunc)
WSC_SETTER(Prompt, prompt, WscPromptFunc)
WSC_SETTER(Confirm, confirm, WscConfirmFunc)
WSC_SETTER(Alert, alert, WscAlertFunc)
WSC_SETTER(GetReferer, getReferer, WscGetRefererFunc)
WSC_SETTER(LoadUnit, loadUnit, WscLoadUnitFunc)
WSC_SETTER(LoadString, loadString, WscLoadStringFunc)
#undef WSC_SETTER

wscHandle WscSetCaller(wscHandle h, const char* address) {
  // A null address becomes the empty caller, which AccessAllowed refuses for a unit that declares
  // an access domain or path.
  if (Live(h)) h->engine->caller = address ? address : "";
  return h;
}

wscHandle WscSetInstructionLimit(wscHandle h, uint64_t instructions) {
  // BeginRun reads this limit, so a change made during a run counts from the next one.
  if (Live(h)) h->engine->instructionLimit = instructions;
  return h;
}

void WscStop(wscHandle h) {
  // WscExecute links each child through `executing`, and such a child has a budget of its own, so
  // the whole chain is walked. Children of CallExternal share their caller's budget and need no
  // visit.
  for (wscHandle at = h; Live(at); at = at->executing) at->engine->budget->stopped = true;
}

wscHandle WscSetMemoryLimit(wscHandle h, uint64_t bytes) {
  if (Live(h)) h->engine->memoryLimit = bytes;
  return h;
}

// Takes one argument off the front of the list and moves `rest` past its comma. The text is a pool
// block that the caller frees. A return of 1 with a null argument is an empty place: "1,,2" gives
// 1, null, 2. A return of 0 means the end of the list or a lack of memory.
int WscNextArgument(wscHandle h, const char** rest, char** argument) {
  *argument = nullptr;
  if (!Live(h) || !*rest) return 0;
  Pool& pool = h->engine->pool;
  const char* end;
  const char* s = Trimmed(*rest, *rest + std::strlen(*rest), &end);
  if (s == end) {
    *rest = end;
    return 0;
  }
  if (*s == '\'' || *s == '"') {
    char quote = *s;
    const char* p = s + 1;
    // Keep the quotes so that the typing rule makes it a string, even "true" or "12".
    TextBuilder quoted(pool);
    quoted.Append('"');
    // A doubled quote stands for one quote character inside the argument.
    for (; p < end; ++p) {
      // Inside single quotes, it''s is read as it's; a lone quote ends the argument. Commas before
      // that point belong to the text.
      if (*p == quote) {
        if (p + 1 < end && p[1] == quote) {
          ++p;
        } else {
          break;
        }
      }
      quoted.Append(*p);
    }
    quoted.Append('"');
    // Whatever stands between the closing quote and the next comma is skipped. Without a closing
    // quote the argument runs to the end of the list.
    const char* comma = p < end ? static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(end - p))) : nullptr;
    *rest = comma ? comma + 1 : end;
    if (!quoted.Ok()) return 0;
    StrCopyN(pool, *argument, quoted.Text(), quoted.Length());
    return 1;
  }
  if (*s == ',') {
    *rest = s + 1;
    return 1;  // an empty argument: invalid
  }
  const char* comma = static_cast<const char*>(std::memchr(s, ',', static_cast<size_t>(end - s)));
  const char* stop = comma ? comma : end;
  const char* tend;
  s = Trimmed(s, stop, &tend);
  *rest = comma ? comma + 1 : end;
  StrCopyN(pool, *argument, s, static_cast<size_t>(tend - s));
  char digits[16];
  const char* text = *argument;
  // Hexadecimal and octal are rewritten in decimal: 0x1F becomes 31 and 017 becomes 15. A lone 0
  // has no second character and stays, as does a text the converter refuses.
  if (text && (text[0] == '0') && (text[1] == 'x' || text[1] == 'X') && HexToDecimalText(text + 2, digits, sizeof digits))
    StrCopy(pool, *argument, digits);
  else if (text && text[0] == '0' && text[1] && OctalToDecimalText(text, digits, sizeof digits))
    StrCopy(pool, *argument, digits);
  return 1;
}

// WscCallFunction within a run that has begun: the work the call set-up
// spent stays spent.
static int CallFunctionInRun(wscHandle h, const uint8_t* bytes, uint32_t size, const char* functionName,
                             ScriptValue* args, uint32_t argCount) {
  if (!Live(h)) return 0;
  EngineState& engine = *h->engine;
  Machine& m = h->machine;
  Pool& pool = engine.pool;
  engine.error = 0;
  Unit unit;
  if (!LoadUnit(pool, bytes, size, h->callText, h->charsetFlag, unit)) {
    // A load that failed because the budget ran out is not reported as a bad format.
    if (WithinBudget(engine)) SetError(engine, kErrBadFormat);
    return 0;
  }
  // Once added, the unit is the machine's; if adding fails it is still ours to release.
  if (!AddUnit(m, unit)) {
    ReleaseUnit(pool, unit);
    return 0;
  }
  m.unit = m.unitCount - 1;
  Unit& current = CurrentUnit(m);
  ValueClear(pool, h->result);

  if (!AccessAllowed(current, h->callText, engine.caller.c_str())) {
    SetError(engine, kErrAccessViolation);
    return 0;
  }

  int index = FindFunctionByName(current, functionName);
  if (index < 0) {
    SetError(engine, kErrFunctionNotFound);
    return 0;
  }
  // The index comes from the unit's bytes and may point past its functions, so it is tested before
  // it is used.
  if (static_cast<uint32_t>(index) >= current.functionCount) {
    SetError(engine, kErrInvalidCommand);
    return 0;
  }
  m.function = static_cast<uint32_t>(index);
  m.pc = 0;
  Function& f = current.functions[index];
  // The arguments go over the operand stack because BindArguments takes them from there.
  for (uint32_t i = 0; i < argCount; ++i) {
    ScriptValue* slot;
    if (!PushEmpty(m, slot) || !CopyValue(m, *slot, args[i])) return 0;
  }
  uint32_t varCount = static_cast<uint32_t>(f.argCount) + f.localCount;
  // The bound is arguments plus locals, not the declared arguments: with 2 arguments and 1 local,
  // three values are accepted and four refused. Variables that got no value are cleared below.
  if (argCount > varCount) {
    SetError(engine, kErrFunctionNotFound);
    return 0;
  }
  if (!BindArguments(m, f.vars, argCount)) return 0;
  ClearVariables(m, f, argCount);
  if (h->loadOnly) return 1;

  // Every instruction takes one unit of the run's work; a run whose budget
  // is used up ends with an error, as one that runs out of memory does.
  Instruction in;
  bool ended = false;
  h->running = 1;
  for (bool first = true; !ended && h->running && WithinBudget(engine) && engine.error == 0; first = false) {
    // `in` holds the instruction just executed, so the run halts after the one at the stop
    // position. Before the first step it holds nothing to compare, hence `first`.
    if (!first && static_cast<int64_t>(in.position) == static_cast<int64_t>(h->stopPosition)) break;
    ended = Step(m, in);
    ChargeWork(engine.budget, 1);
    if (!first && engine.stepHook) engine.stepHook(&engine, &in, &CurrentUnit(m));
  }
  // The flag can be raised without an error code, as CallExternal does, so it is turned into one
  // before the result is taken.
  if (engine.budget->memoryExhausted) SetError(engine, kErrOutOfMemory);
  h->running = 0;
  // With an empty stack or an error, the result stays as it was cleared above.
  if (engine.error == 0 && m.top >= 0) Pop(m, h->result);
  return engine.error == 0;
}

// Sets no call text of its own: the access check uses the one an earlier WscCall left in the
// handle.
int WscCallFunction(wscHandle h, const uint8_t* bytes, uint32_t size, const char* functionName, ScriptValue* args,
                    uint32_t argCount) {
  if (Live(h)) BeginRun(*h->engine);
  return CallFunctionInRun(h, bytes, size, functionName, args, argCount);
}

// WscCall within a run that has begun.
static int CallInRun(wscHandle h, const uint8_t* bytes, uint32_t size, const char* callText) {
  if (!Live(h)) return 0;
  EngineState& engine = *h->engine;
  Pool& pool = engine.pool;
  engine.error = 0;
  StrCopy(pool, h->callText, callText);
  // The function is named by the fragment of the unit's address, up to its
  // arguments, which may hold addresses with fragments of their own.
  const char* text = h->callText ? h->callText : "";
  // From "a.wmlsc#main(1, 2)" this takes the name "main". Without a "#", the whole text is read as
  // the call.
  const char* hash = std::strchr(text, '#');
  const char* name = hash ? hash + 1 : text;
  const char* open = std::strchr(name, '(');
  PStr function = nullptr;
  StrCopyN(pool, function, name, open ? static_cast<size_t>(open - name) : std::strlen(name));
  StrTrim(pool, function);

  ScriptValue args[256];
  uint32_t argc = 0;
  int ok = 1;
  if (open) {
    const char* end;
    const char* list = Trimmed(open + 1, open + std::strlen(open), &end);
    // The closing bracket must be the last character other than space: "f(1) x" is refused. A call
    // text with no bracket at all is a call without arguments.
    if (list == end || end[-1] != ')') {
      SetError(engine, kErrBadUrlCall);
      ok = 0;
    } else {
      PStr inner = nullptr;
      StrCopyN(pool, inner, list, static_cast<size_t>(end - 1 - list));
      const char* rest = inner;
      char* arg;
      while (ok && WscNextArgument(h, &rest, &arg)) {
        // The list may hold 256 arguments. The one too many is still freed below before the loop
        // ends.
        if (argc == 256) {
          SetError(engine, kErrBadUrlCall);
          ok = 0;
        } else {
          ValueFromBareText(pool, args[argc++], arg);
        }
        PoolFreeBlock(pool, arg);
      }
      PoolFreeBlock(pool, inner);
    }
  }
  // The argument reader returns 0 for a lack of memory as well as for the end of the list, so
  // without this test a call could run with arguments missing.
  if (ok && !WithinBudget(engine)) ok = 0;
  if (ok) ok = CallFunctionInRun(h, bytes, size, function ? function : "", args, argc);
  // The callee was given copies, so these values are released here on success and failure alike.
  for (uint32_t i = 0; i < argc; ++i) ValueClear(pool, args[i]);
  PoolFreeBlock(pool, function);
  return ok;
}

int WscCall(wscHandle h, const uint8_t* bytes, uint32_t size, const char* callText) {
  if (Live(h)) BeginRun(*h->engine);
  return CallInRun(h, bytes, size, callText);
}

int WscRunUnit(wscHandle h, const uint8_t* bytes, uint32_t size, const char* callText) {
  if (!Live(h)) return 0;
  Pool& pool = h->engine->pool;
  // Comes before the copy, because it resets memoryExhausted and would wipe out a failure met
  // while copying.
  BeginRun(*h->engine);
  ByteBuffer copy;
  // The run works on its own copy, so it does not depend on the host keeping its buffer unchanged
  // while callbacks run.
  if (size && !BufSet(pool, copy, bytes, size)) {
    SetError(*h->engine, kErrOutOfMemory);
    return 0;
  }
  int ok = CallInRun(h, copy.bytes, copy.size, callText);
  BufRelease(pool, copy);
  return ok;
}

int WscExecute(wscHandle h, const uint8_t* bytes, uint32_t size, const char* callText) {
  if (!Live(h)) return 0;
  wscHandle child = WscCreateInterpreter();
  if (!child) return 0;
  child->engine->callbacks = h->engine->callbacks;
  child->engine->caller = h->engine->caller;
  child->engine->instructionLimit = h->engine->instructionLimit;
  child->engine->memoryLimit = h->engine->memoryLimit;
  WscInterpreter* outer = h->executing;
  // Lets WscStop on the outer handle reach the child. The earlier value is put back afterwards,
  // since a callback may call WscExecute again on the same handle.
  h->executing = child;
  int ok = WscRunUnit(child, bytes, size, callText);
  h->executing = outer;
  // Must be read before the child is freed. The child's result is not handed back.
  if (!ok) h->engine->error = child->engine->error;
  WscFreeInterpreter(child);
  return ok;
}

namespace wsc {

static const char* TextOfConstant(const Unit& unit, uint32_t index) {
  const char* t = ValueText(unit.constants[index]);
  return t ? t : "";
}

void CallExternal(Machine& m, const Instruction& in) {
  EngineState& engine = *m.engine;
  Pool& pool = engine.pool;
  Unit& unit = CurrentUnit(m);
  uint32_t urlIndex = static_cast<uint32_t>(in.operand[0]);
  uint32_t nameIndex = static_cast<uint32_t>(in.operand[1]);
  uint32_t argc = static_cast<uint32_t>(in.operand[2]);
  // Both indexes are operands from the unit's code, and TextOfConstant does not test its index.
  if (urlIndex >= unit.constantCount || nameIndex >= unit.constantCount) {
    SetError(engine, kErrConstantIndex);
    return;
  }
  const HostCallbacks& cb = engine.callbacks;
  const uint8_t* bytes = nullptr;
  uint32_t size = 0;
  const char* url = TextOfConstant(unit, urlIndex);
  if (cb.loadUnit.fn) cb.loadUnit.fn(url, &bytes, &size, cb.loadUnit.user);
  // The arguments are taken off the stack whether or not the unit could be had.
  ScriptValue args[256];
  if (!BindArguments(m, args, argc)) return;
  ScriptValue result;
  // A unit that cannot be had is no error: the script receives invalid and goes on. Bytes and size
  // decide this, not the callback's return value.
  if (!bytes || !size) {
    ValueSetInvalid(pool, result);
  } else {
    TextBuilder call(pool);
    call.Append(url, std::strlen(url));
    call.Append('#');
    const char* name = TextOfConstant(unit, nameIndex);
    call.Append(name, std::strlen(name));
    call.Append('(');
    for (uint32_t i = 0; i < argc; ++i) {
      if (i) call.Append(',');
      // The child reads its arguments back from text, so strings are quoted to stay strings. The
      // string a"b and the integer 5 give f("a""b",5).
      bool quote = args[i].tag == kTagString || args[i].tag == kTagEmpty;
      if (quote) call.Append('"');
      // A quote inside a string argument is doubled, as the argument reader expects.
      for (const char* p = ValueText(args[i]); p && *p; ++p) {
        call.Append(*p);
        if (quote && *p == '"') call.Append('"');
      }
      if (quote) call.Append('"');
    }
    call.Append(')');
    // Each external call nests another run on the native stack, so the depth is limited. The
    // branches below work out which of the three causes left no child.
    wscHandle child = !call.Ok() || engine.externalDepth >= kMaxExternalDepth ? nullptr : WscCreateInterpreter();
    if (!child) {
      if (!call.Ok()) SetError(engine, kErrOutOfMemory);
      else if (engine.externalDepth < kMaxExternalDepth) SetError(engine, kErrInstanceAllocation);
      else SetError(engine, kErrStackOverflow);
    } else {
      // The child spends from this run's budget, its memory and its work.
      child->engine->callbacks = engine.callbacks;
      child->engine->caller = engine.caller;
      child->engine->externalDepth = engine.externalDepth + 1;
      // Has to be set before WscRunUnit, where BeginRun sees a borrowed budget and leaves its
      // counters alone.
      child->engine->budget = engine.budget;
      PoolUseBudget(child->engine->pool, engine.budget);
      // Joining the shared budget can take memory use past the limit without an allocation
      // failing, so it is tested here.
      if (engine.budget->memoryUsed > engine.budget->memoryLimit) engine.budget->memoryExhausted = true;
      // The child's result lives in the child's pool, so it is copied before the child is freed. A
      // failed child's error code is not taken over.
      if (WscRunUnit(child, bytes, size, call.Text())) CopyValue(m, result, child->result);
      else ValueClear(pool, result);
      WscFreeInterpreter(child);
    }
  }
  for (ScriptValue& a : args) ValueClear(pool, a);
  if (engine.error == 0) Push(m, result);
  ValueClear(pool, result);
}

}  // namespace wsc
