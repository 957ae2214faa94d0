// A resumable byte-level parser for WML, XHTML and HTML-ish markup. It
// reports element starts, element ends and character data to a
// ParseEventHandler; comments, processing instructions, the DOCTYPE and the
// XML declaration are consumed silently. Names, values and text are passed on
// as the bytes of the input; character references are not decoded here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "markup/parser/char_source.h"
#include "markup/parser/parse_event_handler.h"

// Result codes of MarkupParser::Parse and MarkupParser::Resume.
enum MarkupParseResult : int {
  kParseOk = 0,
  kParseAttributeWithoutEquals = 3,  // strict mode
  kParseUnquotedValue = 4,           // strict mode
  kParseXmlNoVersion = 5,
  kParseXmlBadVersionSyntax = 6,
  // DOCTYPE errors end the parse in the strict mode only; the lenient mode
  // skips an unreadable declaration up to its '>'.
  kParseDoctypeBadEnd = 7,
  kParseDoctypeBadKeyword = 8,
  kParseDoctypeBadLiteral = 9,
  kParseLateDoctype = 10,  // strict mode
  kParseXmlBadEncodingSyntax = 11,
  kParseXmlBadVersion = 12,
  // The XML declaration names an encoding; Resume parses the rest.
  kParseEncodingDeclared = 16,
};

class MarkupParser {
 public:
  MarkupParser() = default;
  ~MarkupParser() = default;
  MarkupParser(const MarkupParser&) = delete;
  MarkupParser& operator=(const MarkupParser&) = delete;

  // Starts a new document. A null handler stands for the do-nothing handler.
  // The lenient mode is for pages; the strict mode for push messages.
  int Parse(CharSource& source, ParseEventHandler* handler, bool lenient);
  // Goes on from where the parser stopped (after kParseEncodingDeclared).
  int Resume();
  const std::string& DeclaredEncoding() const { return declaredEncoding_; }

 private:
  friend class StringCharSource;

  enum State {
    kBetween = 0,
    kAfterLess = 1,
    kStartTag = 2,
    kEndTag = 3,
    kComment = 4,
    kCData = 5,
    kDoctype = 6,
    kProcessing = 7,
    kXmlDeclaration = 8,
    kText = 9,
    kDocumentStart = 10,
  };

  signed char Peek() { return source_->Peek(); }
  signed char Next() { return source_->Next(); }

  // Appends the bytes that follow to `out` for as long as `take` holds for
  // each, and leaves the first other byte (or the end) unread; `take` sees
  // each byte once, as Peek gives it.
  template <typename Take>
  void TakeWhile(std::string& out, Take take);
  bool SkipWhiteSpace();
  // Reads up to white space, the end or one of > < / = (or `alsoEnds`).
  bool ReadName(bool allowEnd, char alsoEnds = 0);
  bool ReadValue();
  bool CollectUpTo(std::string_view terminator, std::string& out);
  bool SkipUpTo(std::string_view terminator);
  bool ReadExactly(std::size_t count);
  void SetState(State state, bool keepToken = false);

  bool EnterDocument();
  int Step();
  int Dispatch();
  void ReadTagName();
  int StartTag();
  int ReadAttributes();
  int EndTag();
  int Comment();
  int CData();
  int Doctype();
  int EndDoctype();
  int UnreadableDoctype(int code);
  bool SkipInternalSubset();
  // Consumes up to and with `end` outside quoted literals (and, with
  // `comments`, outside comments); false when the input ends first.
  bool SkipPastOutsideLiterals(char end, bool comments);
  int ProcessingInstruction();
  int XmlDeclaration();
  int Text();

  ParseEventHandler* handler_ = &ParseEventHandler::GetNullHandler();
  CharSource* source_ = nullptr;
  std::string lookahead_;
  std::string token_;
  std::string text_;
  std::string elementName_;
  std::string declaredEncoding_;
  ParseAttributes attributes_;
  std::vector<std::size_t> attributeOffsets_;  // name and value of each attribute in token_
  bool selfClosing_ = false;
  State state_ = kDocumentStart;
  bool atDocumentStart_ = true;
  bool lenient_ = true;
};

// Reads a range of the parser's own buffer in place of its source for as long
// as it lives; the saved source comes back on every way out of a step.
class StringCharSource : public CharSource {
 public:
  StringCharSource(MarkupParser& parser, const char* begin, const char* end);
  ~StringCharSource();
  StringCharSource(const StringCharSource&) = delete;
  StringCharSource& operator=(const StringCharSource&) = delete;

 private:
  MarkupParser& parser_;
  CharSource* saved_;
};
