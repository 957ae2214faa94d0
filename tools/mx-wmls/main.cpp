// mx-wmls: compile WMLScript source and run functions of compiled units.
//   mx-wmls compile SRC.wmls -o OUT.wmlsc
//   mx-wmls run [--max-instructions N] [--max-memory BYTES] UNIT.wmlsc|SRC.wmls 'function(args)'
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "loading/fetching/fetcher/fetcher.h"
#include "tools/common/help_option.h"
#include "tools/common/host_file.h"
#include "tools/common/tool_main.h"
#include "tools/mx-wmls/console_host.h"
#include "wmlscript/wsc.h"

namespace {

constexpr const char kUsage[] =
    "usage: mx-wmls compile SRC.wmls -o OUT.wmlsc\n"
    "       mx-wmls run [--max-instructions N] [--max-memory BYTES] UNIT.wmlsc|SRC.wmls 'function(args)'\n"
    "  Exit status: 0 done, 1 the source does not compile, or the unit or the standard\n"
    "  output cannot be written (or the tool failed), 2 a bad command line or a file that\n"
    "  cannot be read (sources and units of more than 20 MB, more than the browser reads\n"
    "  of a script, included); a run that fails ends with the engine's error code.\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// A source or unit no larger than the browser reads of a script; false
// once the line that says why is printed.
bool ReadFile(const std::string& path, std::string& out) {
  const HostFileRead read = ReadInputFile(path, Fetcher::kBodyLimit, &out);
  if (read == HostFileRead::kRead) return true;
  const std::string problem = HostFileProblem(path, read, Fetcher::kBodyLimit, "the browser reads of a script");
  std::fprintf(stderr, "mx-wmls: %s\n", problem.c_str());
  return false;
}

// Compiles `source`; prints the compiler's message and returns false on an error.
bool Compile(const std::string& source, std::vector<uint8_t>& unit) {
  WscCompilerHandle compiler = WscCreateCompiler();
  const uint8_t* bytes = nullptr;
  // Goes in as the length of the source and comes back as the length of the unit.
  int32_t length = static_cast<int32_t>(source.size());
  const char* error = nullptr;
  int code = WscCompile(compiler, source.c_str(), &bytes, &length, &error);
  bool ok = code == 0;
  // The unit is copied out, and the error text printed, before the compiler that supplied them is
  // freed.
  if (ok) unit.assign(bytes, bytes + length);
  else std::fprintf(stderr, "%s\n", error ? error : "");
  WscFreeCompiler(compiler);
  return ok;
}

const char* TypeName(uint8_t tag) {
  // Indexed by the result's tag: 0 and 4 are both shown as strings, and a tag of 7 or more falls
  // back to "none" instead of reading past the table.
  static const char* const kNames[] = {"string", "boolean", "integer", "float", "string", "invalid", "none"};
  return tag < 7 ? kNames[tag] : "none";
}

// The engine's defaults hold for each limit the command line does not set.
struct RunLimits {
  uint64_t instructions = wsc::kDefaultInstructionLimit;
  uint64_t memory = wsc::kDefaultMemoryLimit;
};

// Loads or compiles the unit, runs one call in a fresh interpreter and prints the result or the
// error. Returns 2 for a file that cannot be read, 1 for a source that does not compile, and
// otherwise the outcome of the run.
int RunCommand(const std::string& path, const std::string& call, const RunLimits& limits) {
  std::string data;
  if (!ReadFile(path, data)) return 2;
  std::vector<uint8_t> unit;
  // Only the ending decides, and its case counts: "a.wmls" is compiled, while "a.wmlsc" ends in
  // "wmlsc" and is loaded as a unit. The size test comes first because size() - 5 would wrap for a
  // shorter path.
  bool isSource = path.size() >= 5 && path.compare(path.size() - 5, 5, ".wmls") == 0;
  if (isSource) {
    if (!Compile(data, unit)) return 1;
  } else {
    unit.assign(data.begin(), data.end());
  }
  wscHandle h = WscCreateInterpreter();
  // The limits and the host's callbacks have to be in place before WscRunUnit, which is where the
  // script executes.
  WscSetInstructionLimit(h, limits.instructions);
  WscSetMemoryLimit(h, limits.memory);
  ConsoleHost host(path);
  host.Install(h);
  // The call is passed as a fragment of the unit's location: "a.wmls" and "main(1)" give
  // "a.wmls#main(1)".
  std::string callText = path + "#" + call;
  int ok = WscRunUnit(h, unit.data(), static_cast<uint32_t>(unit.size()), callText.c_str());
  int32_t code = 0;
  const char* text = nullptr;
  WscGetLastError(h, &code, &text);
  if (ok) {
    // The value is read out of the interpreter's own result, so it is printed before the
    // interpreter is freed.
    const char* value = wsc::ValueText(h->result);
    std::printf("result: %s %s\n", TypeName(h->result.tag), value ? value : "");
  } else {
    std::printf("error: %d %s\n", code, text ? text : "");
  }
  WscFreeInterpreter(h);
  // A failed run must not end with 0, so an error code that is zero or negative becomes 1.
  return ok ? 0 : (code > 0 ? code : 1);
}

int Wmls(int argc, char** argv) {
  if (PrintUsageWhenAsked(argc, argv, kUsage)) return 0;
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "compile") {
    std::string in, out;
    for (int i = 2; i < argc; ++i) {
      // A final -o without a name is taken as the source instead; out then stays empty, and the
      // usage is printed. When a source or an -o is repeated, the last one counts.
      if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) out = argv[++i];
      else in = argv[i];
    }
    if (in.empty() || out.empty()) return Usage();
    std::string source;
    if (!ReadFile(in, source)) return 2;
    std::vector<uint8_t> unit;
    // Compiling comes before any writing, so a source with an error leaves an existing output file
    // as it was.
    if (!Compile(source, unit)) return 1;
    std::string problem;
    if (!WriteOutputFile(out, std::string_view(reinterpret_cast<const char*>(unit.data()), unit.size()), &problem)) {
      std::fprintf(stderr, "mx-wmls: %s\n", problem.c_str());
      return 1;
    }
    return 0;
  }
  if (command == "run") {
    RunLimits limits;
    std::vector<std::string> operands;
    for (int i = 2; i < argc; ++i) {
      // Points at the limit the option sets, or is null for an operand. Options may therefore
      // stand before, between or after the two operands.
      uint64_t* limit = std::strcmp(argv[i], "--max-instructions") == 0 ? &limits.instructions
                        : std::strcmp(argv[i], "--max-memory") == 0     ? &limits.memory
                                                                        : nullptr;
      if (!limit) {
        operands.push_back(argv[i]);
        continue;
      }
      char* end = nullptr;
      // strtoull would accept leading spaces and a sign, turning "-1" into a huge limit, so the
      // value has to begin with a digit.
      if (i + 1 >= argc || !std::isdigit(static_cast<unsigned char>(argv[i + 1][0]))) return Usage();
      *limit = std::strtoull(argv[++i], &end, 10);
      // Characters left after the digits, as in "10k", refuse the whole command line.
      if (*end) return Usage();
    }
    if (operands.size() == 2) return RunCommand(operands[0], operands[1], limits);
  }
  // Reached by an unknown command, and by a run without exactly two operands.
  return Usage();
}

}  // namespace

int main(int argc, char** argv) { return RunTool("mx-wmls", 1, Wmls, argc, argv); }
