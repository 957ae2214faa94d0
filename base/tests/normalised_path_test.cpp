// Paths read as a server reads them: escapes of unreserved characters
// decoded, dot segments and empty ones gone, and no answer for a path that
// servers read in two ways.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/url/normalised_path.h"

namespace {

TEST(NormalisedPath, IsThePathAServerServes) {
  const struct {
    const char* path;
    const char* normalised;  // null: servers read it in two ways
  } kCases[] = {
      {"/", "/"},
      {"", "/"},
      {"/wap/deck.wml", "/wap/deck.wml"},
      {"/wap/", "/wap"},
      {"/wap//deck.wml", "/wap/deck.wml"},
      {"/wap/./x/../deck.wml", "/wap/deck.wml"},
      {"/wap/..", "/"},
      {"/../../wap", "/wap"},
      {"/wap//../evil", "/evil"},
      // Dot segments spelt with escapes.
      {"/wap/%2e%2e/evil/x.wml", "/evil/x.wml"},
      {"/wap/%2E%2E/evil/x.wml", "/evil/x.wml"},
      {"/wap/.%2e/evil/x.wml", "/evil/x.wml"},
      {"/wap/%2e./evil/x.wml", "/evil/x.wml"},
      {"/wap/%2e/x.wml", "/wap/x.wml"},
      // Other unreserved characters, decoded; reserved ones kept escaped in upper case.
      {"/w%61p/%7Euser/a%2Db%5fc", "/wap/~user/a-b_c"},
      {"/wap/a%20b%3f", "/wap/a%20b%3F"},
      {"/wap/%252e%252e/x", "/wap/%252e%252e/x"},
      {"/wap/100%/%4", "/wap/100%/%4"},
      {"/wap/%zz", "/wap/%zz"},
      // Separators that some servers take and others do not.
      {"/wap/..%2fevil/x.wml", nullptr},
      {"/wap/%2F../x", nullptr},
      {"/wap/..%5cevil", nullptr},
      {"/wap/..\\evil", nullptr},
      // Dot segments and empty ones that carry parameters, which some servers cut first.
      {"/wap/..;/evil/x.wml", nullptr},
      {"/wap/.;/../evil/x.wml", nullptr},
      {"/wap/..;x/evil/x.wml", nullptr},
      {"/wap/%2e%2e;/evil/x.wml", nullptr},
      {"/wap/..%3b/evil/x.wml", nullptr},
      {"/wap/;x/../evil", nullptr},
      // Parameters of other segments are part of them.
      {"/wap;v=1/x.wml", "/wap;v=1/x.wml"},
      {"/wap/a..;b/x.wml", "/wap/a..;b/x.wml"},
  };
  for (const auto& c : kCases) {
    const std::optional<std::string> normalised = NormalisedPath(c.path);
    if (c.normalised == nullptr) {
      EXPECT_FALSE(normalised) << c.path << " gave " << normalised.value_or("");
    } else {
      EXPECT_EQ(normalised.value_or("(none)"), c.normalised) << c.path;
    }
  }
}

}  // namespace
