// Shared pieces of the service tests: a private temporary folder, the
// environment set for one test, and reading what the stand-in handler recorded.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace services_test {

inline const char* HelperPath() { return SERVICES_HELPER; }

// A folder of mode 0700 removed at the end of the test.
struct TempFolder {
  std::string path;
  TempFolder() {
    char pattern[] = "/tmp/marlix-svc-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    path = pattern;
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// Sets environment variables for the life of the object and puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv& Set(const std::string& name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
      const char* old = getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    Apply(name, value);
    return *this;
  }
  ~ScopedEnv() {
    for (auto& [name, value] : saved_) Apply(name, value);
  }

 private:
  static void Apply(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

// The arguments the stand-in handler wrote, one per line; nothing when it did not run.
inline std::optional<std::vector<std::string>> RecordedArguments(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline unsigned Mode(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0xFFFF;
}

}  // namespace services_test
