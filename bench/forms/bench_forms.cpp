// The two body encoders on 4,000 fields and a 256 KiB file (within the
// 1 MiB a request carries), beside python's urllib.parse.urlencode and
// email.mime multipart on the same input in the same run; prints MB/s of
// body written and the ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "forms/encoding/form_encoder.h"
#include "testing/peer_process.h"
#include "testing/temp_device.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

constexpr int kFields = 4000;
constexpr std::size_t kUploadBytes = 256u << 10;

std::vector<std::pair<std::string, std::string>> MakeFields() {
  std::vector<std::pair<std::string, std::string>> fields;
  const char* values[] = {"plain", "two words & more", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", "a/b?c=d#e",
                          "0123456789abcdefghijklmnopqrstuvwxyz-_.!~*'()"};
  for (int i = 0; i < kFields; ++i) fields.emplace_back("field" + std::to_string(i), values[i % 5]);
  return fields;
}

struct Result {
  double seconds = 1e9;
  std::size_t bytes = 0;
};

}  // namespace

int main() {
  const int kRuns = 5;
  TempDevice device;
  std::string upload;
  upload.reserve(kUploadBytes);
  for (std::uint32_t i = 0; upload.size() < kUploadBytes; ++i) upload += static_cast<char>((i * 2654435761u) >> 24);
  device.WriteHost("\\upload.bin", upload);
  const auto fields = MakeFields();
  std::vector<std::pair<WideString, WideString>> wide;
  std::string fieldsText;
  for (const auto& [name, value] : fields) {
    wide.emplace_back(platform::ToWide(name), platform::ToWide(value));
    fieldsText += name + "\t" + value + "\n";
  }
  const std::string fieldsPath = device.Host("\\fields.txt").string();
  std::ofstream(fieldsPath, std::ios::binary) << fieldsText;

  Result url, multipart;
  for (int run = 0; run < kRuns; ++run) {
    for (bool multi : {false, true}) {
      std::string type = multi ? FormEncoder::kMultipartType : FormEncoder::kUrlEncodedType;
      std::string body;
      const auto start = Clock::now();
      auto encoder = FormEncoder::Create(type, 65001, body);
      for (const auto& [name, value] : wide) encoder->AddField(name, value);
      if (multi) encoder->AddField(u"upload", u"\\upload.bin", true);
      encoder->Finish();
      Result& result = multi ? multipart : url;
      result.seconds = std::min(result.seconds, Since(start));
      result.bytes = body.size();
      if (encoder->Failed()) {
        std::fprintf(stderr, "encoder failed\n");
        return 1;
      }
    }
  }

  std::string output;
  const int status = RunCommand({Python(), std::string(MARLIX_SOURCE_DIR) + "/bench/forms/form_encoders.py",
                                 fieldsPath, device.Host("\\upload.bin").string(), std::to_string(kRuns)},
                                "", &output);
  if (status != 0) {
    std::fprintf(stderr, "python encoders failed (%d)\n", status);
    return 1;
  }
  Result pyUrl, pyMultipart;
  char kind[32];
  double seconds = 0;
  std::size_t bytes = 0;
  for (std::size_t at = 0; at < output.size();) {
    const std::size_t end = output.find('\n', at);
    const std::string line = output.substr(at, end - at);
    if (std::sscanf(line.c_str(), "%31s %lf %zu", kind, &seconds, &bytes) == 3) {
      (std::string(kind) == "urlencoded" ? pyUrl : pyMultipart) = {seconds, bytes};
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  auto report = [](const char* what, const Result& ours, const Result& theirs) {
    const double oursRate = ours.bytes / ours.seconds / 1e6;
    const double theirRate = theirs.bytes / theirs.seconds / 1e6;
    std::printf("%-11s ours %8.3f ms %8.1f MB/s (%zu bytes) | python %8.3f ms %8.1f MB/s (%zu bytes) | ratio %.2f\n",
                what, ours.seconds * 1e3, oursRate, ours.bytes, theirs.seconds * 1e3, theirRate, theirs.bytes,
                theirs.seconds / ours.seconds);
  };
  std::printf("%d fields, %zu KiB file (best of %d runs; ratio = python time / ours)\n", kFields, kUploadBytes >> 10,
              kRuns);
  report("urlencoded", url, pyUrl);
  report("multipart", multipart, pyMultipart);
  return 0;
}
