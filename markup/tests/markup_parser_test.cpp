/*
 * Checks the parser by the events it raises and the code it returns. A page is wrapped in a
 * CharSource, parsed into an EventRecorder, and the recorder's one-line log is compared with the
 * expected text, so order, text splits and attribute values are checked in one string. Most inputs
 * are rows of one table; the single tests after it cover what a lone Parse call cannot show, such
 * as resuming, using a parser twice, a null handler, and a handler that reads from the source
 * itself. The source refers to the page's bytes, so the page is declared before it and outlives
 * it.
 */
#include "markup/parser/markup_parser.h"

#include <string>

#include <gtest/gtest.h>

#include "markup/tests/event_recorder.h"

namespace {

// One page with the mode it is parsed in, the code Parse must return and the log it must leave.
// The name becomes part of the test name, so it must be unique in the table and made of letters,
// digits and underscores.
struct ParseCase {
  const char* name;
  // A std::string, not a char pointer, so that a page can contain zero bytes. Such rows pass their
  // length: the 10 in the first one counts 3 bytes of start tag, a, the zero, b and 4 bytes of end
  // tag.
  std::string input;
  bool lenient;
  // Written as a plain number, where 0 is the value of success. It is compared with the int that
  // Parse returns.
  int code;
  std::string events;
};

// GoogleTest finds this by argument type and uses it to print the parameter, so a failing case
// shows its name in place of the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class MarkupParserCases : public testing::TestWithParam<ParseCase> {};

// Calls Parse once and never Resume, so a page that declares an encoding after a valid version
// does not fit this table and has its own test. The log is compared for failing codes as well:
// events raised before an error stay raised, as in DoctypeAfterStartStrict, which returns 10 after
// the p element was already reported.
TEST_P(MarkupParserCases, RaisesEvents) {
  const ParseCase& c = GetParam();
  CharSource source(c.input.data(), c.input.size());
  EventRecorder recorder;
  MarkupParser parser;
  EXPECT_EQ(parser.Parse(source, &recorder, c.lenient), c.code);
  EXPECT_EQ(recorder.log, c.events);
  // The recorder clears this flag when an event has a namespace, or a local name that differs from
  // the qualified one, neither of which would show in the log.
  EXPECT_TRUE(recorder.namesAgree);
}

// Names for the third argument of Parse, so that the rows below can be read without counting
// booleans.
constexpr bool kLenient = true;
constexpr bool kStrict = false;

// Lenient mode gives a bare attribute its own name as value and steps over a malformed DOCTYPE,
// where strict mode returns a code. A broken XML declaration stops both: version 1.1 returns 12
// even when lenient. A zero byte in the page arrives as the byte ff, and the expected text is
// split after it because a following b would be read as a hex digit. The escaped question mark in
// InstructionNeedsOneQuestionMark avoids a trigraph. Brackets in the log mark single Characters
// calls, so a dropped less-than sign shows as two runs.
INSTANTIATE_TEST_SUITE_P(
    Markup, MarkupParserCases,
    testing::Values(
        // Text and tags
        ParseCase{"ReferencesStayUndecoded", "<p>a &amp; b</p>", kLenient, 0, "<p>[a &amp; b]</p>"},
        ParseCase{"SelfClosing", "<br/>", kLenient, 0, "<br></br>"},
        ParseCase{"SelfClosingWithAttribute", "<img src=\"a.png\"/>", kLenient, 0,
                  "<img src={a.png}></img>"},
        ParseCase{"CaseAndDuplicatesKept", "<P ID=\"a\" id='b'></P>", kLenient, 0,
                  "<P ID={a} id={b}></P>"},
        ParseCase{"BlanksAroundEquals", "<td width = 5\n height=\"6\" >x</td >", kLenient, 0,
                  "<td width={5} height={6}>[x]</td>"},
        ParseCase{"EmptyValue", "<option value=\"\">", kLenient, 0, "<option value={}>"},
        ParseCase{"QuotedGreaterThan", "<a title=\"x>y\" alt='a\"b'>t</a>", kLenient, 0,
                  "<a title={x>y} alt={a\"b}>[t]</a>"},
        ParseCase{"SlashEndsUnquotedValue", "<a href=foo/>", kLenient, 0, "<a href={foo}></a>"},
        ParseCase{"LessThanWithBlankIsText", "<p>a < b</p>", kLenient, 0, "<p>[a ][ b]</p>"},
        ParseCase{"EndTagWithJunk", "<b>x</b junk>y<i/>", kLenient, 0, "<b>[x]</b>[junk>y]<i></i>"},
        ParseCase{"TextAfterLastTagDropped", "<p>x</p>tail", kLenient, 0, "<p>[x]</p>"},
        ParseCase{"TextBeforeFirstTagDropped", "junk\n<p/>", kLenient, 0, "<p></p>"},
        ParseCase{"NulByteIsNotTheEnd", std::string("<p>a\0b</p>", 10), kLenient, 0,
                  "<p>[a\xff" "b]</p>"},
        ParseCase{"NulBytesInTagsAreNotTheEnd", std::string("<p title=\"a\0b\" id=c\0d>x</p>", 27), kLenient, 0,
                  "<p title={a\xff" "b} id={c\xff" "d}>[x]</p>"},
        ParseCase{"HighBytesPass", "<p>\xc3\xa9</p>", kLenient, 0, "<p>[\xc3\xa9]</p>"},
        // Attributes without values
        ParseCase{"BareAttributeLenient", "<input checked>", kLenient, 0,
                  "<input checked={checked}>"},
        ParseCase{"BareAttributeInsideLenient", "<input checked name=\"x\">", kLenient, 0,
                  "<input checked={checked} name={x}>"},
        ParseCase{"BareLastAttributeStrict", "<input checked>", kStrict, 0, "<input>"},
        ParseCase{"BareAttributeStrict", "<input checked name=\"x\">", kStrict, 3, ""},
        ParseCase{"UnquotedLenient", "<td width=5>", kLenient, 0, "<td width={5}>"},
        ParseCase{"EmptyUnquotedValue", "<a href=>link</a>", kLenient, 0, "<a href={}>[link]</a>"},
        ParseCase{"EmptyUnquotedValueBeforeBlank", "<p title= >text</p>", kLenient, 0, "<p title={}>[text]</p>"},
        ParseCase{"EmptyUnquotedValueThenAttribute", "<p title= id=x>t</p>", kLenient, 0,
                  "<p title={id=x}>[t]</p>"},
        ParseCase{"EmptyUnquotedValueStrict", "<a href=>link</a>", kStrict, 4, ""},
        ParseCase{"UnquotedStrict", "<td width=5>", kStrict, 4, ""},
        ParseCase{"StrictMessage", " \n<si><indication href=\"x\">Hi</indication></si>", kStrict, 0,
                  "<si><indication href={x}>[Hi]</indication></si>"},
        ParseCase{"StrictNeedsMarkupFirst", "hello<p/>", kStrict, 0, ""},
        // Comments, CDATA, processing instructions, declarations
        ParseCase{"Comment", "<p><!-- c <b> -->  x</p>", kLenient, 0, "<p>[x]</p>"},
        ParseCase{"CommentEndingInDashes", "<p><!-- c --->x</p>", kLenient, 0, "<p>[x]</p>"},
        ParseCase{"UnterminatedComment", "<p>x<!-- open", kLenient, 0, "<p>[x]"},
        ParseCase{"CData", "<p><![CDATA[<b>]]></p>", kLenient, 0, "<p>[<b>]</p>"},
        ParseCase{"CDataWithBrackets", "<p><![CDATA[a]]]]></p>", kLenient, 0, "<p>[a]]]</p>"},
        ParseCase{"CDataCutByTheEnd", "<p><![CDATA[abc]]", kLenient, 0, "<p>[abc]"},
        ParseCase{"ProcessingInstruction", "<?xml-stylesheet href=\"a.css\"?>\n<p/>", kLenient, 0,
                  "<p></p>"},
        ParseCase{"InstructionNeedsOneQuestionMark", "<?abcd ?\?> x ?><p/>", kLenient, 0,
                  "<p></p>"},
        ParseCase{"OtherDeclarationSkipped", "<!ELEMENT p ANY>  <p/>", kLenient, 0, "<p></p>"},
        ParseCase{"XmlDeclarationWithoutEncoding", "<?xml version=\"1.0\"?><p/>", kLenient, 0,
                  "<p></p>"},
        ParseCase{"XmlVersion11", "<?xml version=\"1.1\"?><p/>", kLenient, 12, ""},
        ParseCase{"XmlEncodingFirst", "<?xml encoding=\"UTF-8\" version=\"1.0\"?><p/>", kLenient,
                  5, ""},
        ParseCase{"XmlVersionWithoutValue", "<?xml version?><p/>", kLenient, 6, ""},
        ParseCase{"XmlEncodingWithoutValue", "<?xml version='1.0' encoding?><p/>", kLenient, 11,
                  ""},
        ParseCase{"XmlStandaloneIgnored", "<?xml version='1.0' standalone='yes'?><p/>", kLenient,
                  0, "<p></p>"},
        ParseCase{"EmptyXmlDeclaration", "<?xml ?><p/>", kLenient, 5, ""},
        ParseCase{"DoctypePublic",
                  "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0//EN\" \"http://x/y.dtd\">\n<p/>",
                  kLenient, 0, "<p></p>"},
        ParseCase{"DoctypePublicWithoutSystem", "<!DOCTYPE wml PUBLIC '-//WAPFORUM//DTD WML 1.1//EN'><p/>",
                  kLenient, 0, "<p></p>"},
        ParseCase{"DoctypePublicWithoutSystemStrict", "<!DOCTYPE si PUBLIC 'x'><p/>", kStrict, 9,
                  ""},
        ParseCase{"DoctypeSystem", "<!DOCTYPE html SYSTEM \"about:legacy-compat\"><p/>", kLenient,
                  0, "<p></p>"},
        ParseCase{"DoctypeInternalSubset", "<!DOCTYPE wml PUBLIC \"a\" \"b\" [ <!ENTITY x \"y\"> ]><p/>",
                  kLenient, 0, "<p></p>"},
        ParseCase{"DoctypeInternalSubsetStrict", "<!DOCTYPE si PUBLIC \"a\" \"b\" [ <!ENTITY x \"y\"> ]><p/>",
                  kStrict, 0, "<p></p>"},
        ParseCase{"DoctypeSubsetWithoutIdentifiers", "<!DOCTYPE html[<!ENTITY x 'y'>]>\n<p/>", kLenient, 0,
                  "<p></p>"},
        ParseCase{"DoctypeSubsetBracketsInLiteralAndComment",
                  "<!DOCTYPE html SYSTEM \"s\" [<!ENTITY a \"]>\"><!-- ]> --><!ENTITY b ']'>] >x<p>y</p>",
                  kLenient, 0, "[x]<p>[y]</p>"},
        ParseCase{"DoctypeUnknownKeyword", "<!DOCTYPE html FOO \"x\"><p/>", kLenient, 0, "<p></p>"},
        ParseCase{"DoctypeUnknownKeywordStrict", "<!DOCTYPE si FOO \"x\"><p/>", kStrict, 8, ""},
        ParseCase{"DoctypeLowerCaseKeyword", "<!DOCTYPE html public \"x\"><p/>", kLenient, 0, "<p></p>"},
        ParseCase{"DoctypeLowerCaseKeywordStrict", "<!DOCTYPE si system \"x\"><p/>", kStrict, 0, "<p></p>"},
        ParseCase{"DoctypeLowerCaseDeclaration", "<!doctype html PUBLIC \"a\" [<!ENTITY x '>'>]><p/>",
                  kLenient, 0, "<p></p>"},
        ParseCase{"DoctypeUnquotedLiteral", "<!DOCTYPE html PUBLIC x><p/>", kLenient, 0, "<p></p>"},
        ParseCase{"DoctypeUnquotedLiteralStrict", "<!DOCTYPE si PUBLIC x><p/>", kStrict, 9, ""},
        ParseCase{"DoctypeJunkAtEnd", "<!DOCTYPE html PUBLIC \"a\" \"b\" x '>'><p/>", kLenient, 0, "<p></p>"},
        ParseCase{"DoctypeJunkAtEndStrict", "<!DOCTYPE si PUBLIC \"a\" \"b\" x><p/>", kStrict, 7, ""},
        ParseCase{"DoctypeAfterStartStrict", "<p/><!DOCTYPE si PUBLIC \"a\" \"b\">", kStrict, 10,
                  "<p></p>"},
        ParseCase{"DoctypeAfterStartLenient", "<p/><!DOCTYPE si PUBLIC \"a\" \"b\"><b/>", kLenient,
                  0, "<p></p><b></b>"},
        // Malformed markup always moves on and ends
        ParseCase{"DoctypeWithOnlyRootName", "<!DOCTYPE html><p>x</p>", kLenient, 0, "<p>[x]</p>"},
        ParseCase{"EmptyDoctype", "<!DOCTYPE><p/>", kLenient, 0, "<p></p>"},
        ParseCase{"DoctypeCutByTag", "<!DOCTYPE <p>x</p>", kLenient, 0, "<p>[x]</p>"},
        ParseCase{"DoubleSlash", "<//", kLenient, 0, ""},
        ParseCase{"DoubleSlashThenTag", "<//p>x<b/>", kLenient, 0, "[/p>x]<b></b>"},
        ParseCase{"EmptyEndTag", "</>x<b/>", kLenient, 0, "[>x]<b></b>"},
        ParseCase{"LoneLessThanAtEnd", "<p>x</p><", kLenient, 0, "<p>[x]</p>"},
        ParseCase{"OnlyLessThan", "<", kLenient, 0, ""},
        ParseCase{"TagCutByTheEnd", "<p>x</p><a href=\"y", kLenient, 0, "<p>[x]</p>"},
        ParseCase{"BrokenDeclaration", "<!a><p/>", kLenient, 0, "<p></p>"},
        ParseCase{"BrokenInstruction", "<?a><p/>", kLenient, 0, "<p></p>"},
        ParseCase{"NoMarkup", "just text", kLenient, 0, ""},
        ParseCase{"Empty", "", kLenient, 0, ""}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// Parsing happens in two steps when the XML declaration names an encoding: Parse returns right
// after it, and Resume, which takes no arguments, goes on with the same source and handler. Both
// must therefore stay alive between the two calls.
TEST(MarkupParser, StopsAtDeclaredEncodingAndResumes) {
  const std::string page =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML "
      "1.1//EN\" \"http://www.wapforum.org/DTD/wml_1.1.xml\">\n<wml><card>Hi</card></wml>";
  CharSource source(page.data(), page.size());
  EventRecorder recorder;
  MarkupParser parser;
  ASSERT_EQ(parser.Parse(source, &recorder, true), kParseEncodingDeclared);
  EXPECT_EQ(parser.DeclaredEncoding(), "UTF-8");
  // The stop comes before the first event, so the caller learns the encoding before it receives a
  // byte of the page's content.
  EXPECT_EQ(recorder.log, "");
  EXPECT_EQ(parser.Resume(), kParseOk);
  EXPECT_EQ(recorder.log, "<wml><card>[Hi]</card></wml>");
}

// Uses one parser for two pages. The first leaves as much behind as it can: a declared encoding,
// an open element and a tag cut off in the middle of an attribute.
TEST(MarkupParser, EveryParseStartsAfresh) {
  MarkupParser parser;
  const std::string first = "<?xml version='1.0' encoding='ISO-8859-1'?><a><b attr";
  CharSource firstSource(first.data(), first.size());
  EventRecorder ignored;
  ASSERT_EQ(parser.Parse(firstSource, &ignored, true), kParseEncodingDeclared);
  // A page that ends inside a tag is still a success; the unfinished tag raises no event.
  ASSERT_EQ(parser.Resume(), kParseOk);

  // An attribute name left from the first page would show up next to x in this log, and an old
  // encoding in DeclaredEncoding, which must be empty again.
  const std::string second = "<c x=1>y</c>";
  CharSource secondSource(second.data(), second.size());
  EventRecorder recorder;
  EXPECT_EQ(parser.Parse(secondSource, &recorder, true), kParseOk);
  EXPECT_EQ(parser.DeclaredEncoding(), "");
  EXPECT_EQ(recorder.log, "<c x={1}>[y]</c>");
}

TEST(MarkupParser, MissingHandlerIsTheNullHandler) {
  const std::string page = "<p>text</p>";
  CharSource source(page.data(), page.size());
  MarkupParser parser;
  EXPECT_EQ(parser.Parse(source, nullptr, true), kParseOk);
  // Peek gives 0 at the end of the input, so this shows that the page was read through even though
  // nobody listened.
  EXPECT_EQ(source.Peek(), 0);
  // Null and the shared do-nothing handler count as the same thing, while a real handler does not,
  // even when it has recorded nothing.
  EXPECT_TRUE(ParseEventHandler::IsMissing(nullptr));
  EXPECT_TRUE(ParseEventHandler::IsMissing(&ParseEventHandler::GetNullHandler()));
  EventRecorder recorder;
  EXPECT_FALSE(ParseEventHandler::IsMissing(&recorder));
}

// A handler that reads raw text from the source inside a start tag, as the
// tree builder does for script: the parser must go on after what it read.
TEST(MarkupParser, HandlerMayConsumeRawContent) {
  // Reads from the source during its own callback. This works because the parser has consumed the
  // start tag up to its closing bracket before it raises the event, so the next byte is the first
  // one of the content.
  struct RawReader : EventRecorder {
    CharSource* source = nullptr;
    void StartElement(const char* uri, const char* local, const char* name,
                      const ParseAttributes& attributes) override {
      // The base class logs the start tag first, so that the raw bytes appended below follow it in
      // the log.
      EventRecorder::StartElement(uri, local, name, attributes);
      if (std::string(name) == "script")
        for (int i = 0; i < 15; ++i) log += static_cast<char>(source->Next());
    }
  };
  // The 15 bytes taken in the callback are the 6 of the script text and the 9 of its end tag. The
  // parser therefore never sees that end tag, and the next thing it meets is the p.
  const std::string page = "<script>a<b>c;</script><p>x</p>";
  CharSource source(page.data(), page.size());
  RawReader reader;
  // This must be the same object that Parse is given, because the parser goes on from the position
  // where the handler stopped reading.
  reader.source = &source;
  MarkupParser parser;
  EXPECT_EQ(parser.Parse(source, &reader, true), kParseOk);
  // The script end tag stands here as copied bytes, not as an end event, and the less-than sign
  // inside the script has started no element.
  EXPECT_EQ(reader.log, "<script>a<b>c;</script><p>[x]</p>");
}

}  // namespace
