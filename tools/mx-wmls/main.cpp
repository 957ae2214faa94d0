// mx-wmls: compile WMLScript source and run functions of compiled units.
//   mx-wmls compile SRC.wmls -o OUT.wmlsc
//   mx-wmls run UNIT.wmlsc|SRC.wmls 'function(args)'
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/mx-wmls/console_host.h"
#include "wmlscript/wsc.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: mx-wmls compile SRC.wmls -o OUT.wmlsc\n"
               "       mx-wmls run UNIT.wmlsc|SRC.wmls 'function(args)'\n");
  return 2;
}

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Compiles `source`; prints the compiler's message and returns false on an error.
bool Compile(const std::string& source, std::vector<uint8_t>& unit) {
  WscCompilerHandle compiler = WscCreateCompiler();
  const uint8_t* bytes = nullptr;
  int32_t length = static_cast<int32_t>(source.size());
  const char* error = nullptr;
  int code = WscCompile(compiler, source.c_str(), &bytes, &length, &error);
  bool ok = code == 0;
  if (ok) unit.assign(bytes, bytes + length);
  else std::fprintf(stderr, "%s\n", error ? error : "");
  WscFreeCompiler(compiler);
  return ok;
}

const char* TypeName(uint8_t tag) {
  static const char* const kNames[] = {"string", "boolean", "integer", "float", "string", "invalid", "none"};
  return tag < 7 ? kNames[tag] : "none";
}

int RunCommand(const std::string& path, const std::string& call) {
  std::string data;
  if (!ReadFile(path, data)) {
    std::fprintf(stderr, "mx-wmls: cannot read %s\n", path.c_str());
    return 2;
  }
  std::vector<uint8_t> unit;
  bool isSource = path.size() >= 5 && path.compare(path.size() - 5, 5, ".wmls") == 0;
  if (isSource) {
    if (!Compile(data, unit)) return 1;
  } else {
    unit.assign(data.begin(), data.end());
  }
  wscHandle h = WscCreateInterpreter();
  ConsoleHost host(path);
  host.Install(h);
  std::string callText = path + "#" + call;
  int ok = WscRunUnit(h, unit.data(), static_cast<uint32_t>(unit.size()), callText.c_str());
  int32_t code = 0;
  const char* text = nullptr;
  WscGetLastError(h, &code, &text);
  if (ok) {
    const char* value = wsc::ValueText(h->result);
    std::printf("result: %s %s\n", TypeName(h->result.tag), value ? value : "");
  } else {
    std::printf("error: %d %s\n", code, text ? text : "");
  }
  WscFreeInterpreter(h);
  std::fflush(stdout);
  return ok ? 0 : (code > 0 ? code : 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "compile") {
    std::string in, out;
    for (int i = 2; i < argc; ++i) {
      if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) out = argv[++i];
      else in = argv[i];
    }
    if (in.empty() || out.empty()) return Usage();
    std::string source;
    if (!ReadFile(in, source)) {
      std::fprintf(stderr, "mx-wmls: cannot read %s\n", in.c_str());
      return 2;
    }
    std::vector<uint8_t> unit;
    if (!Compile(source, unit)) return 1;
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(unit.data()), static_cast<std::streamsize>(unit.size()));
    if (!file) {
      std::fprintf(stderr, "mx-wmls: cannot write %s\n", out.c_str());
      return 2;
    }
    return 0;
  }
  if (command == "run" && argc == 4) return RunCommand(argv[2], argv[3]);
  return Usage();
}
