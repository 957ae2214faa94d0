// mx-wbxml FILE|-: decodes a WBXML document to XML text on standard output and
// prints the document's charset on standard error.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "stack/wbxml/wbxml_decoder.h"
#include "tools/common/help_option.h"

namespace {

constexpr const char kUsage[] =
    "usage: mx-wbxml FILE|-\n"
    "  Decodes a WBXML document (a file, or - for standard input) to XML on standard\n"
    "  output and prints its charset (MIBenum) on standard error.\n"
    "  Exit status: 0 decoded, 1 not a document the browser reads, 2 a bad command\n"
    "  line or a file that cannot be read.\n";

// The output buffer starts at twice the input and doubles while it is too
// small, up to this bound.
constexpr size_t kMaxOutput = size_t{1} << 30;

bool ReadAll(FILE* file, std::vector<uint8_t>* data) {
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) data->insert(data->end(), chunk, chunk + n);
  return !std::ferror(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (PrintUsageWhenAsked(argc, argv, kUsage)) return 0;
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const char* path = argv[1];
  bool fromStdin = std::strcmp(path, "-") == 0;
  FILE* file = fromStdin ? stdin : std::fopen(path, "rb");
  if (!file) {
    std::fprintf(stderr, "mx-wbxml: %s: %s\n", path, std::strerror(errno));
    return 2;
  }
  std::vector<uint8_t> input;
  bool read = ReadAll(file, &input);
  if (!fromStdin) std::fclose(file);
  if (!read || input.size() > UINT32_MAX) {
    std::fprintf(stderr, "mx-wbxml: %s: cannot read the document\n", path);
    return 2;
  }
  // The decoder answers nothing for nothing; the browser takes an empty
  // compiled deck for one it cannot decode, and so does the tool.
  if (input.empty()) {
    std::fprintf(stderr, "mx-wbxml: %s: the document is empty\n", path);
    return 1;
  }

  std::vector<char> output;
  size_t capacity = input.size() * 2 + 4096;
  WbxmlResult result;
  uint32_t length;
  int32_t charset = 0;
  for (;;) {
    output.resize(capacity);
    length = static_cast<uint32_t>(capacity);
    result = DecodeWbxml(input.data(), static_cast<uint32_t>(input.size()), output.data(), &length,
                         &charset);
    if (result != kWbxmlOutputFull || capacity >= kMaxOutput) break;
    capacity = std::min(capacity * 2, kMaxOutput);
  }
  if (result != kWbxmlOk) {
    std::fprintf(stderr, "mx-wbxml: %s: %s (%d)\n", path, WbxmlResultText(result), static_cast<int>(result));
    return 1;
  }
  if (std::fwrite(output.data(), 1, length, stdout) != length || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "mx-wbxml: cannot write the output\n");
    return 2;
  }
  std::fprintf(stderr, "charset: %d\n", static_cast<int>(charset));
  return 0;
}
