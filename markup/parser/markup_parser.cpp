/*
 * Turns markup bytes into element and character events by running a state machine over a
 * CharSource. Parse resets the state and hands over to Resume, which finds the first '<' and then
 * repeats Step until a code other than kParseOk comes or the input ends. Step lets Dispatch choose
 * the kind of markup that follows and runs the method for that state, which returns to kBetween,
 * or to kAfterLess behind text. The methods share token_, text_ and lookahead_ as scratch buffers,
 * so what one leaves there for the next depends on how SetState is called. Attributes and the XML
 * declaration are first collected whole and then read again through a StringCharSource.
 */
#include "markup/parser/markup_parser.h"

#include <algorithm>

#include "base/text/ascii_no_case.h"

namespace {

bool IsWhite(signed char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsQuote(signed char c) { return c == '"' || c == '\''; }
// The end of the input counts as the end of a name; quotes do not, so a quote inside a name
// becomes part of it.
bool EndsName(signed char c) {
  return c == 0 || IsWhite(c) || c == '>' || c == '<' || c == '/' || c == '=';
}
char Byte(signed char c) { return static_cast<char>(c); }

}  // namespace

// Stops at the first byte that `take` refuses and leaves it unread, so callers can Peek at what
// ended the run.
template <typename Take>
void MarkupParser::TakeWhile(std::string& out, Take take) {
  // Each piece at hand is looked through and copied at once; NUL bytes are
  // kept as Next gives them.
  for (std::string_view ahead; !(ahead = source_->Ahead()).empty();) {
    std::size_t count = 0;
    bool nul = false;
    for (; count < ahead.size() && take(SourceByte(ahead[count])); ++count) nul |= ahead[count] == 0;
    const std::size_t at = out.size();
    out.append(ahead.substr(0, count));
    // Ahead shows NUL bytes raw, while Next gives them as -1. Storing 0xFF here keeps both ways of
    // reading equal and keeps zeros from the input out of the buffers, where a zero separates
    // names and values.
    if (nul) std::replace(out.begin() + std::ptrdiff_t(at), out.end(), '\0', Byte(-1));
    source_->Skip(count);
    if (count < ahead.size()) return;
  }
}

// The parser's current source is saved before this one takes its place, so nested ranges must end
// in reverse order. The range must stay unchanged in memory meanwhile.
StringCharSource::StringCharSource(MarkupParser& parser, const char* begin, const char* end)
    : CharSource(begin, end), parser_(parser), saved_(parser.source_) {
  parser_.source_ = this;
}

StringCharSource::~StringCharSource() { parser_.source_ = saved_; }

// Source and handler are kept as pointers, so both must outlive this call and any later Resume.
int MarkupParser::Parse(CharSource& source, ParseEventHandler* handler, bool lenient) {
  source_ = &source;
  handler_ = handler ? handler : &ParseEventHandler::GetNullHandler();
  lookahead_.clear();
  token_.clear();
  text_.clear();
  declaredEncoding_.clear();
  attributes_.clear();
  selfClosing_ = false;
  state_ = kDocumentStart;
  atDocumentStart_ = true;
  lenient_ = lenient;
  return Resume();
}

// Running out of input is no error: a tag, comment or declaration cut by the end still gives
// kParseOk. An input in which EnterDocument finds no '<' to start from raises no event and gives
// kParseOk too.
int MarkupParser::Resume() {
  if (!source_) return kParseOk;
  if (state_ == kDocumentStart && !EnterDocument()) return kParseOk;
  if (Peek() == 0) return kParseOk;
  int code;
  do {
    code = Step();
  } while (code == kParseOk && Peek() != 0);
  return code;
}

// Pages may carry anything before their first tag; push messages only blanks.
bool MarkupParser::EnterDocument() {
  if (lenient_) {
    for (signed char c; (c = Peek()) != 0 && c != '<';) Next();
  } else {
    SkipWhiteSpace();
  }
  if (Peek() != '<') return false;
  SetState(kBetween);
  return true;
}

// Empties text_ on each change of state. token_ goes too unless keepToken is set, which
// ReadTagName needs to hand over the tag name and CData to hand over its characters.
void MarkupParser::SetState(State state, bool keepToken) {
  state_ = state;
  text_.clear();
  if (!keepToken) token_.clear();
}

// True while input is left after the blanks, so callers can tell a cut declaration from a complete
// one.
bool MarkupParser::SkipWhiteSpace() {
  while (IsWhite(Peek())) Next();
  return Peek() != 0;
}

// Appends to token_ without clearing it, and counts the new bytes alone to decide whether there
// was a name. With allowEnd false, a name that runs into the end of the source is refused, as it
// may be incomplete.
bool MarkupParser::ReadName(bool allowEnd, char alsoEnds) {
  const std::size_t start = token_.size();
  TakeWhile(token_, [alsoEnds](signed char c) { return !EndsName(c) && !(alsoEnds && c == alsoEnds); });
  return token_.size() > start && (allowEnd || Peek() != 0);
}

// Appends the value to token_ without its quotes; the closing quote is consumed. An unquoted value
// is taken in the lenient mode only, and gives false when it reaches the end of the source.
bool MarkupParser::ReadValue() {
  signed char c = Peek();
  if (IsQuote(c)) {
    const signed char quote = c;
    Next();
    TakeWhile(token_, [quote](signed char b) { return b != quote; });
    return Next() == quote;
  }
  if (!lenient_) return false;
  TakeWhile(token_, [](signed char b) { return !IsWhite(b) && b != '>'; });
  return Peek() != 0;
}

// Appends to `out` and consumes the terminator without storing it. False means that the input
// ended first; what was collected stays in `out`.
bool MarkupParser::CollectUpTo(std::string_view terminator, std::string& out) {
  signed char c;
  if (terminator.size() == 1) {
    const char end = terminator[0];
    TakeWhile(out, [end](signed char b) { return Byte(b) != end; });
    return Next() != 0;
  }
  const std::size_t start = out.size();
  const std::size_t n = terminator.size();
  while ((c = Next()) != 0) {
    out += Byte(c);
    // The size check keeps bytes that were in `out` before the call from counting as part of the
    // terminator. Comparing the tail after each byte also finds a terminator behind a repeated
    // start: "ab]]]>" with "]]>" leaves "ab]".
    if (Byte(c) == terminator.back() && out.size() - start >= n &&
        std::string_view(out).substr(out.size() - n) == terminator) {
      out.resize(out.size() - n);
      return true;
    }
  }
  // The beginning of a terminator cut by the end waits in the look-ahead:
  // it is not part of what was collected.
  for (std::size_t k = std::min(n - 1, out.size() - start); k > 0; --k) {
    if (std::string_view(out).substr(out.size() - k) == terminator.substr(0, k)) {
      out.resize(out.size() - k);
      break;
    }
  }
  return false;
}

bool MarkupParser::SkipUpTo(std::string_view terminator) {
  lookahead_.clear();
  for (signed char c; (c = Next()) != 0;) {
    lookahead_ += Byte(c);
    // lookahead_ is a window over the last bytes read, as long as the terminator. For "--->" it
    // goes "-", "--", "---", "-->", so the extra dash does not hide the end of a comment.
    if (lookahead_.size() > terminator.size()) lookahead_.erase(0, 1);
    if (lookahead_ == terminator) {
      lookahead_.clear();
      return true;
    }
  }
  return false;
}

bool MarkupParser::ReadExactly(std::size_t count) {
  lookahead_.clear();
  while (lookahead_.size() < count) {
    const signed char c = Next();
    if (c == 0) return false;
    if (c == '<' || c == '>') {
      lookahead_.clear();
      return false;
    }
    lookahead_ += Byte(c);
  }
  return true;
}

// Dispatch changes state_, so the switch below runs the chosen method within the same step.
int MarkupParser::Step() {
  if (state_ == kBetween || state_ == kAfterLess) {
    if (const int code = Dispatch()) return code;
  }
  switch (state_) {
    case kStartTag: return StartTag();
    case kEndTag: return EndTag();
    case kComment: return Comment();
    case kCData: return CData();
    case kDoctype: return Doctype();
    case kProcessing: return ProcessingInstruction();
    case kXmlDeclaration: return XmlDeclaration();
    case kText: return Text();
    default: return kParseOk;
  }
}

int MarkupParser::Dispatch() {
  signed char c = Peek();
  if (c == 0) return kParseOk;
  if (state_ == kBetween) {
    if (c != '<') {
      SetState(kText);
      return kParseOk;
    }
    Next();
    SetState(kAfterLess);
    if ((c = Peek()) == 0) return kParseOk;
  }
  if (c == '!') {
    if (!ReadExactly(3)) return kParseOk;
    if (lookahead_ == "!--") {
      SetState(kComment);
      return kParseOk;
    }
    // The first three bytes must be saved, since the next ReadExactly clears lookahead_. Three and
    // five bytes make the eight of "![CDATA[" and of "!DOCTYPE"; the first must match exactly, the
    // second in any case.
    token_ = lookahead_;
    if (!ReadExactly(5)) return kParseOk;
    text_ += lookahead_;
    token_ += lookahead_;
    if (token_ == "![CDATA[") {
      SetState(kCData);
    } else if (EqualsNoCaseAscii(token_, "!DOCTYPE")) {
      SetState(kDoctype);
    } else {
      SkipUpTo(">");
      SkipWhiteSpace();
      SetState(kBetween);
    }
    return kParseOk;
  }
  if (c == '?') {
    if (!ReadExactly(5)) return kParseOk;
    // The fifth byte must be a blank: "?xml-stylesheet" also begins with "?xml" but is a
    // processing instruction.
    const bool declaration = lookahead_.compare(0, 4, "?xml") == 0 && IsWhite(lookahead_[4]);
    SetState(declaration ? kXmlDeclaration : kProcessing);
    return kParseOk;
  }
  if (IsWhite(c) || c == '>' || c == '<' || c == '=') {
    SetState(kText);  // the '<' was not markup; it is not reported
    return kParseOk;
  }
  ReadTagName();
  return kParseOk;
}

void MarkupParser::ReadTagName() {
  if (token_.empty() && Peek() == '/') {
    // The slash stays as the first byte of token_; it marks an end tag below, and EndTag steps
    // over it.
    token_ += '/';
    Next();
  }
  if (!ReadName(false)) {
    // Nothing that makes a name follows ("<//", "</ "): read on as text, so
    // that the step moves on instead of trying the same name again.
    if (Peek() != 0) SetState(kText);
    return;
  }
  SkipWhiteSpace();
  // The zero ends the name for StartTag, which reads token_ as a C string.
  token_ += '\0';
  if (token_[0] == '/') {
    if (Peek() == '>') Next();
    SetState(kEndTag, true);
  } else {
    SetState(kStartTag, true);
  }
}

int MarkupParser::StartTag() {
  // text_[0] tracks quoting: 0 outside values, '=' after an equals sign, or
  // the quote character inside a quoted value.
  if (text_.empty()) text_ += '\0';
  // For href="x>y" the state goes from 0 to '=' to '"', so the '>' in the value is taken, and back
  // to 0 at the closing quote, so the next '>' ends the tag. A quote inside an unquoted value
  // changes nothing, because the state is already 0 there.
  char quote = text_[0];
  TakeWhile(text_, [&quote](signed char c) {
    // An unquoted value ends at '>' too, also an empty one (<a href=>).
    if (c == '>' && (quote == 0 || quote == '=')) return false;
    if (IsQuote(c)) {
      if (quote == '=') quote = Byte(c);
      else if (quote == Byte(c)) quote = 0;
    } else if (c == '=') {
      if (quote == 0) quote = '=';
    } else if (!IsWhite(c) && quote == '=') {
      quote = 0;  // an unquoted value has begun
    }
    return true;
  });
  text_[0] = quote;
  if (Peek() == 0) return kParseOk;  // a tag cut by the end raises nothing
  Next();
  // The first byte of text_ is the quoting state, so content starts at size 2. For <br/> the slash
  // is removed, one byte remains and no attributes are read.
  selfClosing_ = text_.size() > 1 && text_.back() == '/';
  if (selfClosing_) text_.pop_back();
  // The name needs a buffer of its own, because ReadAttributes clears token_ and fills it with
  // names and values.
  elementName_.assign(token_.c_str());
  attributes_.clear();
  if (text_.size() > 1) {
    if (const int code = ReadAttributes()) return code;
  }
  const char* name = elementName_.c_str();
  handler_->StartElement("", name, name, attributes_);
  attributes_.clear();
  if (selfClosing_) handler_->EndElement("", name, name);
  SetState(kBetween);
  // From the first start tag on, the strict mode refuses a DOCTYPE.
  atDocumentStart_ = false;
  return kParseOk;
}

// Builds token_ as zero-ended names and values in turn. In the lenient mode `a=1 b` becomes "a",
// "1", "b", "b" at offsets 0, 2, 4 and 6. Repeated names are kept, in the order of the input.
int MarkupParser::ReadAttributes() {
  text_ += '\0';
  token_.clear();
  std::vector<std::size_t>& pairs = attributeOffsets_;
  pairs.clear();
  {
    // The range leaves out the quoting state in front and the zero just added. Reading writes to
    // token_ alone, so text_ stays put under this source.
    StringCharSource tag(*this, text_.data() + 1, text_.data() + text_.size() - 1);
    for (;;) {
      const std::size_t nameAt = token_.size();
      if (!ReadName(lenient_)) {
        token_.resize(nameAt);
        break;
      }
      token_ += '\0';
      SkipWhiteSpace();
      const std::size_t valueAt = token_.size();
      if (Peek() != '=') {
        if (!lenient_) return kParseAttributeWithoutEquals;
        token_.append(token_, nameAt, valueAt - 1 - nameAt);  // a bare name is its own value
      } else {
        Next();
        SkipWhiteSpace();
        // The last unquoted value of a tag reaches the end of the range, so ReadValue gives false
        // for it; the lenient mode takes it all the same.
        if (!ReadValue() && !lenient_) return kParseUnquotedValue;
        SkipWhiteSpace();
      }
      token_ += '\0';
      pairs.push_back(nameAt);
      pairs.push_back(valueAt);
    }
  }
  // Pointers are made only now: token_ may have moved while it grew, which is why offsets were
  // noted. They hold until token_ changes, so StartTag drops the attributes right after the event.
  for (std::size_t i = 0; i < pairs.size(); i += 2) {
    ParseAttribute attribute;
    attribute.qualifiedName = token_.data() + pairs[i];
    attribute.value = token_.data() + pairs[i + 1];
    attributes_.push_back(attribute);
  }
  return kParseOk;
}

// No stack of open elements is kept: the event is raised whether or not a matching start came
// before, and nesting is left to the handler.
int MarkupParser::EndTag() {
  const char* name = token_.c_str() + 1;
  handler_->EndElement("", name, name);
  SetState(kBetween);
  return kParseOk;
}

int MarkupParser::Comment() {
  if (!SkipUpTo("-->")) return kParseOk;
  SkipWhiteSpace();
  SetState(kBetween);
  return kParseOk;
}

int MarkupParser::CData() {
  // A section cut by the end of the input still reports what it holds, unlike a cut start tag or
  // trailing text.
  if (CollectUpTo("]]>", token_)) SetState(kBetween, true);
  if (!token_.empty()) handler_->Characters(token_.data(), token_.size());
  token_.clear();
  return kParseOk;
}

int MarkupParser::Doctype() {
  if (!lenient_ && !atDocumentStart_) return kParseLateDoctype;
  // A declaration with no root name or no keyword (<!DOCTYPE html>) ends at
  // its '>'; what follows is parsed as usual.
  auto endBroken = [this] {
    if (Peek() == '>') Next();
    return EndDoctype();
  };
  // Takes the opening quote as the terminator, so the other kind of quote may stand inside the
  // literal. The text gathered in text_ is dropped by the next SetState.
  auto readLiteral = [this] {
    const signed char quote = Next();
    return CollectUpTo(std::string_view(reinterpret_cast<const char*>(&quote), 1), text_);
  };
  if (!SkipWhiteSpace()) return kParseOk;
  if (!ReadName(true, '[')) return endBroken();
  token_.clear();
  if (!SkipWhiteSpace()) return kParseOk;
  if (Peek() != '[') {
    if (!ReadName(true)) return endBroken();
    if (Peek() == 0) return kParseOk;
    const bool isPublic = EqualsNoCaseAscii(token_, "PUBLIC");
    if (!isPublic && !EqualsNoCaseAscii(token_, "SYSTEM")) return UnreadableDoctype(kParseDoctypeBadKeyword);
    if (!SkipWhiteSpace()) return kParseOk;
    if (isPublic) {
      if (!IsQuote(Peek())) return UnreadableDoctype(kParseDoctypeBadLiteral);
      if (!readLiteral()) return kParseOk;
      if (!SkipWhiteSpace()) return kParseOk;
    }
    // In the lenient mode the system literal may be absent, as in a PUBLIC declaration with just
    // its public identifier.
    if (IsQuote(Peek())) {
      if (!readLiteral()) return kParseOk;
    } else if (!lenient_) {
      return kParseDoctypeBadLiteral;
    }
    if (!SkipWhiteSpace()) return kParseOk;
  }
  if (Peek() == '[') {
    if (!SkipInternalSubset() || !SkipWhiteSpace()) return kParseOk;
  }
  if (Peek() != '>') return UnreadableDoctype(kParseDoctypeBadEnd);
  Next();
  return EndDoctype();
}

int MarkupParser::EndDoctype() {
  SkipWhiteSpace();
  SetState(kBetween);
  return kParseOk;
}

// Push messages must be well formed; a page whose DOCTYPE cannot be read is
// still shown: the declaration ends at its first '>' outside a literal.
int MarkupParser::UnreadableDoctype(int code) {
  if (!lenient_) return code;
  return SkipPastOutsideLiterals('>', false) ? EndDoctype() : kParseOk;
}

// The declarations between '[' and ']' are read over: literals and comments
// may hold a ']' of their own. False when the input ends first.
bool MarkupParser::SkipInternalSubset() {
  Next();
  return SkipPastOutsideLiterals(']', true);
}

bool MarkupParser::SkipPastOutsideLiterals(char end, bool comments) {
  for (signed char c, quote = 0; (c = Next()) != 0;) {
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (IsQuote(c)) {
      quote = c;
    } else if (c == end) {
      return true;
    } else if (comments && c == '<' && Peek() == '!') {
      // Each further byte is looked at before it is consumed, so a quote or `end` right after "<!"
      // is still seen by the loop. Comments are stepped over because an apostrophe in one would
      // otherwise open a literal.
      Next();
      if (Peek() != '-') continue;
      Next();
      if (Peek() != '-') continue;
      Next();
      if (!SkipUpTo("-->")) return false;
    }
  }
  return false;
}

// Both "?>" and "/>" end the instruction; a '>' on its own does not.
int MarkupParser::ProcessingInstruction() {
  for (signed char c; (c = Next()) != 0;) {
    if (c != '/' && c != '?') continue;
    if ((c = Next()) == 0) return kParseOk;
    if (c == '>') {
      SkipWhiteSpace();
      SetState(kBetween);
      return kParseOk;
    }
  }
  return kParseOk;
}

int MarkupParser::XmlDeclaration() {
  if (!CollectUpTo("?>", text_)) return kParseOk;
  if (text_.empty()) return kParseXmlNoVersion;
  // The blank gives a value that closes the declaration something to end at: with version=1.0 in
  // the lenient mode, ReadValue would otherwise meet the end of the range and fail.
  text_ += ' ';
  {
    StringCharSource declaration(*this, text_.data(), text_.data() + text_.size());
    SkipWhiteSpace();
    token_.clear();
    if (!ReadName(false) || token_ != "version") return kParseXmlNoVersion;
    // After a name: blanks, '=', blanks and a value, which becomes the token.
    auto readAssignment = [this] {
      SkipWhiteSpace();
      if (Peek() != '=') return false;
      Next();
      SkipWhiteSpace();
      token_.clear();
      return ReadValue();
    };
    if (!readAssignment()) return kParseXmlBadVersionSyntax;
    if (token_ != "1.0") return kParseXmlBadVersion;
    SkipWhiteSpace();
    token_.clear();
    if (ReadName(false) && token_ == "encoding") {
      if (!readAssignment()) return kParseXmlBadEncodingSyntax;
      declaredEncoding_ = token_;
    }
  }
  // The inner source is gone by now, so this skips blanks in the real input behind the
  // declaration.
  SkipWhiteSpace();
  SetState(kBetween);
  // The state is already kBetween, so after kParseEncodingDeclared the caller can read
  // DeclaredEncoding and let Resume continue with the markup that follows.
  return declaredEncoding_.empty() ? kParseOk : kParseEncodingDeclared;
}

int MarkupParser::Text() {
  // Text after the last markup raises no event.
  if (!CollectUpTo("<", text_)) return kParseOk;
  if (!text_.empty()) handler_->Characters(text_.data(), text_.size());
  // CollectUpTo has consumed the '<', so the next step must not look for it again. In "<<a>" the
  // first '<' leads here, the second ends an empty text that raises no event, and "a" is read as a
  // tag.
  SetState(kAfterLess);
  return kParseOk;
}
