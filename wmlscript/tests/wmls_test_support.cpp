/*
 * Gives the tests two routes to a compiled unit, the library's own compiler and the installed
 * wmlsc, and a way to run one in a fresh interpreter. The external tools are started through a
 * shell and work on numbered files in a temporary directory that the process shares. RunScript
 * sets limits, host callbacks and caller before it makes the call, then copies error and result
 * out while the interpreter still exists; ExpectOutcome compares them and the host's log with what
 * a test expects. UnitBuilder collects raw bytes and counts, which Build puts in unit order.
 */
#include "wmlscript/tests/wmls_test_support.h"

#include "wmlscript/compiler/codegen.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace wsctest {

namespace fs = std::filesystem;

namespace {

// The static's initialiser runs once, so later calls return the same directory. mkdtemp replaces
// the X's inside the pattern itself and so needs a writable buffer; if it fails, files go straight
// into /tmp.
fs::path TempDir() {
  static fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "wmls-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    return fs::path(made ? made : "/tmp");
  }();
  return dir;
}

// A file that cannot be opened reads as an empty vector, with no error reported.
Bytes ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& p, const void* data, size_t size) {
  std::ofstream out(p, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Host callbacks and error texts may be null, and building a std::string from null is undefined.
const char* Or(const char* s) { return s ? s : ""; }
RecordingHost& H(void* user) { return *static_cast<RecordingHost*>(user); }

}  // namespace

int RunProgram(const std::string& command, std::string* output) {
  std::string full = command + " 2>&1";
  FILE* pipe = popen(full.c_str(), "r");
  if (!pipe) return -1;
  std::array<char, 4096> buf;
  std::string text;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) text.append(buf.data(), n);
  // pclose waits for the command to end, so it comes after the pipe has been drained; a command
  // still writing would otherwise lose its reader.
  int status = pclose(pipe);
  if (output) *output = text;
  // WEXITSTATUS has a meaning only after a normal exit. Any other ending gives -1, the same as a
  // pipe that could not be opened, and outside the 0 to 255 of real statuses.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Compiled CompileOurs(const std::string& source) {
  Compiled c;
  WscCompilerHandle h = WscCreateCompiler();
  const uint8_t* unit = nullptr;
  // Goes in as the length of the source and comes back as the length of the unit.
  int32_t length = static_cast<int32_t>(source.size());
  const char* error = nullptr;
  c.code = WscCompile(h, source.c_str(), &unit, &length, &error);
  if (c.code == 0) c.unit.assign(unit, unit + length);
  else c.message = Or(error);
  // Unit and message have been copied into the result by now, so neither depends on the compiler
  // handle.
  WscFreeCompiler(h);
  return c;
}

std::string ReadTestData(const std::string& name) {
  std::ifstream in(std::string(MARLIX_SOURCE_DIR) + "/wmlscript/tests/data/" + name, std::ios::binary);
  // A missing file records a failure but does not end the test, which goes on with an empty
  // string.
  EXPECT_TRUE(in.good()) << name;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The counter gives each call its own pair of files, such as peer3.wmls and peer3.wmlsc, so an
// earlier unit cannot be taken for this one. The unit is left as the caller had it when wmlsc
// fails or writes nothing.
int RunWmlsc(const std::string& source, Bytes* unit, std::string* log) {
  static int counter = 0;
  fs::path src = TempDir() / ("peer" + std::to_string(++counter) + ".wmls");
  WriteBytes(src, source.data(), source.size());
  fs::path out = src;
  out.replace_extension(".wmlsc");
  int rc = RunProgram("/usr/bin/wmlsc " + src.string(), log);
  if (rc == 0 && fs::exists(out)) *unit = ReadBytes(out);
  return rc;
}

Bytes CompileWithWmlsc(const std::string& source) {
  Bytes unit;
  std::string log;
  int rc = RunWmlsc(source, &unit, &log);
  if (rc != 0 || unit.empty()) ADD_FAILURE() << "wmlsc failed (rc " << rc << "): " << log;
  return unit;
}

bool WmlsdasmAccepts(const Bytes& unit, std::string* output) {
  static int counter = 0;
  fs::path file = TempDir() / ("ours" + std::to_string(++counter) + ".wmlsc");
  WriteBytes(file, unit.data(), unit.size());
  std::string log;
  int rc = RunProgram("/usr/bin/wmlsdasm -c -f -n " + file.string(), &log);
  if (output) *output = log;
  // The exit status alone does not decide: the listing must also be free of the complaint and have
  // got as far as the functions section.
  return rc == 0 && log.find("invalid byte-code") == std::string::npos &&
         log.find("Disassembly of section Functions") != std::string::npos;
}

// The lambdas capture nothing, so that they convert to plain function pointers; the host travels
// as the user value instead. It must therefore stay at the same address for as long as the
// interpreter may call it.
void RecordingHost::Install(wscHandle h) {
  WscSetAbortCallback(h, [](const char* t, void* u) { H(u).calls.push_back(std::string("abort:") + Or(t)); }, this);
  WscSetExitCallback(h, [](const char* t, void* u) { H(u).calls.push_back(std::string("exit:") + Or(t)); }, this);
  WscSetGetVarCallback(h, [](const char* n, void* u) -> const char* {
    H(u).calls.push_back(std::string("getVar:") + Or(n));
    auto it = H(u).vars.find(Or(n));
    // An unset variable answers null, while one set to the empty string answers "".
    return it == H(u).vars.end() ? nullptr : it->second.c_str();
  }, this);
  WscSetSetVarCallback(h, [](const char* n, const char* v, void* u, wsc::EngineState*) -> const char* {
    H(u).calls.push_back(std::string("setVar:") + Or(n) + "=" + Or(v));
    // The returned pointer is into the map's own string, which outlives the callback and holds
    // until the variable is set again.
    return (H(u).vars[Or(n)] = Or(v)).c_str();
  }, this);
  WscSetGoCallback(h, [](const char* url, void* u) -> const char* {
    H(u).calls.push_back(std::string("go:") + Or(url));
    return "";
  }, this);
  WscSetPrevCallback(h, [](void* u, void*, void*, wsc::EngineState*) -> const char* {
    H(u).calls.push_back("prev");
    return "";
  }, this);
  WscSetNewContextCallback(h, [](void* u, void*, void*, wsc::EngineState*) -> const char* {
    H(u).calls.push_back("newContext");
    return "";
  }, this);
  WscSetGetCurrentCardCallback(h, [](void* u, void*, void*, wsc::EngineState*) -> const char* {
    H(u).calls.push_back("getCurrentCard");
    return "deck.wml#card";
  }, this);
  WscSetRefreshCallback(h, [](void* u, void*, void*, wsc::EngineState*) -> const char* {
    H(u).calls.push_back("refresh");
    return "";
  }, this);
  WscSetPromptCallback(h, [](const char* m, const char* d, void* u, wsc::EngineState*) -> const char* {
    H(u).calls.push_back(std::string("prompt:") + Or(m) + "|" + Or(d));
    // Accepts the default input. It is kept in a member because a local string would be gone when
    // the engine reads the answer.
    return (H(u).reply = Or(d)).c_str();
  }, this);
  WscSetConfirmCallback(h, [](const char* m, const char* ok, const char* cancel, void* u) -> const char* {
    H(u).calls.push_back(std::string("confirm:") + Or(m) + "|" + Or(ok) + "|" + Or(cancel));
    return H(u).confirmAnswer.c_str();
  }, this);
  WscSetAlertCallback(h, [](const char* m, void* u) -> const char* {
    H(u).calls.push_back(std::string("alert:") + Or(m));
    return "";
  }, this);
  WscSetGetRefererCallback(h, [](void* u, const wsc::Instruction*, void*, wsc::EngineState*) -> const char* {
    // Not logged, so a referer query does not show up in the expected host calls.
    return H(u).referer.empty() ? nullptr : H(u).referer.c_str();
  }, this);
  WscSetLoadUnitCallback(h, [](const char* url, const uint8_t** bytes, uint32_t* size, void* u) -> int {
    H(u).calls.push_back(std::string("loadUnit:") + Or(url));
    auto it = H(u).units.find(Or(url));
    if (it == H(u).units.end()) return 0;
    *bytes = it->second.data();
    *size = static_cast<uint32_t>(it->second.size());
    return 1;
  }, this);
}

RunResult RunScript(const Bytes& unit, const std::string& call, RecordingHost* host, const std::string& url,
                    const RunLimits& limits) {
  RunResult r;
  wscHandle h = WscCreateInterpreter();
  WscSetInstructionLimit(h, limits.instructions);
  WscSetMemoryLimit(h, limits.memory);
  RecordingHost local;
  RecordingHost& used = host ? *host : local;
  // Written into the caller's own host object, so a second run with the same host keeps this
  // referer even under another URL.
  if (used.referer.empty()) used.referer = url;
  used.Install(h);
  WscSetCaller(h, used.referer.c_str());
  // The interpreter splits at the first "#", so the URL must not contain one.
  std::string callText = url + "#" + call;
  r.ok = WscRunUnit(h, unit.data(), static_cast<uint32_t>(unit.size()), callText.c_str()) == 1;
  const char* text = nullptr;
  WscGetLastError(h, &r.error, &text);
  r.errorText = Or(text);
  r.tag = h->result.tag;
  r.text = Or(wsc::ValueText(h->result));
  WscFreeInterpreter(h);
  return r;
}

void ExpectOutcome(const RunResult& r, const RecordingHost& host, bool ok, int32_t error, uint8_t tag,
                   const char* text, const char* hostCalls) {
  EXPECT_EQ(r.ok, ok) << r.error << " " << r.errorText;
  // Only the side that applies is compared: tag and text after success, the error code after
  // failure. The host calls are checked in both cases.
  if (ok) {
    EXPECT_EQ(r.tag, tag);
    EXPECT_EQ(r.text, text);
  } else {
    EXPECT_EQ(r.error, error);
  }
  std::string calls;
  for (const std::string& call : host.calls) calls += (calls.empty() ? "" : ";") + call;
  EXPECT_EQ(calls, hostCalls);
}

UnitBuilder& UnitBuilder::Int8(int8_t v) {
  constants.push_back(0);
  constants.push_back(static_cast<uint8_t>(v));
  ++constantCount;
  return *this;
}

// Type byte, length, then the bytes without a terminator: "ab" becomes 04 02 61 62.
UnitBuilder& UnitBuilder::String(const std::string& s) {
  constants.push_back(4);
  wsc::AppendMbUint(constants, static_cast<uint32_t>(s.size()));
  constants.insert(constants.end(), s.begin(), s.end());
  ++constantCount;
  return *this;
}

// Counts as one constant whatever the bytes hold, so a test can write a malformed entry.
UnitBuilder& UnitBuilder::RawConstant(const Bytes& bytes) {
  constants.insert(constants.end(), bytes.begin(), bytes.end());
  ++constantCount;
  return *this;
}

// A function's index is its place in the order of these calls; an empty name keeps it out of the
// name table.
UnitBuilder& UnitBuilder::Function(const std::string& name, uint8_t args, uint8_t locals, const Bytes& code) {
  functions.push_back(Fn{args, locals, code, name});
  return *this;
}

// The function count, the indexes and the name lengths take one byte each, so none may exceed 255.
Bytes UnitBuilder::Build() const {
  Bytes body;
  wsc::AppendMbUint(body, constantCount);
  wsc::AppendMbUint(body, 106);
  body.insert(body.end(), constants.begin(), constants.end());
  wsc::AppendMbUint(body, pragmaCount);
  body.insert(body.end(), pragmas.begin(), pragmas.end());
  body.push_back(static_cast<uint8_t>(functions.size()));
  uint8_t named = 0;
  for (const Fn& f : functions) named += !f.name.empty();
  body.push_back(named);
  // Each entry is index, length, name: with an unnamed function followed by "main", the table is
  // the single entry 01 04 6d 61 69 6e.
  for (size_t i = 0; i < functions.size(); ++i) {
    if (functions[i].name.empty()) continue;
    body.push_back(static_cast<uint8_t>(i));
    body.push_back(static_cast<uint8_t>(functions[i].name.size()));
    body.insert(body.end(), functions[i].name.begin(), functions[i].name.end());
  }
  for (const Fn& f : functions) {
    body.push_back(f.args);
    body.push_back(f.locals);
    wsc::AppendMbUint(body, static_cast<uint32_t>(f.code.size()));
    body.insert(body.end(), f.code.begin(), f.code.end());
  }
  // The header carries the length of the body, which is why the body is built first.
  Bytes unit{0x01};
  wsc::AppendMbUint(unit, static_cast<uint32_t>(body.size()));
  unit.insert(unit.end(), body.begin(), body.end());
  return unit;
}

}  // namespace wsctest
