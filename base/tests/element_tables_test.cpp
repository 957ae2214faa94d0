#include "base/tables/element_tables.h"
#include "testing/case_names.h"

#include <cstdio>
#include <map>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(ElementTables, NamesAndIdsRoundTrip) {
  for (int id = 0; id < kElementCount; ++id) EXPECT_EQ(ElementIdFromName(ElementName(id)), id);
  for (int id = 0; id < kAttributeCount; ++id)
    EXPECT_EQ(AttributeIdFromName(AttributeName(id)), id);
  EXPECT_EQ(ElementName(kElementCount), "");
  EXPECT_EQ(AttributeName(-1), "");
}

struct NameCase {
  const char* name;
  int element;
  int attribute;
};

TEST(ElementTables, LookupIsExactAndLowerCase) {
  const NameCase cases[] = {
      {"a", 1, -1},          {"wml", 67, -1},         {"wml:card", 70, -1},
      {"card", -1, -1},      {"A", -1, -1},           {"font", -1, -1},
      {"", 0, -1},           {"wml:timer", 81, -1},   {"abbr", 2, 0},
      {"xmlns:wml", -1, 95}, {"http-equiv", -1, 35},  {"HREF", -1, -1},
      {"title", 62, 65},     {"wml:value", -1, 91},   {"style", 57, 61},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ElementIdFromName(c.name), c.element) << c.name;
    EXPECT_EQ(ElementIdFromName(std::string(c.name)), c.element) << c.name;
    EXPECT_EQ(AttributeIdFromName(c.name), c.attribute) << c.name;
  }
  EXPECT_EQ(ElementIdFromName(static_cast<const char*>(nullptr)), ElemText);
  EXPECT_EQ(AttributeIdFromName(static_cast<const char*>(nullptr)), AttrUnknown);
}

struct ContentCase {
  int parent;
  int child;
  bool allowed;
};

TEST(ElementTables, ContentModel) {
  const ContentCase children[] = {
      {ElemA, ElemText, true},        {ElemA, ElemA, false},         {ElemA, ElemDiv, true},
      {ElemA, ElemWmlDo, false},      {ElemBody, ElemWmlTimer, true}, {ElemBody, ElemStyle, true},
      {ElemBody, ElemText, true},     {ElemForm, ElemForm, false},   {ElemForm, ElemP, true},
      {ElemMap, ElemArea, true},      {ElemMap, ElemText, false},    {ElemMap, ElemScript, false},
      {ElemMap, ElemP, true},         {ElemP, ElemTable, true},      {ElemP, ElemUl, false},
      {ElemP, ElemP, false},          {ElemTable, ElemTr, true},     {ElemTable, ElemForm, false},
      {ElemTd, ElemFieldset, false},  {ElemTd, ElemForm, true},      {ElemLabel, ElemLabel, false},
      {ElemLabel, ElemInput, true},   {ElemObject, ElemParam, true}, {ElemObject, ElemScript, false},
      {ElemWml, ElemWmlCard, true},   {ElemWml, ElemP, false},       {ElemHtml, ElemWmlCard, true},
      {ElemWmlDo, ElemWmlGo, true},   {ElemWmlGo, ElemWmlSetvar, true}, {ElemPre, ElemImg, false},
      {ElemText, ElemText, false},    {ElemBr, ElemText, false},     {ElemHead, ElemWmlAccess, true},
  };
  for (const auto& c : children)
    EXPECT_EQ(IsAllowedChild(c.parent, c.child), c.allowed ? c.child : -1)
        << ElementName(c.parent) << " > " << ElementName(c.child);

  const ContentCase attributes[] = {
      {ElemBr, AttrStyle, true},        {ElemBr, AttrXmlLang, false},
      {ElemHtml, AttrVersion, true},    {ElemWml, AttrVersion, true},
      {ElemP, AttrWmlAlign, true},      {ElemInput, AttrWmlEmptyok, true},
      {ElemWmlAnchor, AttrSize, true},  {ElemWmlAnchor, AttrHref, false},
      {ElemFrame, AttrStyle, false},    {ElemTd, AttrBgcolor, true},
      {ElemMeta, AttrHttpEquiv, true},  {ElemWmlTemplate, AttrId, false},
  };
  for (const auto& c : attributes)
    EXPECT_EQ(IsAllowedAttribute(c.parent, c.child), c.allowed ? c.child : -1)
        << ElementName(c.parent) << " @" << AttributeName(c.child);
  EXPECT_EQ(IsAllowedAttribute(ElemP, kAttributeCount), -1);
}

TEST(ElementTables, EmptyElementsAndWmlIds) {
  int empties = 0;
  for (int id = 0; id < kElementCount; ++id) empties += IsEmptyElement(id);
  // text, area, base, br, hr, img, input, link, meta, param and six WML elements
  EXPECT_EQ(empties, 16);
  EXPECT_TRUE(IsEmptyElement(ElemWmlSetvar));
  EXPECT_FALSE(IsEmptyElement(ElemWmlGo));
  EXPECT_FALSE(IsWmlElementId(ElemVar));
  EXPECT_TRUE(IsWmlElementId(ElemWml));
  EXPECT_TRUE(IsWmlElementId(ElemWmlTimer));
  EXPECT_FALSE(IsWmlElementId(kElementCount));
}

TEST(ElementTables, WmlNameMaps) {
  EXPECT_EQ(MapWmlElementName("card"), "wml:card");
  EXPECT_EQ(ElementIdFromName(MapWmlElementName("card")), ElemWmlCard);
  EXPECT_EQ(MapWmlElementName("timer"), "wml:timer");
  EXPECT_EQ(MapWmlElementName("p"), "p");
  EXPECT_EQ(MapWmlElementName("cards"), "cards");
  EXPECT_EQ(AttributeIdFromName(MapWmlAttributeName("value")), AttrWmlValue);
  EXPECT_EQ(MapWmlAttributeName("use-xml-fragments"), "wml:use-xml-fragments");
  EXPECT_EQ(MapWmlAttributeName("href"), "href");
  for (int id = 0; id < kAttributeCount; ++id) {
    int expected = id == AttrAlign   ? AttrWmlAlign
                   : id == AttrName  ? AttrWmlName
                   : id == AttrType  ? AttrWmlType
                   : id == AttrValue ? AttrWmlValue
                                     : id;
    EXPECT_EQ(RemapWmlAttributeId(id), expected);
  }
}

TEST(ElementTables, FindNoCase) {
  const char* line = "Content-Type: text/html; charset=utf-8";
  EXPECT_EQ(FindNoCase(line, "Text/Html"), line + 14);
  EXPECT_EQ(FindNoCase(line, "CHARSET"), line + 25);
  EXPECT_EQ(FindNoCase(line, "text/plain"), nullptr);
  EXPECT_EQ(FindNoCase("te", "text"), nullptr);
  EXPECT_EQ(FindNoCase(line, ""), line);
  EXPECT_EQ(FindNoCase(nullptr, "a"), nullptr);
}

// Python's own table of the HTML 4.01 entities is the reference.
TEST(EntityTable, MatchesHtml401) {
  FILE* p = popen("python3 -c \"import html.entities as h\n"
                  "for k, v in h.name2codepoint.items(): print(k, v)\"",
                  "r");
  ASSERT_NE(p, nullptr);
  std::map<std::string, int> reference;
  char name[32];
  int code;
  while (fscanf(p, "%31s %d", name, &code) == 2) reference[name] = code;
  ASSERT_EQ(pclose(p), 0) << "python3 is needed for this test";
  ASSERT_EQ(reference.size(), 252u);
  reference["apos"] = 39;
  reference["shy"] = 0;
  ASSERT_EQ(reference.size(), static_cast<std::size_t>(kEntityCount));
  for (const auto& [n, c] : reference) {
    std::u16string wide(n.begin(), n.end());
    EXPECT_EQ(FindEntity(wide.data(), wide.size()), c) << n;
  }
}

TEST(EntityTable, LookupNeedsTheWholeName) {
  EXPECT_EQ(FindEntity(u"eacute", 6), 233);
  EXPECT_EQ(FindEntity(u"Eacute", 6), 201);
  EXPECT_EQ(FindEntity(u"EACUTE", 6), -1);
  EXPECT_EQ(FindEntity(u"A", 1), -1);
  EXPECT_EQ(FindEntity(u"am", 2), -1);
  EXPECT_EQ(FindEntity(u"ampx", 3), 38);  // the length decides, not a terminator
  EXPECT_EQ(FindEntity(u"AElig", 5), 198);
  EXPECT_EQ(FindEntity(u"zwnj", 4), 8204);
  EXPECT_EQ(FindEntity(nullptr, 0), -1);
}

struct DecodeCase {
  std::u16string in;
  std::u16string out;
};

class DecodeEntitiesTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeEntitiesTest, DecodesInPlace) {
  const DecodeCase& c = GetParam();
  WideString text(c.in.begin(), c.in.end());
  EXPECT_EQ(std::u16string(DecodeEntities(text)), c.out);

  // The zero-terminated form gives the same text when the input has no NUL.
  if (c.in.find(u'\0') == std::u16string::npos) {
    std::u16string buffer = c.in;
    EXPECT_EQ(std::u16string(DecodeEntities(buffer.data())), c.out);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeEntitiesTest,
    testing::Values(
        DecodeCase{u"&lt;b&gt;", u"<b>"}, DecodeCase{u"&#x41;&#65;", u"AA"},
        DecodeCase{u"[&#X41;]", u"[]"},  // upper-case X reads base 10: no digits, 0
        DecodeCase{u"a&shy;b&#8203;c&#173;d&#0;e", u"abcde"},
        DecodeCase{u"&foo; AT&T", u"&foo; AT&T"}, DecodeCase{u"&eacute;&Eacute;", u"\u00e9\u00c9"},
        DecodeCase{u"&EACUTE;&A;&am;", u"&EACUTE;&A;&am;"}, DecodeCase{u"&shy;&amp;", u"&"},
        DecodeCase{u"&#65xyz;", u"A"}, DecodeCase{u"&amp;lt;", u"&lt;"},
        DecodeCase{u"a & b &amp; c", u"a & b & c"}, DecodeCase{u"x &amp y", u"x &amp y"},
        DecodeCase{u"&#;&#x;z", u"z"}, DecodeCase{u"&;", u"&;"},
        DecodeCase{u"&#x00041;&#0000066;", u"AB"},
        // Beyond U+FFFF: a surrogate pair, not a character cut to 16 bits.
        DecodeCase{u"&#x1F600;!", u"\U0001F600!"}, DecodeCase{u"&#65536;", u"\U00010000"},
        DecodeCase{u"&#x10FFFF;", u"\U0010FFFF"},
        // Values that name no character become U+FFFD; the rest of the text stays.
        DecodeCase{u"a&#x110000;b", u"a\uFFFDb"}, DecodeCase{u"a&#xD800;b", u"a\uFFFDb"},
        DecodeCase{u"&#xDFFF;", u"\uFFFD"},
        DecodeCase{u"a&#99999999999999999999999;b", u"a\uFFFDb"},
        DecodeCase{u"&#x100000000041;z", u"\uFFFDz"},
        // A reference cut to 16 bits used to end a zero-terminated text here.
        DecodeCase{u"&#65536;tail", u"\U00010000tail"}, DecodeCase{u"&#x20000;tail", u"\U00020000tail"},
        // A lone '&' ends the decoding but the text is kept whole.
        DecodeCase{u"&amp; & no semicolon", u"& & no semicolon"},
        DecodeCase{u"fish &amp chips; &lt;", u"fish &amp chips; <"},
        DecodeCase{std::u16string(u"a\0&amp;b", 8), std::u16string(u"a\0&b", 4)},
        DecodeCase{u"", u""}),
    [](const auto& info) { return CaseName(info.index, info.param.in); });

}  // namespace
