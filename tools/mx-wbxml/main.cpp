// mx-wbxml FILE|-: decodes a WBXML document to XML text on standard output and
// prints the document's charset on standard error.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "loading/page_loader/page_loader.h"
#include "stack/wbxml/bounded_decoding.h"
#include "tools/common/help_option.h"
#include "tools/common/host_file.h"
#include "tools/common/standard_output.h"
#include "tools/common/tool_main.h"

namespace {

constexpr const char kUsage[] =
    "usage: mx-wbxml FILE|-\n"
    "  Decodes a WBXML document (a file, or - for standard input) to XML on standard\n"
    "  output and prints its charset (MIBenum) on standard error. It reads and writes\n"
    "  no more than the browser does: a document of more than 20 MB, or one whose text\n"
    "  would pass 20 MB, is one the browser does not read.\n"
    "  Exit status: 0 decoded, 1 not a document the browser reads, or the standard output\n"
    "  cannot be written (or the tool failed), 2 a bad command line or a file that cannot\n"
    "  be read.\n";

int Decode(int argc, char** argv) {
  if (PrintUsageWhenAsked(argc, argv, kUsage)) return 0;
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string path = argv[1];
  std::string input;
  const HostFileRead read = ReadInputFile(path, PageLoader::kWmlcInputLimit, &input);
  if (read != HostFileRead::kRead) {
    const std::string problem =
        HostFileProblem(path, read, PageLoader::kWmlcInputLimit, "the browser decodes of a compiled deck");
    std::fprintf(stderr, "mx-wbxml: %s\n", problem.c_str());
    return read == HostFileRead::kTooLarge ? 1 : 2;
  }
  // The decoder answers nothing for nothing; the browser takes an empty
  // compiled deck for one it cannot decode, and so does the tool.
  if (input.empty()) {
    std::fprintf(stderr, "mx-wbxml: %s: the document is empty\n", path.c_str());
    return 1;
  }
  std::vector<char> output;
  int32_t charset = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
  const auto length = static_cast<uint32_t>(input.size());
  const WbxmlResult result = DecodeWbxmlWithin(bytes, length, length * 2 + 4096, PageLoader::kWmlcOutputLimit,
                                               &output, &charset);
  if (result == kWbxmlOutputFull) {
    std::fprintf(stderr, "mx-wbxml: %s: the decoded document is larger than the %u bytes the browser takes (%d)\n",
                 path.c_str(), static_cast<unsigned>(PageLoader::kWmlcOutputLimit), static_cast<int>(result));
    return 1;
  }
  if (result != kWbxmlOk) {
    std::fprintf(stderr, "mx-wbxml: %s: %s (%d)\n", path.c_str(), WbxmlResultText(result), static_cast<int>(result));
    return 1;
  }
  // A document that could not be printed has no charset to tell (the line
  // that says so is the tool's last).
  if (!WriteStandardOutput(std::string_view(output.data(), output.size())) || !FlushStandardOutput()) return 1;
  std::fprintf(stderr, "charset: %d\n", static_cast<int>(charset));
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return RunTool("mx-wbxml", 1, Decode, argc, argv); }
