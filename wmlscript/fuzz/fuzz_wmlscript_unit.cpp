// Loads the input as a compiled unit and runs each of its named functions with
// a few arguments. Runs that loop or grow end at the engine's own limits, set
// lower than the browser's so that each input is quick; a hang or a memory
// bomb that gets past them is the fuzzer's finding. External calls find no unit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "wmlscript/wsc.h"

namespace {

constexpr uint64_t kInstructions = 200000;
constexpr uint64_t kMemory = 4u << 20;

const char* Answer(const char*, void*) { return "1"; }
const char* Answer2(const char*, const char*, void*, wsc::EngineState*) { return "x"; }
const char* Answer3(const char*, const char*, const char*, void*) { return "1"; }
const char* Browser(void*, void*, void*, wsc::EngineState*) { return "card.wml"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wsc::Pool pool;
  wsc::Unit unit;
  std::string names[4];
  int count = 0;
  if (wsc::LoadUnit(pool, data, size, "u", 1, unit)) {
    for (uint32_t i = 0; i < unit.nameCount && count < 4; ++i) names[count++] = unit.names[i].name ? unit.names[i].name : "";
  }
  wsc::ReleaseUnit(pool, unit);
  wsc::PoolRelease(pool);
  if (count == 0) names[count++] = "f";
  for (int i = 0; i < count; ++i) {
    wscHandle h = WscCreateInterpreter();
    WscSetAlertCallback(h, Answer, nullptr);
    WscSetGoCallback(h, Answer, nullptr);
    WscSetGetVarCallback(h, Answer, nullptr);
    WscSetPromptCallback(h, Answer2, nullptr);
    WscSetConfirmCallback(h, Answer3, nullptr);
    WscSetGetCurrentCardCallback(h, Browser, nullptr);
    WscSetGetRefererCallback(h, [](void*, const wsc::Instruction*, void*, wsc::EngineState*) { return "http://h/a"; },
                             nullptr);
    WscSetInstructionLimit(h, kInstructions);
    WscSetMemoryLimit(h, kMemory);
    std::string call = "http://h/u.wmlsc#" + names[i] + "(1, 'a', 2.5, true, INVALID)";
    WscRunUnit(h, data, static_cast<uint32_t>(size), call.c_str());
    WscFreeInterpreter(h);
  }
  return 0;
}
