/*
 * Checks the tree that comes out of parser events, above all how broken pages are repaired. Built
 * runs a page through the parser into a ParseTreeBuilder, and DumpTree turns the result into
 * indented text that the tests compare. The builder is also given the source, since it takes the
 * content of script and style from there as raw text. Most repairs are rows of one table; the
 * tests after it look at form ownership, the card and title queries, building without a parser,
 * threads and very deep pages. The tree belongs to the builder, so element pointers end with the
 * Built object.
 */
#include "markup/tree/parse_tree_builder.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "markup/parser/markup_parser.h"
#include "testing/tree_dump.h"

namespace {

// Parses a page on construction and keeps all that the tree depends on. Members are initialised in
// the order of their declaration, which matters here: source points into text, and builder points
// at source. Copying or moving the object would leave the pointers at the old one, so it is built
// where it stays.
struct Built {
  explicit Built(const std::string& page)
      : text(page), source(text.data(), text.size()), builder(&source) {
    MarkupParser parser;
    // The builder reads from the same source as the parser, so both share one position in the
    // page. The loop resumes for each stop at a declared encoding, and result keeps the final
    // code.
    int code = parser.Parse(source, &builder, true);
    while (code == kParseEncodingDeclared) code = parser.Resume();
    result = code;
  }
  std::string Dump() const { return DumpTree(builder.GetRoot()); }

  std::string text;
  CharSource source;
  ParseTreeBuilder builder;
  int result = 0;
};

// One page and the dump it must give. In the dump two spaces of indent mean one level, text stands
// in single quotes, and attributes are written as name={value}.
struct TreeCase {
  const char* name;
  const char* page;
  const char* tree;
};

// Lets GoogleTest show the case name in a failure, not the pointers of the struct.
void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name; }

class BuilderCases : public testing::TestWithParam<TreeCase> {};

TEST_P(BuilderCases, BuildsTree) {
  Built built(GetParam().page);
  // Even the most broken page here must parse to kParseOk, as repairing is the builder's work and
  // raises no error.
  EXPECT_EQ(built.result, kParseOk);
  EXPECT_EQ(built.Dump(), GetParam().tree);
}

// The bare p that closes many trees is the implied paragraph, added when a body or card meets its
// end tag; StartsWithParagraph has no such tag and gets none. That page also shows the missing
// html and body being supplied, with the opening p itself left out. Names with wml: come from the
// deck context, so align in a deck is dumped as wml:align. An element refused at its place is
// dropped while its text goes to the element that is open, as the x of the font row does. Only the
// exact end tag, in any case, ends a script.
INSTANTIATE_TEST_SUITE_P(
    Repairs, BuilderCases,
    testing::Values(
        TreeCase{"XhtmlPage",
                 "<html><head><title>T</title></head><body><p>Hi</p></body></html>",
                 "html\n  head\n    title\n      'T'\n  body\n    p\n      'Hi'\n    p\n"},
        TreeCase{"NamesAreLowerCased", "<HTML><BODY Class=x><P>Hi</P></BODY></HTML>",
                 "html\n  body class={x}\n    p\n      'Hi'\n    p\n"},
        TreeCase{"StartsWithParagraph", "<p>Hi</p>", "html\n  body\n    'Hi'\n"},
        TreeCase{"ParagraphAttributesOfferedToRoot", "<p xml:lang=en id=a>Hi</p>",
                 "html xml:lang={en}\n  body\n    'Hi'\n"},
        TreeCase{"StartsWithBody", "<body>x</body>", "html\n  body\n    'x'\n    p\n"},
        TreeCase{"WmlDeck",
                 "<wml><card id=\"c1\" title=\"One\"><p align=\"center\">Hi</p></card></wml>",
                 "wml\n  wml:card id={c1} title={One}\n    p wml:align={center}\n      'Hi'\n"
                 "    p\n"},
        TreeCase{"WmlTasks",
                 "<wml><template><do type=\"prev\"><prev/></do></template><card>"
                 "<do type=\"accept\" label=\"Go\"><go href=\"#b\" method=\"post\">"
                 "<postfield name=\"n\" value=\"$(v)\"/></go></do>"
                 "<p><anchor>Next<go href=\"#b\"/></anchor></p></card></wml>",
                 // do may not stand in a template: the root takes it
                 "wml\n  wml:template\n  wml:do wml:type={prev}\n    wml:prev\n"
                 "  wml:card\n    wml:do wml:type={accept} label={Go}\n"
                 "      wml:go href={#b} method={post}\n"
                 "        wml:postfield wml:name={n} wml:value={$(v)}\n"
                 "    p\n      wml:anchor\n        'Next'\n        wml:go href={#b}\n    p\n"},
        TreeCase{"TextAfterHtmlMakesBody", "<html> hello <p>x</p>",
                 "html\n  body\n    ' hello '\n    p\n      'x'\n"},
        TreeCase{"BlanksAfterHtmlDropped", "<html>  \n <head></head></html>", "html\n  head\n"},
        TreeCase{"HighBytesAfterHtmlDropped", "<html>\xc3\xa9<head></head></html>",
                 "html\n  head\n"},
        TreeCase{"BlockClosesNothing",
                 "<body><p><b>x<ul><li>y</li></ul>z</b>w</p></body>",
                 "html\n  body\n    p\n      b\n        'x'\n    ul\n      li\n        'y'\n"
                 "    'z'\n    'w'\n    p\n"},
        TreeCase{"UnknownElementDropped", "<body><font color=red>x</font></body>",
                 "html\n  body\n    'x'\n    p\n"},
        TreeCase{"TitleInBodyGoesToHead",
                 "<html><head></head><body><p><title>T</title>x</p></body>",
                 "html\n  head\n    title\n      'T'\n  body\n    p\n"},
        TreeCase{"TitleInBodyWithoutHeadDropped", "<body><p><title>T</title>x</p>",
                 "html\n  body\n    p\n      'T'\n      'x'\n"},
        TreeCase{"FormInTable",
                 "<body><table><form><tr><td>x</td></tr></form></table></body>",
                 "html\n  body\n    table\n      form\n      tr\n        td\n          'x'\n"
                 "    p\n"},
        TreeCase{"SecondBodyAddsAttributes", "<body id=a><p>x</p><body id=b class=c>",
                 "html\n  body id={a} id={b} class={c}\n    p\n      'x'\n"},
        TreeCase{"SelfClosingScriptReadsToTheEnd",
                 "<html><head><script type=\"text/javascript\"/></head><body>x</body></html>",
                 "html\n  head\n    script type={text/javascript}\n"
                 "      '</head><body>x</body></html>'\n"},
        TreeCase{"ScriptEndTagInCapitals",
                 "<body><script>if (a<b) x();</SCRIPT><p>y</p></body>",
                 "html\n  body\n    script\n      'if (a<b) x();'\n    p\n      'y'\n    p\n"},
        TreeCase{"ScriptEndTagWithBlank", "<body><script>a</script >b</script>c</body>",
                 "html\n  body\n    script\n      'a</script >b'\n    'c'\n    p\n"},
        TreeCase{"StyleText", "<html><head><style>p{color:red}</style></head></html>",
                 "html\n  head\n    style\n      'p{color:red}'\n"},
        TreeCase{"StrayEndTag", "<body><p>x</b>y</p></body>",
                 "html\n  body\n    p\n      'x'\n      'y'\n    p\n"},
        TreeCase{"EndTagClosesDescendants", "<body><div><p><b>x</div>y</body>",
                 "html\n  body\n    div\n      p\n        b\n          'x'\n    'y'\n    p\n"},
        TreeCase{"TextRunsAreNotMerged", "<body>a<!-- c -->b<![CDATA[c]]></body>",
                 "html\n  body\n    'a'\n    'b'\n    'c'\n    p\n"},
        // A deck has no body: a task element standing where the DTD has no
        // place for it is dropped, and the card keeps the rest of its content.
        TreeCase{"SetvarInParagraphKeepsTheRest",
                 "<wml><card><p>one <setvar name=\"x\" value=\"1\"/>two</p></card></wml>",
                 "wml\n  wml:card\n    p\n      'one '\n      'two'\n    p\n"},
        TreeCase{"NoopInAnchorKeepsTheRest",
                 "<wml><card><p><anchor>Go<noop/> on<go href=\"#b\"/></anchor> after</p></card></wml>",
                 "wml\n  wml:card\n    p\n      wml:anchor\n        'Go'\n        ' on'\n"
                 "        wml:go href={#b}\n      ' after'\n    p\n"},
        TreeCase{"SetvarInCardKeepsTheCards",
                 "<wml><card id=\"a\"><setvar name=\"x\" value=\"1\"/><p>kept</p></card>"
                 "<card id=\"b\"><p>b</p></card></wml>",
                 "wml\n  wml:card id={a}\n    p\n      'kept'\n    p\n  wml:card id={b}\n    p\n      'b'\n    p\n"},
        TreeCase{"SetvarAndNoopWhereTheyBelong",
                 "<wml><card><do type=\"accept\"><noop/></do><p><anchor>x<go href=\"#b\">"
                 "<setvar name=\"v\" value=\"1\"/></go></anchor></p></card></wml>",
                 "wml\n  wml:card\n    wml:do wml:type={accept}\n      wml:noop\n    p\n      wml:anchor\n"
                 "        'x'\n        wml:go href={#b}\n          wml:setvar wml:name={v} wml:value={1}\n    p\n"},
        TreeCase{"WmlBodyClosesOpenCard", "<wml><card><p>a<body>b</body></p></card></wml>",
                 "wml\n  wml:card\n    p\n      'a'\n  body\n    'b'\n    p\n"},
        TreeCase{"EmptyDocument", "", ""},
        TreeCase{"OnlyBlanks", "   ", ""},
        TreeCase{"TextOnly", "<!-- x -->hello<", "html\n  body\n    'hello'\n"}),
    [](const testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

// Placement in the tree and ownership by the form differ here. The form end tag does not close the
// element, so the p, the second input and the select still become its children, but only the input
// read before that tag is listed as a control.
TEST(ParseTreeBuilder, FormEndTagLeavesFormOpen) {
  Built built("<body><form action=\"/s\"><input name=a></form><p>x</p><input name=b>"
              "<select name=c><option>1</option></select></body>");
  EXPECT_EQ(built.Dump(),
            "html\n  body\n    form action={/s}\n      input name={a}\n      p\n        'x'\n"
            "      input name={b}\n      select name={c}\n        option\n          '1'\n"
            "    p\n");
  const Element* body = built.builder.GetRoot()->Children()[0].get();
  // The cast is valid because the dump compared above shows the form as the first child of body.
  const auto* form = static_cast<const FormElement*>(body->Children()[0].get());
  ASSERT_EQ(form->Controls().size(), 1u);
  EXPECT_STREQ(form->Controls()[0]->GetAttribute(AttrName, ""), "a");
  EXPECT_EQ(form->Controls()[0]->OwnerForm(), form);
  // Child 2 is the input named b, after the input a at 0 and the p at 1. It lies inside the form
  // element and has no owner.
  EXPECT_EQ(form->Children()[2]->OwnerForm(), nullptr);
}

// A form end tag leaves the form open, so a later control lands in the inner
// form element but belongs to the outer form.
TEST(ParseTreeBuilder, NestedForms) {
  // The first form end tag belongs to f2, so f2 owns a. From there on f1 is the current owner
  // again, although f2 is still the element that takes new children.
  Built built("<body><form id=f1><form id=f2><input name=a></form><input name=b></form></body>");
  EXPECT_EQ(built.Dump(),
            "html\n  body\n    form id={f1}\n      form id={f2}\n        input name={a}\n"
            "        input name={b}\n    p\n");
  const Element* body = built.builder.GetRoot()->Children()[0].get();
  const auto* outer = static_cast<const FormElement*>(body->Children()[0].get());
  const auto* inner = static_cast<const FormElement*>(outer->Children()[0].get());
  ASSERT_EQ(inner->Controls().size(), 1u);
  EXPECT_STREQ(inner->Controls()[0]->GetAttribute(AttrName, ""), "a");
  ASSERT_EQ(outer->Controls().size(), 1u);
  EXPECT_STREQ(outer->Controls()[0]->GetAttribute(AttrName, ""), "b");
}

// Asks for title, base address and cards on a page, a deck and an empty document. FindCard falls
// back to a default when the name is not found, so only HasCard can tell whether a name exists.
TEST(ParseTreeBuilder, Queries) {
  Built page("<html><head><title>Hello</title><base href=\"http://h/d/\"/></head>"
             "<body id=main>x</body></html>");
  EXPECT_STREQ(page.builder.GetTitle(), "Hello");
  EXPECT_STREQ(page.builder.GetBaseHref(), "http://h/d/");
  // A page has no cards, so its body takes the role: it is what FindCard gives, and its id is the
  // name that HasCard knows.
  EXPECT_EQ(page.builder.FindCard(nullptr)->Id(), ElemBody);
  EXPECT_TRUE(page.builder.HasCard("main"));
  EXPECT_TRUE(page.builder.HasCard(""));
  EXPECT_FALSE(page.builder.HasCard("other"));

  // The head stands before the cards, so the first card is not the first child of the root and the
  // search has to pass over it.
  Built deck("<wml><head><access/></head><card id=\"a\"/><card id=\"b\">x</card></wml>");
  EXPECT_STREQ(deck.builder.GetTitle(), "");
  EXPECT_STREQ(deck.builder.GetBaseHref(), "");
  EXPECT_STREQ(deck.builder.FindCard("b")->GetAttribute(AttrId, ""), "b");
  // Names are compared with their case: B is not b, and the answer is the first card, a.
  EXPECT_STREQ(deck.builder.FindCard("B")->GetAttribute(AttrId, ""), "a");
  EXPECT_STREQ(deck.builder.FindCard(nullptr)->GetAttribute(AttrId, ""), "a");
  EXPECT_TRUE(deck.builder.HasCard("b"));
  EXPECT_FALSE(deck.builder.HasCard("c"));

  // Without a root the queries still work: pointers come back null, HasCard is false even for the
  // empty name, and the title is an empty string.
  Built empty("");
  EXPECT_EQ(empty.builder.GetRoot(), nullptr);
  EXPECT_EQ(empty.builder.FindCard(nullptr), nullptr);
  EXPECT_FALSE(empty.builder.HasCard(""));
  EXPECT_STREQ(empty.builder.GetTitle(), "");

  // A title in a head that follows the body is not reported.
  Built titleLater("<html><body>x</body><head><title>T</title></head></html>");
  EXPECT_STREQ(titleLater.builder.GetTitle(), "");
}

// Drives the callbacks by hand, as a caller with plain text can do. The null source is enough here
// because html, body and pre take their content from events; script and style are the elements
// that read from the source.
TEST(ParseTreeBuilder, PlainTextDrivenWithoutParser) {
  ParseTreeBuilder builder(nullptr);
  const ParseAttributes none;
  // The arguments follow the parser's own form: an empty namespace and the same string as local
  // and qualified name.
  for (const char* name : {"html", "body", "pre"}) builder.StartElement("", name, name, none);
  // Characters takes its bytes as text, so the angle brackets stay in the run and start no
  // element.
  const std::string text = "line 1\n<not markup>\n";
  builder.Characters(text.data(), text.size());
  // End events come in reverse order, innermost first. The one for body adds the implied paragraph
  // seen in the dump.
  for (const char* name : {"pre", "body", "html"}) builder.EndElement("", name, name);
  EXPECT_EQ(DumpTree(builder.GetRoot()),
            "html\n  body\n    pre\n      'line 1\n<not markup>\n'\n    p\n");
  builder.SetCodePage(65001);
  builder.SetGdiCharset(0);
  EXPECT_EQ(builder.CodePage(), 65001);
}

// Pages are parsed on the stack's callback threads, several at once.
TEST(ParseTreeBuilder, ParsesOnManyThreadsAtOnce) {
  const std::string page =
      "<wml><card id=\"a\"><p align=\"center\">Caf&#233; <b>x</b><select name=\"s\">"
      "<option value=\"1\">One</option></select></p></card></wml>";
  // Built before the threads start, as the result that each of them must reach.
  const std::string expected = Built(page).Dump();
  // Sized before the first thread starts and not resized after, so each thread can write its own
  // slot without a lock.
  std::vector<std::string> dumps(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < dumps.size(); ++t) {
    // The index is captured by value because the loop changes it while the thread is running.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) dumps[t] = Built(page).Dump();
    });
  }
  // Joining first makes the writes of the threads visible to the comparison below.
  for (std::thread& thread : threads) thread.join();
  for (const std::string& dump : dumps) EXPECT_EQ(dump, expected);
}

// Walks the tree with its own stack of pending elements, so a tree that grew far too deep makes
// the test fail on the number and not by exhausting the thread's stack. The order of the visit
// does not matter for a maximum. The root must not be null.
int MaxDepth(const Element* root) {
  int deepest = 0;
  std::vector<const Element*> pending{root};
  while (!pending.empty()) {
    const Element* e = pending.back();
    pending.pop_back();
    deepest = std::max(deepest, e->Depth());
    for (const auto& child : e->Children()) pending.push_back(child.get());
  }
  return deepest;
}

// One unit of nesting, repeated for every level. A unit may open several elements, so the table
// case asks for 300,000 nested elements from 100,000 levels.
struct DeepCase {
  const char* name;
  const char* open;
  const char* close;
  bool textAtLimit;  // whether the element at the depth limit may hold text
};

class DeepNesting : public testing::TestWithParam<DeepCase> {};

// Pages nested 100,000 levels deep are parsed, built and destroyed; the tree
// stays within the depth limit and the text after the nesting is kept.
TEST_P(DeepNesting, StaysWithinDepthLimit) {
  const DeepCase& c = GetParam();
  constexpr int kLevels = 100000;
  std::string page = "<html><body>";
  for (int i = 0; i < kLevels; ++i) page += c.open;
  page += "deep";
  // With an empty close string this adds nothing, and the page goes from the innermost text
  // straight to the last words and the body end tag.
  for (int i = 0; i < kLevels; ++i) page += c.close;
  page += "after</body></html>";
  // Held by pointer so that the whole tree can be destroyed at a chosen point within the test.
  auto built = std::make_unique<Built>(page);
  const Element* root = built->builder.GetRoot();
  ASSERT_NE(root, nullptr);
  // The extra level is for a text run, which is a child of the element that stands at the limit.
  EXPECT_LE(MaxDepth(root), ParseTreeBuilder::kMaxDepth + 1);
  const std::string dump = built->Dump();
  // The innermost text survives only if the element it ends up in may hold text. Nested tables
  // reach the limit at an element that may not, so there the text is dropped.
  EXPECT_EQ(dump.find("deep") != std::string::npos, c.textAtLimit);
  // This text comes after all the end tags, including those of elements that were not built for
  // lack of depth, and must still find a place.
  EXPECT_NE(dump.find("after"), std::string::npos);
  // Destroying the deep tree is part of the test, so it happens here and not unnoticed at the end
  // of the scope.
  built.reset();
}

// The cases differ in what the builder has to track: matched end tags, no end tags at all, two
// inline elements in turn, and tables with three elements to a level.
INSTANTIATE_TEST_SUITE_P(
    Pages, DeepNesting,
    testing::Values(DeepCase{"Divs", "<div>", "</div>", true},
                    DeepCase{"UnclosedDivs", "<div>", "", true},
                    DeepCase{"InlineMix", "<span><b>", "</b></span>", true},
                    DeepCase{"Tables", "<table><tr><td>", "</td></tr></table>", false}),
    [](const testing::TestParamInfo<DeepCase>& info) { return std::string(info.param.name); });

}  // namespace
