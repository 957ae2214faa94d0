// Helpers shared by the WMLScript tests: compiling with our compiler and with
// the reference compiler (wmlsc), running a function with a recording host,
// and building units byte by byte.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "wmlscript/wsc.h"

namespace wsctest {

using Bytes = std::vector<uint8_t>;

struct Compiled {
  int code = -1;
  std::string message;
  Bytes unit;
};
Compiled CompileOurs(const std::string& source);
// Runs the installed wmlsc on the source: its exit status, the unit when it
// wrote one, and what it said.
int RunWmlsc(const std::string& source, Bytes* unit, std::string* log);
// The unit of wmlsc; records a test failure when it is missing or fails.
Bytes CompileWithWmlsc(const std::string& source);
// Reads a file of the tests' data folder.
std::string ReadTestData(const std::string& name);
// Runs wmlsdasm over the unit; true when it disassembles it without complaint.
bool WmlsdasmAccepts(const Bytes& unit, std::string* output = nullptr);
// Runs a program, giving its exit status and standard output (with standard error).
int RunProgram(const std::string& command, std::string* output);

// A host that records each call as text and answers from its fields.
struct RecordingHost {
  std::vector<std::string> calls;
  std::map<std::string, std::string> vars;
  std::string confirmAnswer = "1";
  std::string referer;  // URL.getReferer's answer and the caller of the run; empty: the unit's own URL
  std::map<std::string, Bytes> units;  // served to external calls by URL
  std::string reply;
  void Install(wscHandle h);
};

struct RunResult {
  bool ok = false;
  int32_t error = 0;
  std::string errorText;
  uint8_t tag = 6;
  std::string text;
};
struct RunLimits {
  uint64_t instructions = wsc::kDefaultInstructionLimit;
  uint64_t memory = wsc::kDefaultMemoryLimit;
};
RunResult RunScript(const Bytes& unit, const std::string& call, RecordingHost* host = nullptr,
                    const std::string& url = "http://127.0.0.1/test.wmlsc", const RunLimits& limits = {});

// Checks a run's outcome: success with a value, or failure with an error code,
// and the host calls it made, joined by ";".
void ExpectOutcome(const RunResult& r, const RecordingHost& host, bool ok, int32_t error, uint8_t tag,
                   const char* text, const char* hostCalls);

// Unit builder: version 1.1, UTF-8 constants, then pragmas and functions as given.
struct UnitBuilder {
  Bytes constants;
  uint32_t constantCount = 0;
  Bytes pragmas;
  uint32_t pragmaCount = 0;
  struct Fn {
    uint8_t args, locals;
    Bytes code;
    std::string name;
  };
  std::vector<Fn> functions;
  UnitBuilder& Int8(int8_t v);
  UnitBuilder& String(const std::string& s);
  UnitBuilder& RawConstant(const Bytes& bytes);
  UnitBuilder& Function(const std::string& name, uint8_t args, uint8_t locals, const Bytes& code);
  Bytes Build() const;
};

}  // namespace wsctest
