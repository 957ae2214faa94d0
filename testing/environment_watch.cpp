#include "testing/environment_watch.h"

#include <unistd.h>

#include <cstdio>

namespace {

std::map<std::string, std::string> Environment() {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::size_t equals = text.find('=');
    variables[text.substr(0, equals)] = equals == std::string::npos ? "" : text.substr(equals + 1);
  }
  return variables;
}

void Report(const ::testing::TestInfo& test, const std::string& name, const char* before, const char* after) {
  std::fprintf(stderr, "%s.%s left the environment changed: %s was %s, is %s\n", test.test_suite_name(),
               test.name(), name.c_str(), before, after);
}

}  // namespace

void EnvironmentWatch::OnTestStart(const ::testing::TestInfo&) { m_before = Environment(); }

void EnvironmentWatch::OnTestEnd(const ::testing::TestInfo& test) {
  const std::map<std::string, std::string> after = Environment();
  for (const auto& [name, value] : m_before) {
    const auto now = after.find(name);
    if (now == after.end()) {
      Report(test, name, ("\"" + value + "\"").c_str(), "unset");
      m_broken = true;
    } else if (now->second != value) {
      Report(test, name, ("\"" + value + "\"").c_str(), ("\"" + now->second + "\"").c_str());
      m_broken = true;
    }
  }
  for (const auto& [name, value] : after) {
    if (m_before.count(name) == 0) {
      Report(test, name, "unset", ("\"" + value + "\"").c_str());
      m_broken = true;
    }
  }
}
