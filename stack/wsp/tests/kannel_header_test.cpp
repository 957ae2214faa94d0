// Kannel's header test data (installed by kannel-extras) through our encoder
// and back through our decoder. The file is read where Debian installs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "stack/wsp/header_decoder.h"
#include "stack/wsp/header_encoder.h"
#include "stack/wsp/tests/wsp_test_support.h"

namespace {

const char kHeaderTest[] = "/usr/lib/kannel/test/header_test";

// One case of the file: an input line and the lines it should come back as.
struct Group {
  int line;
  std::string input;
  std::vector<std::string> expected;
};

std::vector<Group> ReadGroups() {
  std::ifstream file(kHeaderTest);
  std::vector<Group> groups;
  std::string text;
  for (int number = 1; std::getline(file, text); ++number) {
    if (text.size() < 2 || text[1] != ' ') continue;
    std::string body = text.substr(2);
    if (text[0] == '|') {
      groups.push_back({number, body, {body}});
    } else if (text[0] == '<') {
      groups.push_back({number, body, {}});
    } else if (text[0] == '>' && !groups.empty()) {
      groups.back().expected.push_back(body);
    }
  }
  return groups;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    if (end > start) lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

std::string Name(const std::string& line) { return line.substr(0, line.find(':')); }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return tolower(x) == tolower(y); });
}

TEST(KannelHeaderData, IsInstalled) {
  std::ifstream file(kHeaderTest);
  ASSERT_TRUE(file.good()) << kHeaderTest << " is missing: install kannel-extras";
  EXPECT_GT(ReadGroups().size(), 100u);
}

// Lines whose values our encoder refuses by rule; every other line must encode.
struct Refusal {
  const char* prefix;
  const char* why;
};
const Refusal kRefused[] = {
    {"Allow: something", "Allow takes only the methods Get to Put"},
    {"Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==, Digest",
     "Basic credentials run to the next blank, so the comma is part of the Base64"},
    {"Cache-Control: min-fresh= 5000, min-fresh  =0", "a directive must be followed directly by ="},
    {"Cache-Control: public, private = ", "a directive must be followed directly by ="},
    {"Cache-Control: private=\"*\"", "a directive's value must be a number"},
    {"Content-Encoding: compress;q=0.5", "a content coding takes no parameters"},
    {"Range: bytes = 50-", "a byte range needs its last position"},
    {"Transfer-Encoding: foo; level=3", "a transfer coding takes no parameters"},
};

TEST(KannelHeaderData, EveryLineEncodesInEveryVersion) {
  std::vector<Group> groups = ReadGroups();
  ASSERT_FALSE(groups.empty());
  for (int version = kWspEncoding12; version <= kWspEncoding15; ++version) {
    for (const Group& g : groups) {
      BufferPtr buffer = NewBuffer();
      int32_t result = EncodeWspHeaders(g.input.c_str(), buffer.get(), version);
      bool refused = std::any_of(std::begin(kRefused), std::end(kRefused), [&](const Refusal& r) {
        return g.input.rfind(r.prefix, 0) == 0;
      });
      if (refused) {
        EXPECT_GT(result, 0) << "line " << g.line << ": " << g.input;
      } else {
        EXPECT_EQ(result, 0) << "line " << g.line << " (version " << version << "): " << g.input
                             << "\n  fault at: " << g.input.substr(result > 0 ? result - 1 : 0);
      }
    }
  }
}

// Fields that go out in binary and that the decoder reads back; the others
// travel as text (or have no decoder) and prove nothing here.
const char* const kBinaryRoundTrip[] = {
    "Cache-Control", "Connection", "Content-Encoding", "Content-Language", "Content-Length",
    "Content-Location", "Content-MD5", "Content-Range", "Content-Type", "Date", "Expires",
    "Last-Modified", "Pragma", "Transfer-Encoding", "Upgrade", "Via", "X-Wap-Application-Id",
    "X-Wap-Content-URI", "X-Wap-Initiator-URI", "Accept-Application", "Bearer-Indication",
    "Profile", "Profile-Diff", "Content-ID",
};

// The values of all lines, joined as one list, without case and quotes: our
// encoder sends some lists (Via, Pragma) as one text where Kannel splits them.
std::string Values(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) {
    size_t colon = line.find(':');
    size_t value = line.find_first_not_of(' ', colon + 1);
    if (!joined.empty()) joined += ", ";
    if (value != std::string::npos) joined += line.substr(value);
  }
  std::string normal;
  for (char c : joined) {
    if (c != '"') normal += static_cast<char>(tolower(static_cast<unsigned char>(c)));
  }
  return normal;
}

TEST(KannelHeaderData, DecodedFieldsRoundTrip) {
  std::vector<Group> groups = ReadGroups();
  ASSERT_FALSE(groups.empty());
  for (int version = kWspEncoding12; version <= kWspEncoding15; ++version) {
    int compared = 0;
    for (const Group& g : groups) {
      if (g.expected.empty()) continue;
      bool binary = std::any_of(std::begin(kBinaryRoundTrip), std::end(kBinaryRoundTrip),
                                [&](const char* name) { return SameIgnoringCase(Name(g.input), name); });
      BufferPtr encoded = NewBuffer();
      if (!binary || EncodeWspHeaders(g.input.c_str(), encoded.get(), version) != 0) continue;
      BufferPtr text = NewBuffer();
      // Values the decoder does not know (request-only cache directives)
      // end the block early; only complete decodes are compared.
      if (DecodeWspHeaders(encoded->Data(), encoded->Size(), text.get(), version) != 0) continue;
      std::vector<std::string> decoded = Lines(TextOf(*text));
      ASSERT_FALSE(decoded.empty()) << g.input;
      for (const std::string& line : decoded) {
        EXPECT_TRUE(SameIgnoringCase(Name(line), Name(g.expected[0]))) << line;
      }
      EXPECT_EQ(Values(decoded), Values(g.expected)) << "line " << g.line << " (version " << version
                                                      << "): " << g.input;
      ++compared;
    }
    EXPECT_GE(compared, 25) << "version " << version;
  }
}

}  // namespace
