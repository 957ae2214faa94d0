// A unit that declares who may call it lets in the decks inside its access
// domain and path and no other, as the server reads their addresses: a
// deck at /f///127.0.0.23:P/c.wml of the unit's own server 127.0.0.21 is
// not at 127.0.0.23 (its address relative to the unit, //127.0.0.23:P/c.wml,
// once let it in), and a deck at /wap/%2e%2e/evil/c.wml, which the server
// serves from /evil, is not under /wap (dot segments spelt with escapes
// once let it in), nor is one at /wap/..;/evil/c.wml, which servers that
// cut each segment's parameters before the dot segments serve from /evil
// (once let in as a folder "..;"), while one at /w%61p/%7Eu/c.wml is. Each deck's link runs
// the protected function of a unit compiled by Kannel's wmlsc, whose go to
// /ran.wml the logging peers see or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "shell/program/tests/test_site.h"

namespace {

struct Unit {
  const char* file;
  const char* pragma;
};

constexpr Unit kDomainUnit{"f/domain.wmlsc", "use access domain \"127.0.0.23\";"};
constexpr Unit kPathUnit{"f/path.wmlsc", "use access path \"/wap\";"};

enum class Site { kUnits, kAllowedDomain };

struct CallerCase {
  const char* name;
  Site site;           // that serves the deck
  const char* path;    // the deck is opened at; "$" stands for the units' site's port
  const char* file;    // the server serves that path from
  const Unit* unit;
  bool runs;           // the protected function
};

void PrintTo(const CallerCase& c, std::ostream* out) { *out << c.name; }

const CallerCase kCases[] = {
    {"HostAfterEmptySegments", Site::kUnits, "/f///127.0.0.23:$/c.wml", "f/127.0.0.23:$/c.wml", &kDomainUnit, false},
    {"UnitsOwnHost", Site::kUnits, "/f/c.wml", "f/c.wml", &kDomainUnit, false},
    {"AllowedDomain", Site::kAllowedDomain, "/c.wml", "c.wml", &kDomainUnit, true},
    {"AllowedPath", Site::kUnits, "/wap/c.wml", "wap/c.wml", &kPathUnit, true},
    {"EscapedUnreservedCharacters", Site::kUnits, "/w%61p/%7Eu/c.wml", "wap/~u/c.wml", &kPathUnit, true},
    {"EscapedDotSegment", Site::kUnits, "/wap/%2e%2e/evil/c.wml", "evil/c.wml", &kPathUnit, false},
    {"EscapedDotSegmentInCapitals", Site::kUnits, "/wap/%2E%2E/evil/c.wml", "evil/c.wml", &kPathUnit, false},
    {"HalfEscapedDotSegment", Site::kUnits, "/wap/.%2e/evil/c.wml", "evil/c.wml", &kPathUnit, false},
    {"EscapedSlashAfterDots", Site::kUnits, "/wap/..%2fevil/c.wml", "evil/c.wml", &kPathUnit, false},
    // Served from /evil by servers that cut each segment's parameters first, as the peer does.
    {"DotsWithEmptyParameter", Site::kUnits, "/wap/..;/evil/c.wml", "evil/c.wml", &kPathUnit, false},
    {"DotWithParameterBeforeDots", Site::kUnits, "/wap/.;/../evil/c.wml", "evil/c.wml", &kPathUnit, false},
    {"DotsWithParameter", Site::kUnits, "/wap/..;x/evil/c.wml", "evil/c.wml", &kPathUnit, false},
};

std::string WithPort(std::string text, int port) {
  const std::size_t at = text.find('$');
  if (at != std::string::npos) text.replace(at, 1, std::to_string(port));
  return text;
}

bool Holds(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class ScriptAccessProgramTest : public ::testing::TestWithParam<CallerCase> {};

TEST_P(ScriptAccessProgramTest, OnlyCallersInsideTheDomainAndPathRunTheUnit) {
  const CallerCase& c = GetParam();
  TestSite units(false, "127.0.0.21");
  TestSite allowed(false, "127.0.0.23");
  ASSERT_TRUE(units.Serving());
  ASSERT_TRUE(allowed.Serving());
  units.WriteCompiledScript(c.unit->file, std::string(c.unit->pragma) +
                                              "\nextern function f() {\n  WMLBrowser.go(\"/ran.wml\");\n}\n");
  TestSite& decks = c.site == Site::kUnits ? units : allowed;
  decks.Write(WithPort(c.file, units.Port()),
              WmlDeck("Caller", "<a href=\"" + units.Url("/") + c.unit->file + "#f()\">Run</a>"));
  for (const TestSite* site : {&units, &allowed}) site->Write("ran.wml", WmlDeck("Ran", "Ran"));
  const std::string deck = WithPort(c.path, units.Port());
  EXPECT_EQ(RunBrowser(decks.Url(deck), {"settle", "key DOWN", "key ENTER", "settle", "quit"}), 0);
  const std::vector<std::string> unitRequests = units.RequestLines();
  const std::vector<std::string> deckRequests = decks.RequestLines();
  ASSERT_TRUE(Holds(deckRequests, "GET " + deck)) << "the deck was not asked for";
  ASSERT_TRUE(Holds(unitRequests, "GET /" + std::string(c.unit->file))) << "the unit was not asked for";
  EXPECT_EQ(Holds(unitRequests, "GET /ran.wml") || Holds(allowed.RequestLines(), "GET /ran.wml"), c.runs);
}

INSTANTIATE_TEST_SUITE_P(Callers, ScriptAccessProgramTest, ::testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CallerCase>& info) { return std::string(info.param.name); });

}  // namespace
